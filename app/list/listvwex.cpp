// SPDX-License-Identifier: MIT
#include "list/listvwex.h"

#include <QApplication>
#include <algorithm>

#include "fw/contrast.h"
#include "list/usagerowlook.h"

namespace {

// Paints the rows of a report list by hand and repaints the affected ones when the focus moves.
// DrawItem gathers a row's state in one CRowDrawing and hands it on in a fixed order: the fill,
// the first column, then the other columns. The fill settles the area that the focus frame later
// uses, and the first column leaves behind the cell and the text colour from which the others go
// on. The normal and bold fonts are made at the first draw and shared by the rows after it.
constexpr LPARAM kBoldRow = 0x80000000u;        // bit 31 of a row's item data
constexpr double kUnfocusedFillContrast = 3.0;  // against the list's base
constexpr double kTextContrast = 4.5;

// QRect::right() is left + width - 1: for a cell at 10 that is 20 wide it gives 29, while this
// gives 30, where the next cell starts.
int Right(const QRect& rect) {
    return rect.left() + rect.width();  // one past the last pixel column
}

}  // namespace

// What one row's drawing carries from step to step.
struct CListViewEx::CRowDrawing {
    int m_nItem;
    QString m_strText;
    LPARAM m_lParam;
    unsigned m_nState;
    bool m_bHasFocus;
    bool m_bHighlight;
    // From the label's left edge to the end of the row or of the window; it is both the filled
    // area and the focus frame.
    QRect m_rcAllLabels;
    // The cell of the column handled last; the next column starts at its right edge.
    QRect m_rcItem;
    // FillRow sets both saved colours only for a highlighted row.
    COLORREF m_clrTextSave = 0;
    COLORREF m_clrBkSave = 0;
    bool m_bUnfocusedSelection = false;
};

CListViewEx::CListViewEx() = default;

bool CListViewEx::PreCreateWindow(CREATESTRUCT& cs) {
    // The list type is a value within a mask, not a single flag, so the old type is cleared before
    // report is set. This must come before the base class call, which is given the changed styles.
    cs.m_nStyle = (cs.m_nStyle & ~LVS_TYPEMASK) | LVS_REPORT | LVS_OWNERDRAWFIXED;
    m_bFullRowSel = 1;
    return CListView::PreCreateWindow(cs);
}

void CListViewEx::MakeFonts() {
    m_fontNormal = GetListCtrl().font();
    m_fontBold = m_fontNormal;
    m_fontBold.setWeight(QFont::Bold);
    m_bFontsMade = 1;
}

const QFont& CListViewEx::RowFont(const CRowDrawing& row) const {
    return (row.m_lParam & kBoldRow) ? m_fontBold : m_fontNormal;
}

void CListViewEx::DrawItem(int nItem, CDC& dc, const QRect&) {
    CListCtrl& list = GetListCtrl();
    // The values follow the order of the struct's fields, so a new field has to be added in both
    // places; the last three keep their defaults.
    CRowDrawing row{nItem,
                    list.GetItemText(nItem, 0),
                    list.GetItemData(nItem),
                    list.GetItemState(nItem, 0xFFFF),
                    list.hasFocus(),
                    false,
                    {},
                    {}};
    if (!m_bFontsMade) {
        MakeFonts();
    }
    row.m_bHighlight = IsRowHighlighted(nItem);
    // True only for a selected row in a list that has no focus and lacks LVS_SHOWSELALWAYS; a drop
    // target counts as highlighted instead.
    row.m_bUnfocusedSelection = !row.m_bHighlight && (row.m_nState & LVIS_SELECTED);
    // Comes first because it paints over the whole row, and because on a highlighted row it sets
    // the text colour that PrepareRowText may still replace.
    FillRow(row, dc);
    DrawFirstColumn(row, dc);
    DrawOtherColumns(row, dc);
    if ((row.m_nState & LVIS_FOCUSED) && row.m_bHasFocus) {
        dc.DrawFocusRect(row.m_rcAllLabels);
    }
    // Without a highlight nothing was saved, and restoring would set both colours to 0, which is
    // black.
    if (row.m_bHighlight) {
        dc.SetTextColor(row.m_clrTextSave);
        dc.SetBkColor(row.m_clrBkSave);
    }
}

bool CListViewEx::IsRowHighlighted(int nItem) const {
    const CListCtrl& list = GetListCtrl();
    const unsigned nState = list.GetItemState(nItem, LVIS_SELECTED | LVIS_DROPHILITED);
    return ((list.hasFocus() || (list.GetStyle() & LVS_SHOWSELALWAYS)) &&
            (nState & LVIS_SELECTED)) ||
           (nState & LVIS_DROPHILITED);
}

void CListViewEx::FillRow(CRowDrawing& row, CDC& dc) {
    QRect rcLabel;
    GetListCtrl().GetItemRect(row.m_nItem, row.m_rcAllLabels, LVIR_BOUNDS);
    GetListCtrl().GetItemRect(row.m_nItem, rcLabel, LVIR_LABEL);
    // The fill starts at the label, so anything left of it, such as an icon, is not painted over.
    // setLeft leaves the right edge where it is.
    row.m_rcAllLabels.setLeft(rcLabel.left());
    // With a label at 20, columns ending at 300 and a window 400 wide, the width becomes 380 and
    // the fill ends at 400.
    if (m_bSelToWindowEdge && Right(row.m_rcAllLabels) < m_cxWindow) {
        row.m_rcAllLabels.setWidth(m_cxWindow - row.m_rcAllLabels.left());
    }
    if (row.m_bHighlight) {
        row.m_clrTextSave = dc.SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
        row.m_clrBkSave = dc.SetBkColor(GetSysColor(COLOR_HIGHLIGHT));
        dc.FillSolidRect(row.m_rcAllLabels, GetSysColor(COLOR_HIGHLIGHT));
    } else if (row.m_bUnfocusedSelection) {
        dc.FillSolidRect(row.m_rcAllLabels, UnfocusedSelectionFill(QApplication::palette()));
    } else {
        dc.FillSolidRect(row.m_rcAllLabels, GetSysColor(COLOR_WINDOW));
    }
}

COLORREF CListViewEx::UnfocusedSelectionFill(const QPalette& palette) {
    return ToColorRef(CContrast::Readable(palette.color(QPalette::Inactive, QPalette::Highlight),
                                          palette.color(QPalette::Active, QPalette::Base),
                                          kUnfocusedFillContrast));
}

// The derived view chose the texts' colour for the base; on the unfocused selection's fill
// it is moved as far as reading needs.
void CListViewEx::KeepTextReadable(const CRowDrawing& row, CDC& dc) {
    if (!row.m_bUnfocusedSelection) {
        return;
    }
    // Setting 0 serves only to read the current colour; the last statement puts the final one in
    // place.
    const COLORREF clrChosen = dc.SetTextColor(0);  // gives back the colour it replaces
    const QColor fill = ToQColor(UnfocusedSelectionFill(QApplication::palette()));
    dc.SetTextColor(ToColorRef(CContrast::Readable(ToQColor(clrChosen), fill, kTextContrast)));
}

void CListViewEx::DrawFirstColumn(CRowDrawing& row, CDC& dc) {
    int nFormat = LVCFMT_LEFT;
    GetListCtrl().GetColumn(0, &nFormat, nullptr);
    GetListCtrl().GetItemRect(row.m_nItem, row.m_rcItem, LVIR_LABEL);
    dc.SelectObject(RowFont(row));
    // The derived view's colour has to be in place before KeepTextReadable adjusts it; the result
    // stays selected for the remaining columns.
    PrepareRowText(row.m_nItem, row.m_lParam, dc);
    KeepTextReadable(row, dc);
    CUsageRowLook::DrawColumnText(dc, row.m_strText, row.m_rcItem, 0, nFormat);
}

void CListViewEx::DrawOtherColumns(CRowDrawing& row, CDC& dc) {
    int nFormat = 0;
    int nWidth = 0;
    for (int nColumn = 1; GetListCtrl().GetColumn(nColumn, &nFormat, &nWidth); ++nColumn) {
        // The cell moves on before the test for an empty text, so a blank column still takes up
        // its width. After a first cell ending at 150, widths of 80 and 60 give cells from 150 to
        // 230 and from 230 to 290.
        row.m_rcItem =
            QRect(Right(row.m_rcItem), row.m_rcItem.top(), nWidth, row.m_rcItem.height());
        const QString strColumn = GetListCtrl().GetItemText(row.m_nItem, nColumn);
        if (strColumn.isEmpty()) {
            continue;
        }
        dc.SelectObject(RowFont(row));
        CUsageRowLook::DrawColumnText(dc, strColumn, row.m_rcItem, nColumn, nFormat);
    }
}

void CListViewEx::InvalidateRowFromLabel(int nItem) {
    QRect rcItem;
    QRect rcLabel;
    if (GetListCtrl().GetItemRect(nItem, rcItem, LVIR_BOUNDS) &&
        GetListCtrl().GetItemRect(nItem, rcLabel, LVIR_LABEL)) {
        rcItem.setLeft(rcLabel.left());
        GetListCtrl().InvalidateRect(rcItem);
    }
}

void CListViewEx::RedrawSelectedRows() {
    CListCtrl& list = GetListCtrl();
    const int nFocused = list.GetNextItem(-1, LVNI_FOCUSED);
    if (nFocused != -1) {
        InvalidateRowFromLabel(nFocused);
    }
    if ((list.GetStyle() & LVS_SHOWSELALWAYS) == 0) {
        for (int nItem = list.GetNextItem(-1, LVNI_SELECTED); nItem != -1;
             nItem = list.GetNextItem(nItem, LVNI_SELECTED)) {
            InvalidateRowFromLabel(nItem);
        }
    }
}

void CListViewEx::OnSize(int cx, int) {
    m_cxWindow = cx;
}

void CListViewEx::OnSetFocus(QWidget* pOldWnd) {
    // Focus moving between the list and one of its own children (an editor) changes no row.
    if (pOldWnd && pOldWnd->parentWidget() == GetWnd()) {
        return;
    }
    if (m_bFullRowSel && (GetListCtrl().GetStyle() & LVS_TYPEMASK) == LVS_REPORT) {
        RedrawSelectedRows();
    }
}

// Losing the focus alters the same rows as gaining it, so one handler serves both; it gets the
// window on the other side of the move, and an editor child taking the focus repaints nothing.
void CListViewEx::OnKillFocus(QWidget* pNewWnd) {
    OnSetFocus(pNewWnd);
}

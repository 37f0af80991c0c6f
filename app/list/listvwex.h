// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>
#include <QPalette>
#include <QString>

#include "fw/dc.h"
#include "fw/listview.h"

// A report list view that draws its rows itself: a selected row is highlighted across every
// column and on to the window's right edge, in a quieter fill while the list lacks the
// focus; a row whose item data has bit 31 set is bold.
// Column texts are drawn as CUsageRowLook::DrawColumnText places them.
class CListViewEx : public CListView {
public:
    CListViewEx();

    bool PreCreateWindow(CREATESTRUCT& cs) override;

    void DrawItem(int nItem, CDC& dc, const QRect& rcItem) override;
    // Whether row nItem is drawn on the highlight: selected while the list has the focus (or
    // always shows its selection), or a drop target.
    bool IsRowHighlighted(int nItem) const;
    // A selected row's fill while the list lacks the focus: the palette's inactive highlight,
    // moved just far enough to stand 3:1 from the base, so that the selection stays in sight.
    static COLORREF UnfocusedSelectionFill(const QPalette& palette);
    // Repaints the focused row and, unless the list always shows its selection, the
    // selected rows: their look depends on the focus.
    void RedrawSelectedRows();

protected:
    // Between the row's font selection and its first text: a derived view may set the
    // text colour for the row here.
    virtual void PrepareRowText(int, LPARAM, CDC&) {}

    void OnSize(int cx, int cy) override;
    void OnSetFocus(QWidget* pOldWnd) override;
    void OnKillFocus(QWidget* pNewWnd) override;

    unsigned m_bFullRowSel = 0;
    int m_bSelToWindowEdge = 1;
    int m_cxWindow = 0;  // client width as of the last size change
    int m_bFontsMade = 0;
    QFont m_fontBold;
    QFont m_fontNormal;

private:
    struct CRowDrawing;
    void MakeFonts();
    void FillRow(CRowDrawing& row, CDC& dc);
    void DrawFirstColumn(CRowDrawing& row, CDC& dc);
    static void KeepTextReadable(const CRowDrawing& row, CDC& dc);
    void DrawOtherColumns(CRowDrawing& row, CDC& dc);
    const QFont& RowFont(const CRowDrawing& row) const;
    void InvalidateRowFromLabel(int nItem);
};

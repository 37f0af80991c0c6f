// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractTableModel>
#include <QRect>
#include <QTreeView>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

// Window style bits of a list control that the program sets.
constexpr unsigned LVS_REPORT = 0x0001;
constexpr unsigned LVS_TYPEMASK = 0x0003;
constexpr unsigned LVS_SINGLESEL = 0x0004;
constexpr unsigned LVS_SHOWSELALWAYS = 0x0008;
constexpr unsigned LVS_OWNERDRAWFIXED = 0x0400;

// Column formats.
constexpr int LVCFMT_LEFT = 0;
constexpr int LVCFMT_RIGHT = 1;
constexpr int LVCFMT_CENTER = 2;
constexpr int LVCFMT_JUSTIFYMASK = 0x0003;

// Row states.
constexpr unsigned LVIS_FOCUSED = 0x0001;
constexpr unsigned LVIS_SELECTED = 0x0002;
constexpr unsigned LVIS_DROPHILITED = 0x0008;

// GetNextItem flags.
constexpr unsigned LVNI_FOCUSED = 0x0001;
constexpr unsigned LVNI_SELECTED = 0x0002;

// Item rectangle kinds.
constexpr int LVIR_BOUNDS = 0;
constexpr int LVIR_ICON = 1;
constexpr int LVIR_LABEL = 2;

// Hit-test results.
constexpr unsigned LVHT_NOWHERE = 0x0001;
constexpr unsigned LVHT_ONITEMICON = 0x0002;
constexpr unsigned LVHT_ONITEMLABEL = 0x0004;
constexpr unsigned LVHT_ONITEMSTATEICON = 0x0008;
constexpr unsigned LVHT_ONITEM = LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON;
constexpr unsigned LVHT_BELOW = 0x0010;

using LPARAM = std::uint64_t;  // a row's item data

class CDC;
class CListCtrl;
class QKeyEvent;

// What a list control asks of, and tells, the view that owns it. The mouse handlers run
// before the list's own processing (selection, focus), which follows them.
class CListCtrlOwner {
public:
    virtual ~CListCtrlOwner() = default;
    // Draws row nItem whole; rcItem is its area in client coordinates.
    virtual void DrawItem(int nItem, CDC& dc, const QRect& rcItem) = 0;
    virtual void OnLButtonDown(const QPoint&) {}
    virtual void OnLButtonDblClk(const QPoint&) {}
    virtual void OnRButtonDown(const QPoint&) {}
    virtual void OnColumnClick(int) {}
    virtual void OnSize(int, int) {}
    // The focus came from pOldWnd, or went to pNewWnd (either may be nullptr).
    virtual void OnSetFocus(QWidget*) {}
    virtual void OnKillFocus(QWidget*) {}
    // A key pressed in the list, before the list's own handling; true when the owner took it.
    virtual bool OnKeyDown(const QKeyEvent&) { return false; }
    // The keyboard asks for the menu of the focused row: the Menu key or Shift+F10.
    virtual void OnContextMenuKey() {}
    // The tooltip of a cell (empty: none) and the text that assistive technologies read for
    // it (empty: the cell's text).
    virtual QString GetItemTip(int /*nItem*/, int /*nSubItem*/) const { return {}; }
    virtual QString GetItemAccessibleText(int /*nItem*/, int /*nSubItem*/) const { return {}; }
    // The width that shows every row of column nColumn whole, for a double-click on the
    // header's divider; -1 measures the column's texts.
    virtual int GetColumnFitWidth(int /*nColumn*/) const { return -1; }
};

// The rows and columns of a CListCtrl as Qt's views read them. Rows live in a deque, so
// inserting at the top is as cheap as at the bottom; a burst of changes reaches the view as
// one reset, made before the view next looks (see CListCtrl).
class CListModel : public QAbstractTableModel {
public:
    struct CColumn {
        QString m_strTitle;
        int m_nFormat = LVCFMT_LEFT;
        int m_nWidth = 0;
    };
    struct CRow {
        std::vector<QString> m_texts;  // column 0 is the item text
        LPARAM m_lParam = 0;
    };

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int nRole) const override;
    QVariant headerData(int nSection, Qt::Orientation orientation, int nRole) const override;

    // How many times data() has run; lets tests check that only the rows on screen are read.
    std::uint64_t DataCallCount() const { return m_nDataCalls; }

private:
    friend class CListCtrl;
    CListCtrlOwner* m_pOwner = nullptr;  // answers tooltips and accessible texts
    std::vector<CColumn> m_columns;
    std::deque<CRow> m_rows;
    int m_nShownRows = 0;  // the rows the view knows of; the rest wait for the next reset
    mutable std::uint64_t m_nDataCalls = 0;
};

// A report-mode list view control: columns with titles, widths and alignments; rows with
// texts and item data; single selection, hit testing, sorting by a
// comparison callback. Row indices count from 0 at the top. "Client coordinates" are those
// of the viewport, the area below the header where the rows are drawn.
//
// Changes to the rows reach the view in one model reset per burst: queued at the first change,
// and made at once by every read of what the view shows (states, rectangles, hit tests), so
// callers never see the view behind the rows. Reads of texts and item data are always current.
class CListCtrl : public QTreeView {
public:
    explicit CListCtrl(QWidget* pParent = nullptr);

    void ModifyStyle(unsigned nRemove, unsigned nAdd);
    unsigned GetStyle() const { return m_nStyle; }

    int InsertColumn(int nCol, const QString& strTitle, int nFormat, int nWidth, int nSubItem);
    // Removes column nCol with every row's text in it; false when there is no such column.
    bool DeleteColumn(int nCol);
    bool GetColumn(int nCol, int* pnFormat, int* pnWidth) const;
    int GetColumnWidth(int nCol) const;
    int GetColumnCount() const;

    bool DeleteAllItems();
    // A hint that nItems rows are coming; adds none.
    void SetItemCount(int nItems);
    // Returns the index at which the row now stands.
    int InsertItem(int nItem, const QString& strText, LPARAM lParam);
    bool SetItemText(int nItem, int nSubItem, const QString& strText);
    QString GetItemText(int nItem, int nSubItem) const;
    LPARAM GetItemData(int nItem) const;
    int GetItemCount() const;
    unsigned GetItemState(int nItem, unsigned nMask) const;
    bool SetItemState(int nItem, unsigned nState, unsigned nMask);
    // The next row after nStart (-1: from the top) with the state of nFlags, or -1.
    int GetNextItem(int nStart, unsigned nFlags) const;
    // The row's whole area (column 0's left to the last column's right), icon area (no image
    // lists: zero wide at the row's left) or first-column label area, in client coordinates;
    // false for a row that does not exist.
    bool GetItemRect(int nItem, QRect& rect, int nCode) const;
    // The row under point (client coordinates, any column) or -1; *pnFlags gets
    // LVHT_ONITEMLABEL on a row, else LVHT_NOWHERE, with LVHT_BELOW below the last row.
    int HitTest(const QPoint& point, unsigned* pnFlags = nullptr) const;

    // Reorders the rows by a stable merge sort that moves a row of the second run ahead of
    // the first only when compare(first, second) is positive. The focused and selected rows
    // stay focused and selected where they move to.
    using CompareFunc = int (*)(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);
    bool SortItems(CompareFunc compare, LPARAM lParamSort);

    // Tells the view about the rows changed since it last looked.
    void CommitRows();
    // Scrolls row nItem into view (wholly unless bPartialOK and part of it shows already).
    bool EnsureVisible(int nItem, bool bPartialOK);
    // The header's arrow on column nColumn in the sort's direction; -1 shows none.
    void SetSortIndicator(int nColumn, bool bAscending);

    // The view that draws the rows (with LVS_OWNERDRAWFIXED) and hears of clicks and keys;
    // not owned.
    void SetOwner(CListCtrlOwner* pOwner) {
        m_pOwner = pOwner;
        m_model.m_pOwner = pOwner;
    }

    // Repaints the part of the client area in rect (client coordinates).
    void InvalidateRect(const QRect& rect) { viewport()->update(rect); }

protected:
    void drawRow(QPainter* pPainter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void contextMenuEvent(QContextMenuEvent* pEvent) override;
    int sizeHintForColumn(int nColumn) const override;
    void focusInEvent(QFocusEvent* pEvent) override;
    void focusOutEvent(QFocusEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    QModelIndex RowIndex(int nItem, int nColumn = 0) const;
    void ScheduleCommit();
    void CommitRowsBeforeReading() const;

    CListModel m_model;
    CListCtrlOwner* m_pOwner = nullptr;
    unsigned m_nStyle = 0;
    bool m_bCommitScheduled = false;
};

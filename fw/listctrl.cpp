// SPDX-License-Identifier: MIT
#include "fw/listctrl.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <utility>
#include "fw/dc.h"
#include "fw/listrowdelegate.h"

namespace {

Qt::Alignment AlignmentOfFormat(int nFormat) {
    switch (nFormat & LVCFMT_JUSTIFYMASK) {
        case LVCFMT_RIGHT:
            return Qt::AlignRight | Qt::AlignVCenter;
        case LVCFMT_CENTER:
            return Qt::AlignHCenter | Qt::AlignVCenter;
        default:
            return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

struct CSortKey {
    LPARAM m_lParam;
    std::size_t m_nOldRow;
};

// A bottom-up merge sort, written out: the callback may answer only "after" (positive) or
// "not after" (zero, also for a row that belongs before), and the result is defined by the merge
// asking compare(row of the first run, row of the second run) and taking the second run's row
// first only on a positive answer. For a callback that is a consistent ordering std::stable_sort
// with "less(x, y) = compare(y, x) > 0" would give the same rows, since a stable order is
// unique; but it compares other pairs (insertion sort of short runs, binary searches when it
// gets no buffer) and its behaviour is undefined for anything else, such as a callback that
// answers positive for equal rows. This merge gives a well-defined permutation for any answers.
// Every block of a pass holds exactly the rows that stood in it before the sort, so the first
// argument of every call stood above the second.
void MergeSort(std::vector<CSortKey>& keys, CListCtrl::CompareFunc compare, LPARAM lParamSort) {
    const std::size_t nCount = keys.size();
    std::vector<CSortKey> buffer(nCount);
    std::vector<CSortKey>* pFrom = &keys;
    std::vector<CSortKey>* pTo = &buffer;
    for (std::size_t nWidth = 1; nWidth < nCount; nWidth *= 2) {
        for (std::size_t nLow = 0; nLow < nCount; nLow += 2 * nWidth) {
            const std::size_t nMid = std::min(nLow + nWidth, nCount);
            const std::size_t nHigh = std::min(nLow + 2 * nWidth, nCount);
            const CSortKey* pFirst = pFrom->data() + nLow;
            const CSortKey* const pFirstEnd = pFrom->data() + nMid;
            const CSortKey* pSecond = pFirstEnd;
            const CSortKey* const pSecondEnd = pFrom->data() + nHigh;
            CSortKey* pOut = pTo->data() + nLow;
            while (pFirst != pFirstEnd && pSecond != pSecondEnd) {
                if (compare(pFirst->m_lParam, pSecond->m_lParam, lParamSort) > 0) {
                    *pOut++ = *pSecond++;
                } else {
                    *pOut++ = *pFirst++;
                }
            }
            pOut = std::copy(pFirst, pFirstEnd, pOut);
            std::copy(pSecond, pSecondEnd, pOut);
        }
        std::swap(pFrom, pTo);
    }
    if (pFrom != &keys) {
        keys.swap(buffer);
    }
}

}  // namespace

int CListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_nShownRows;
}

int CListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant CListModel::data(const QModelIndex& index, int nRole) const {
    ++m_nDataCalls;
    if (!index.isValid()) {
        return {};
    }
    // The view may still hold an index from before rows went away; never read past the rows.
    const auto nRow = static_cast<std::size_t>(index.row());
    const auto nCol = static_cast<std::size_t>(index.column());
    if (nRow >= m_rows.size() || nCol >= m_columns.size()) {
        return {};
    }
    switch (nRole) {
        case Qt::DisplayRole: {
            const std::vector<QString>& texts = m_rows[nRow].m_texts;
            return nCol < texts.size() ? QVariant(texts[nCol]) : QVariant();
        }
        case Qt::TextAlignmentRole:
            return static_cast<int>(AlignmentOfFormat(m_columns[nCol].m_nFormat));
        case Qt::ToolTipRole:
        case Qt::AccessibleTextRole: {
            if (m_pOwner == nullptr) {
                return {};
            }
            const QString strText =
                nRole == Qt::ToolTipRole
                    ? m_pOwner->GetItemTip(index.row(), index.column())
                    : m_pOwner->GetItemAccessibleText(index.row(), index.column());
            return strText.isEmpty() ? QVariant() : QVariant(strText);
        }
        default:
            return {};
    }
}

QVariant CListModel::headerData(int nSection, Qt::Orientation orientation, int nRole) const {
    if (orientation != Qt::Horizontal || nSection < 0 ||
        static_cast<std::size_t>(nSection) >= m_columns.size()) {
        return {};
    }
    const CColumn& column = m_columns[static_cast<std::size_t>(nSection)];
    switch (nRole) {
        case Qt::DisplayRole:
            return column.m_strTitle;
        case Qt::TextAlignmentRole:
            return static_cast<int>(AlignmentOfFormat(column.m_nFormat));
        default:
            return {};
    }
}

CListCtrl::CListCtrl(QWidget* pParent) : QTreeView(pParent) {
    setModel(&m_model);
    setRootIsDecorated(false);
    setUniformRowHeights(true);  // one row's height serves all; no row is measured unseen
    setItemDelegate(new CListRowDelegate(this));  // the height of a row of any script
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);  // SortItems sorts; the header only reports clicks
    QHeaderView* pHeader = header();
    pHeader->setSectionsMovable(false);  // column numbers are positions, as GetColumn sees them
    pHeader->setSectionsClickable(true);
    pHeader->setStretchLastSection(false);
    pHeader->setSectionResizeMode(QHeaderView::Interactive);
    connect(pHeader, &QHeaderView::sectionClicked, this, [this](int nColumn) {
        if (m_pOwner != nullptr) {
            m_pOwner->OnColumnClick(nColumn);
        }
    });
    ModifyStyle(0, 0);
}

void CListCtrl::ModifyStyle(unsigned nRemove, unsigned nAdd) {
    m_nStyle = (m_nStyle & ~nRemove) | nAdd;
    setSelectionMode((m_nStyle & LVS_SINGLESEL) != 0 ? QAbstractItemView::SingleSelection
                                                     : QAbstractItemView::ExtendedSelection);
}

int CListCtrl::InsertColumn(int nCol, const QString& strTitle, int nFormat, int nWidth,
                            int /*nSubItem*/) {
    // Column n always shows sub-item n: the program passes each column's own number.
    if (nCol < 0) {
        return -1;
    }
    nCol = std::min(nCol, GetColumnCount());
    const auto nAt = static_cast<std::size_t>(nCol);
    m_model.beginInsertColumns(QModelIndex(), nCol, nCol);
    m_model.m_columns.insert(m_model.m_columns.begin() + nCol,
                             CListModel::CColumn{strTitle, nFormat, nWidth});
    for (CListModel::CRow& row : m_model.m_rows) {
        if (row.m_texts.size() > nAt) {
            row.m_texts.insert(row.m_texts.begin() + nCol, QString());
        }
    }
    m_model.endInsertColumns();
    header()->resizeSection(nCol, nWidth);
    return nCol;
}

bool CListCtrl::DeleteColumn(int nCol) {
    if (nCol < 0 || nCol >= GetColumnCount()) {
        return false;
    }
    const auto nAt = static_cast<std::size_t>(nCol);
    m_model.beginRemoveColumns(QModelIndex(), nCol, nCol);
    m_model.m_columns.erase(m_model.m_columns.begin() + nCol);
    for (CListModel::CRow& row : m_model.m_rows) {
        if (row.m_texts.size() > nAt) {
            row.m_texts.erase(row.m_texts.begin() + nCol);
        }
    }
    m_model.endRemoveColumns();
    return true;
}

bool CListCtrl::GetColumn(int nCol, int* pnFormat, int* pnWidth) const {
    if (nCol < 0 || nCol >= GetColumnCount()) {
        return false;
    }
    if (pnFormat != nullptr) {
        *pnFormat = m_model.m_columns[static_cast<std::size_t>(nCol)].m_nFormat;
    }
    if (pnWidth != nullptr) {
        *pnWidth = header()->sectionSize(nCol);  // the user may have dragged it
    }
    return true;
}

int CListCtrl::GetColumnWidth(int nCol) const {
    int nWidth = 0;
    return GetColumn(nCol, nullptr, &nWidth) ? nWidth : 0;
}

int CListCtrl::GetColumnCount() const {
    return static_cast<int>(m_model.m_columns.size());
}

bool CListCtrl::DeleteAllItems() {
    m_model.beginResetModel();
    m_model.m_rows.clear();
    m_model.m_nShownRows = 0;
    m_model.endResetModel();
    return true;
}

void CListCtrl::SetItemCount(int /*nItems*/) {
    // A deque grows in blocks and never moves its rows, so there is nothing to reserve.
}

int CListCtrl::InsertItem(int nItem, const QString& strText, LPARAM lParam) {
    if (nItem < 0) {
        return -1;
    }
    nItem = std::min(nItem, GetItemCount());
    CListModel::CRow row;
    row.m_texts.resize(std::max<std::size_t>(1, m_model.m_columns.size()));
    row.m_texts[0] = strText;
    row.m_lParam = lParam;
    m_model.m_rows.insert(m_model.m_rows.begin() + nItem, std::move(row));
    ScheduleCommit();
    return nItem;
}

bool CListCtrl::SetItemText(int nItem, int nSubItem, const QString& strText) {
    if (nItem < 0 || nItem >= GetItemCount() || nSubItem < 0 || nSubItem >= GetColumnCount()) {
        return false;
    }
    std::vector<QString>& texts = m_model.m_rows[static_cast<std::size_t>(nItem)].m_texts;
    if (texts.size() <= static_cast<std::size_t>(nSubItem)) {
        texts.resize(static_cast<std::size_t>(nSubItem) + 1);
    }
    texts[static_cast<std::size_t>(nSubItem)] = strText;
    // While rows wait for the next reset, that reset repaints everything; otherwise the view
    // needs to hear about this one cell.
    if (m_model.m_nShownRows == GetItemCount()) {
        const QModelIndex index = m_model.index(nItem, nSubItem);
        emit m_model.dataChanged(index, index, {Qt::DisplayRole});
    }
    return true;
}

QString CListCtrl::GetItemText(int nItem, int nSubItem) const {
    if (nItem < 0 || nItem >= GetItemCount() || nSubItem < 0) {
        return {};
    }
    const std::vector<QString>& texts = m_model.m_rows[static_cast<std::size_t>(nItem)].m_texts;
    return static_cast<std::size_t>(nSubItem) < texts.size()
               ? texts[static_cast<std::size_t>(nSubItem)]
               : QString();
}

LPARAM CListCtrl::GetItemData(int nItem) const {
    if (nItem < 0 || nItem >= GetItemCount()) {
        return 0;
    }
    return m_model.m_rows[static_cast<std::size_t>(nItem)].m_lParam;
}

int CListCtrl::GetItemCount() const {
    return static_cast<int>(m_model.m_rows.size());
}

unsigned CListCtrl::GetItemState(int nItem, unsigned nMask) const {
    CommitRowsBeforeReading();
    const QModelIndex index = RowIndex(nItem);
    if (!index.isValid()) {
        return 0;
    }
    unsigned nState = 0;
    // A row counts as selected when its first cell is: rows are selected whole.
    if ((nMask & LVIS_SELECTED) != 0 && selectionModel()->isSelected(index)) {
        nState |= LVIS_SELECTED;
    }
    if ((nMask & LVIS_FOCUSED) != 0 && currentIndex().row() == nItem) {
        nState |= LVIS_FOCUSED;
    }
    return nState;
}

bool CListCtrl::SetItemState(int nItem, unsigned nState, unsigned nMask) {
    CommitRowsBeforeReading();
    const QModelIndex index = RowIndex(nItem);
    if (!index.isValid() && nItem != -1) {
        return false;
    }
    QItemSelectionModel* pSelection = selectionModel();
    if ((nMask & LVIS_SELECTED) != 0) {
        const bool bSelect = (nState & LVIS_SELECTED) != 0;
        if (nItem == -1) {  // all rows
            if (bSelect && GetItemCount() > 0) {
                pSelection->select(QItemSelection(RowIndex(0), RowIndex(GetItemCount() - 1)),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
            } else if (!bSelect) {
                pSelection->clearSelection();
            }
        } else if (bSelect) {
            pSelection->select(index, (selectionMode() == QAbstractItemView::SingleSelection
                                           ? QItemSelectionModel::ClearAndSelect
                                           : QItemSelectionModel::Select) |
                                          QItemSelectionModel::Rows);
        } else {
            pSelection->select(index, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        }
    }
    if ((nMask & LVIS_FOCUSED) != 0) {
        if ((nState & LVIS_FOCUSED) != 0) {
            if (index.isValid()) {
                pSelection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
            }
        } else if (nItem == -1 || currentIndex().row() == nItem) {
            pSelection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        }
    }
    return true;
}

int CListCtrl::GetNextItem(int nStart, unsigned nFlags) const {
    CommitRowsBeforeReading();
    const int nFirst = std::max(nStart, -1) + 1;
    const int nCount = GetItemCount();
    if ((nFlags & (LVNI_FOCUSED | LVNI_SELECTED)) == 0) {
        return nFirst < nCount ? nFirst : -1;
    }
    if ((nFlags & LVNI_FOCUSED) != 0) {
        const int nCurrent = currentIndex().row();
        const bool bFits = nCurrent >= nFirst && ((nFlags & LVNI_SELECTED) == 0 ||
                                                  (GetItemState(nCurrent, LVIS_SELECTED) != 0));
        return bFits ? nCurrent : -1;
    }
    // Walk the selection's ranges, not the rows: a list of 100,000 rows has one or two ranges.
    int nFound = -1;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        if (range.left() != 0) {
            continue;
        }
        const int nCandidate = std::max(range.top(), nFirst);
        if (nCandidate <= range.bottom() && (nFound < 0 || nCandidate < nFound)) {
            nFound = nCandidate;
        }
    }
    return nFound;
}

bool CListCtrl::GetItemRect(int nItem, QRect& rect, int nCode) const {
    CommitRowsBeforeReading();
    const QRect label = visualRect(RowIndex(nItem));
    if (!label.isValid()) {
        return false;
    }
    switch (nCode) {
        case LVIR_BOUNDS: {
            const int nLast = GetColumnCount() - 1;
            const int nRight = columnViewportPosition(nLast) + columnWidth(nLast);
            rect = QRect(QPoint(label.left(), label.top()), QPoint(nRight - 1, label.bottom()));
            return true;
        }
        case LVIR_ICON:
            rect = QRect(label.left(), label.top(), 0, label.height());
            return true;
        case LVIR_LABEL:
            rect = label;
            return true;
        default:
            return false;
    }
}

int CListCtrl::HitTest(const QPoint& point, unsigned* pnFlags) const {
    CommitRowsBeforeReading();
    int nItem = -1;
    unsigned nFlags = LVHT_NOWHERE;
    const QModelIndex index = indexAt(point);
    if (index.isValid()) {
        nItem = index.row();
        nFlags = LVHT_ONITEMLABEL;
    } else if (point.y() >= 0 && GetItemCount() > 0 && GetColumnCount() > 0 &&
               !indexAt(QPoint(columnViewportPosition(0), point.y())).isValid()) {
        // Rows run without gaps from the top of the viewport, so a height that no row covers
        // lies below the last one.
        nFlags |= LVHT_BELOW;
    }
    if (pnFlags != nullptr) {
        *pnFlags = nFlags;
    }
    return nItem;
}

bool CListCtrl::SortItems(CompareFunc compare, LPARAM lParamSort) {
    if (compare == nullptr) {
        return false;
    }
    CommitRows();
    std::deque<CListModel::CRow>& rows = m_model.m_rows;
    const std::size_t nCount = rows.size();
    if (nCount < 2) {
        return true;
    }
    // Sort small keys, then move each row once.
    std::vector<CSortKey> keys(nCount);
    for (std::size_t n = 0; n < nCount; ++n) {
        keys[n] = CSortKey{rows[n].m_lParam, n};
    }
    MergeSort(keys, compare, lParamSort);

    emit m_model.layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::deque<CListModel::CRow> sorted;
    std::vector<int> newRowOf(nCount);
    for (std::size_t n = 0; n < nCount; ++n) {
        sorted.push_back(std::move(rows[keys[n].m_nOldRow]));
        newRowOf[keys[n].m_nOldRow] = static_cast<int>(n);
    }
    rows.swap(sorted);
    // The current and selected rows are held as persistent indexes: moving those makes the
    // focus and the selection follow their rows.
    const QModelIndexList from = m_model.persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& index : from) {
        to.append(m_model.index(newRowOf[static_cast<std::size_t>(index.row())], index.column()));
    }
    m_model.changePersistentIndexList(from, to);
    emit m_model.layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    return true;
}

void CListCtrl::CommitRows() {
    if (m_model.m_nShownRows == GetItemCount()) {
        return;
    }
    // One reset instead of a signal per row: a view does linear work for every insertion it
    // hears of, and a folder may have 100,000 children. Column widths survive a reset that
    // keeps the column count, which this one does.
    m_model.beginResetModel();
    m_model.m_nShownRows = GetItemCount();
    m_model.endResetModel();
}

bool CListCtrl::EnsureVisible(int nItem, bool bPartialOK) {
    CommitRows();
    const QModelIndex index = RowIndex(nItem);
    if (!index.isValid()) {
        return false;
    }
    if (!bPartialOK || !visualRect(index).intersects(viewport()->rect())) {
        scrollTo(index, QAbstractItemView::EnsureVisible);
    }
    return true;
}

void CListCtrl::SetSortIndicator(int nColumn, bool bAscending) {
    header()->setSortIndicatorShown(nColumn >= 0);
    header()->setSortIndicator(nColumn, bAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

QModelIndex CListCtrl::RowIndex(int nItem, int nColumn) const {
    return m_model.index(nItem, nColumn);
}

void CListCtrl::ScheduleCommit() {
    if (m_bCommitScheduled) {
        return;
    }
    m_bCommitScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_bCommitScheduled = false;
            CommitRows();
        },
        Qt::QueuedConnection);
}

void CListCtrl::CommitRowsBeforeReading() const {
    // The view is a cache of the rows: bringing it up to date changes nothing that the
    // control holds, so readers that are const may do it.
    const_cast<CListCtrl*>(this)->CommitRows();
}

void CListCtrl::drawRow(QPainter* pPainter, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const {
    if (m_pOwner == nullptr || (m_nStyle & LVS_OWNERDRAWFIXED) == 0) {
        QTreeView::drawRow(pPainter, option, index);
        return;
    }
    CDC dc(*pPainter);
    dc.SelectObject(font());
    m_pOwner->DrawItem(index.row(), dc, option.rect);
}

void CListCtrl::mousePressEvent(QMouseEvent* pEvent) {
    if (m_pOwner != nullptr && pEvent->button() == Qt::LeftButton) {
        m_pOwner->OnLButtonDown(pEvent->position().toPoint());
    } else if (m_pOwner != nullptr && pEvent->button() == Qt::RightButton) {
        m_pOwner->OnRButtonDown(pEvent->position().toPoint());
    }
    QTreeView::mousePressEvent(pEvent);
}

void CListCtrl::mouseDoubleClickEvent(QMouseEvent* pEvent) {
    if (m_pOwner != nullptr && pEvent->button() == Qt::LeftButton) {
        m_pOwner->OnLButtonDblClk(pEvent->position().toPoint());
    }
    QTreeView::mouseDoubleClickEvent(pEvent);
}

void CListCtrl::keyPressEvent(QKeyEvent* pEvent) {
    if (m_pOwner != nullptr) {
        // Shift+F10 is the keyboard's other way to ask for a context menu.
        if (pEvent->key() == Qt::Key_F10 && pEvent->modifiers() == Qt::ShiftModifier) {
            m_pOwner->OnContextMenuKey();
            pEvent->accept();
            return;
        }
        if (m_pOwner->OnKeyDown(*pEvent)) {
            pEvent->accept();
            return;
        }
    }
    QTreeView::keyPressEvent(pEvent);
}

// The Menu key arrives here as a context menu event of its own; a right click has already
// been handled by the button press.
void CListCtrl::contextMenuEvent(QContextMenuEvent* pEvent) {
    if (m_pOwner == nullptr) {
        QTreeView::contextMenuEvent(pEvent);
        return;
    }
    if (pEvent->reason() == QContextMenuEvent::Keyboard) {
        m_pOwner->OnContextMenuKey();
    }
    pEvent->accept();
}

int CListCtrl::sizeHintForColumn(int nColumn) const {
    const int cxFit = m_pOwner != nullptr ? m_pOwner->GetColumnFitWidth(nColumn) : -1;
    return cxFit >= 0 ? cxFit : QTreeView::sizeHintForColumn(nColumn);
}

void CListCtrl::focusInEvent(QFocusEvent* pEvent) {
    QTreeView::focusInEvent(pEvent);
    if (m_pOwner != nullptr) {
        m_pOwner->OnSetFocus(nullptr);
    }
}

void CListCtrl::focusOutEvent(QFocusEvent* pEvent) {
    QTreeView::focusOutEvent(pEvent);
    if (m_pOwner != nullptr) {
        m_pOwner->OnKillFocus(QApplication::focusWidget());
    }
}

void CListCtrl::resizeEvent(QResizeEvent* pEvent) {
    QTreeView::resizeEvent(pEvent);
    if (m_pOwner != nullptr) {
        m_pOwner->OnSize(viewport()->width(), viewport()->height());
    }
}

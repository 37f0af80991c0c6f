// SPDX-License-Identifier: MIT
#include "panes/largestfilestable.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <algorithm>

#include "fw/elidemiddle.h"
#include "fw/resstring.h"
#include "res/resource.h"
#include "text/formatbytecount.h"
#include "text/formatpercent.h"
#include "texts/entrytext.h"

namespace {

// Lists files with their sizes and their shares of a folder, and tells its owner which path the
// user opens or wants a menu for. New files and a changed sort both end in Refill, which sorts the
// table's own copy and makes all rows again. Each row carries its path's bytes, by which the
// current and the selected row are found again afterwards and which the events hand out. The Enter
// key and a double click meet in Activate; the Menu key and Shift+F10 meet in ShowMenuForCurrent,
// while a right click takes the row under the mouse.
constexpr Qt::Alignment kNumberAlignment = Qt::AlignRight | Qt::AlignVCenter;
constexpr int kPathRole = Qt::UserRole;  // the name column's: the path's bytes as they are

QString Latin1(const std::string& strText) {
    return QString::fromLatin1(strText.c_str());
}

// Sizes and shares go by the bytes, names by the path; files of the same size by path
// whichever way the sizes go, so that a tie never swaps rows from one update to the next.
void SortFiles(std::vector<CLargeFile>& files, int nColumn, Qt::SortOrder eOrder) {
    const bool bAscending = eOrder == Qt::AscendingOrder;
    const bool bByName = nColumn == CLargestFilesTable::kNameColumn;
    std::sort(files.begin(), files.end(), [=](const CLargeFile& a, const CLargeFile& b) {
        // Shares need no comparison of their own: all files are measured against the same folder,
        // so bytes give the same order.
        if (!bByName && a.m_nBytes != b.m_nBytes) {
            return bAscending ? a.m_nBytes < b.m_nBytes : a.m_nBytes > b.m_nBytes;
        }
        // Descending applies to paths only in the name column. Sorted by size with the largest
        // first, "a" and "b" of 5 bytes each still come as "a", "b".
        return bAscending || !bByName ? a.m_strPath < b.m_strPath : a.m_strPath > b.m_strPath;
    });
}

}  // namespace

CLargestFilesTable::CLargestFilesTable(QWidget* pParent) : CLargestFilesTable(CEvents(), pParent) {}

CLargestFilesTable::CLargestFilesTable(CEvents events, QWidget* pParent)
    : QTreeWidget(pParent), m_events(std::move(events)) {
    setAccessibleName(CResString::Load(IDS_ACC_LARGEST_FILES));
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Comes before the connection below, so that setting the first sort indicator does not call
    // Refill.
    SetUpColumns();
    connect(header(), &QHeaderView::sortIndicatorChanged, this, [this] { Refill(); });
}

// The rows are sorted here rather than by the view, which would compare the shown texts.
void CLargestFilesTable::SetUpColumns() {
    setHeaderLabels({CResString::Load(IDS_COLUMN_NAME), CResString::Load(IDS_COLUMN_SIZE),
                     CResString::Load(IDS_COLUMN_SHARE)});
    QTreeWidgetItem* pHeader = headerItem();
    pHeader->setData(kNameColumn, Qt::InitialSortOrderRole, Qt::AscendingOrder);
    for (const int nColumn : {kSizeColumn, kShareColumn}) {
        pHeader->setTextAlignment(nColumn, kNumberAlignment);
        pHeader->setData(nColumn, Qt::InitialSortOrderRole, Qt::DescendingOrder);
    }
    // The spare width goes to the names; by default a tree's last column, here the share, would
    // take it.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
    header()->setSectionResizeMode(kSizeColumn, QHeaderView::ResizeToContents);
    header()->setSectionResizeMode(kShareColumn, QHeaderView::ResizeToContents);
    // Switched on one by one, because setSortingEnabled would also make the view sort the items.
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(kSizeColumn, Qt::DescendingOrder);
}

void CLargestFilesTable::SetFiles(const std::vector<CLargeFile>& files, ByteCount nFolderBytes,
                                  bool bUnits) {
    // A copy, which Refill sorts in place while the caller's list keeps its order.
    m_files = files;
    m_nFolderBytes = nFolderBytes;
    m_bUnits = bUnits;
    Refill();
}

std::string CLargestFilesTable::GetCurrentPath() const {
    const QTreeWidgetItem* pCurrent = currentItem();
    return pCurrent != nullptr ? PathOf(*pCurrent) : std::string();
}

void CLargestFilesTable::Refill() {
    // Paths are noted rather than item pointers, because clear() deletes the items.
    const std::string strSelected = SelectedPath();
    const std::string strCurrent = GetCurrentPath();
    const int nScroll = verticalScrollBar()->value();

    SortFiles(m_files, header()->sortIndicatorSection(), header()->sortIndicatorOrder());
    clear();
    QList<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<qsizetype>(m_files.size()));
    for (const CLargeFile& file : m_files) {
        rows << MakeRow(file);
    }
    addTopLevelItems(rows);

    if (QTreeWidgetItem* pCurrent = FindRow(strCurrent)) {
        // NoUpdate leaves the selection alone; the selected row is looked up by itself below, as
        // it may be another one.
        setCurrentItem(pCurrent, 0, QItemSelectionModel::NoUpdate);
    }
    if (QTreeWidgetItem* pSelected = FindRow(strSelected)) {
        pSelected->setSelected(true);
    }
    // The scroll bar takes its new range only with the layout.
    executeDelayedItemsLayout();
    verticalScrollBar()->setValue(nScroll);
}

QTreeWidgetItem* CLargestFilesTable::MakeRow(const CLargeFile& file) const {
    const QString strName = ShownPath(file.m_strPath);
    const QString strShare = Latin1(FormatPercent(SharePermille(file.m_nBytes, m_nFolderBytes)));
    auto* pItem = new QTreeWidgetItem({strName, SizeText(file.m_nBytes, m_bUnits), strShare});
    pItem->setData(kNameColumn, kPathRole, QByteArray::fromStdString(file.m_strPath));
    pItem->setTextAlignment(kSizeColumn, kNumberAlignment);
    pItem->setTextAlignment(kShareColumn, kNumberAlignment);
    // Names the count of bytes, where the size column may show units. Each cell gets the whole
    // sentence, so that a screen reader or a tooltip gives the full row from whichever column.
    const QString strSaid = CResString::Load(IDS_ACC_FILE_ROW)
                                .arg(strName, Latin1(FormatByteCount(file.m_nBytes)), strShare);
    for (int nColumn = 0; nColumn < kColumns; ++nColumn) {
        pItem->setData(nColumn, Qt::AccessibleTextRole, strSaid);
        pItem->setToolTip(nColumn, strSaid);
    }
    return pItem;
}

std::string CLargestFilesTable::PathOf(const QTreeWidgetItem& item) {
    return item.data(kNameColumn, kPathRole).toByteArray().toStdString();
}

std::string CLargestFilesTable::SelectedPath() const {
    const QList<QTreeWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? std::string() : PathOf(*selected.front());
}

QTreeWidgetItem* CLargestFilesTable::FindRow(const std::string& strPath) const {
    // An empty path stands for no row, as GetCurrentPath and SelectedPath return it, and ends the
    // search before it starts.
    for (int nRow = 0; nRow < topLevelItemCount() && !strPath.empty(); ++nRow) {
        if (PathOf(*topLevelItem(nRow)) == strPath) {
            return topLevelItem(nRow);
        }
    }
    return nullptr;
}

void CLargestFilesTable::Activate(const QTreeWidgetItem* pItem) {
    // The item is null when a double click lands below the last row.
    if (pItem != nullptr && m_events.m_activate) {
        m_events.m_activate(PathOf(*pItem));
    }
}

void CLargestFilesTable::ShowMenuForCurrent() {
    QTreeWidgetItem* pCurrent = currentItem();
    if (pCurrent == nullptr || !m_events.m_showMenu) {
        return;
    }
    // Must come before visualRect, which gives the row's place as scrolled at that moment: for a
    // row out of view the menu would open away from the list.
    scrollToItem(pCurrent);
    const QRect rcName = visualRect(indexFromItem(pCurrent, kNameColumn));
    // A key press has no mouse position, so the menu opens at the lower left corner of the name.
    m_events.m_showMenu(PathOf(*pCurrent), viewport()->mapToGlobal(rcName.bottomLeft()));
}

void CLargestFilesTable::keyPressEvent(QKeyEvent* pEvent) {
    // The keypad's Enter arrives with KeypadModifier set. Without masking it, the test for no
    // modifiers would fail and that key would do nothing here.
    const Qt::KeyboardModifiers modifiers = pEvent->modifiers() & ~Qt::KeypadModifier;
    const bool bEnter = pEvent->key() == Qt::Key_Return || pEvent->key() == Qt::Key_Enter;
    // Enter with Ctrl or another modifier, or without a current row, goes on to the base class.
    if (bEnter && modifiers == Qt::NoModifier && currentItem() != nullptr) {
        Activate(currentItem());
        pEvent->accept();
        return;
    }
    // Shift+F10 is the keyboard's other way to ask for a context menu.
    if (pEvent->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier) {
        ShowMenuForCurrent();
        pEvent->accept();
        return;
    }
    QTreeWidget::keyPressEvent(pEvent);
}

// Not the view's activated signal: some desktops activate on a single click.
void CLargestFilesTable::mouseDoubleClickEvent(QMouseEvent* pEvent) {
    if (pEvent->button() == Qt::LeftButton) {
        Activate(itemAt(pEvent->position().toPoint()));
    }
    QTreeWidget::mouseDoubleClickEvent(pEvent);
}

// The Menu key arrives here as a context menu event of its own, a right click with the
// mouse's position.
void CLargestFilesTable::contextMenuEvent(QContextMenuEvent* pEvent) {
    // Accepted even where no row is hit, so that the event does not travel on to the parent
    // widget.
    pEvent->accept();
    if (pEvent->reason() == QContextMenuEvent::Keyboard) {
        ShowMenuForCurrent();
        return;
    }
    QTreeWidgetItem* pItem = itemAt(pEvent->pos());
    if (pItem == nullptr) {
        return;
    }
    // Selected first, so that the user sees which row the menu is for.
    setCurrentItem(pItem);
    if (m_events.m_showMenu) {
        m_events.m_showMenu(PathOf(*pItem), pEvent->globalPos());
    }
}

// SPDX-License-Identifier: MIT
#include "fw/listctrl.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Sort keys by item data: the comparisons get the table through the sort parameter.
using KeyTable = std::vector<int>;
using NameTable = std::vector<std::string>;

const KeyTable& Keys(LPARAM lParamSort) {
    return *reinterpret_cast<const KeyTable*>(lParamSort);
}

const NameTable& Names(LPARAM lParamSort) {
    return *reinterpret_cast<const NameTable*>(lParamSort);
}

// Like a byte-count comparison: "after" or "not after", never "before".
int AfterIfGreater(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort) {
    return Keys(lParamSort)[lParam1] > Keys(lParamSort)[lParam2] ? 1 : 0;
}

int AfterIfLess(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort) {
    return Keys(lParamSort)[lParam1] < Keys(lParamSort)[lParam2] ? 1 : 0;
}

int NameAscending(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort) {
    return std::strcmp(Names(lParamSort)[lParam1].c_str(), Names(lParamSort)[lParam2].c_str());
}

int NameDescending(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort) {
    return NameAscending(lParam2, lParam1, lParamSort);
}

// Not a strict ordering: equal keys answer "after" too.
int AfterIfNotLess(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort) {
    return Keys(lParamSort)[lParam1] >= Keys(lParamSort)[lParam2] ? 1 : 0;
}

// Records every call, to check which rows the sort compares.
std::vector<std::pair<LPARAM, LPARAM>> g_calls;

int RecordingCompare(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort) {
    g_calls.emplace_back(lParam1, lParam2);
    return AfterIfGreater(lParam1, lParam2, lParamSort);
}

void AddColumns(CListCtrl& list) {
    list.InsertColumn(0, QStringLiteral("Name"), LVCFMT_LEFT, 120, 0);
    list.InsertColumn(1, QStringLiteral("Bytes"), LVCFMT_RIGHT, 80, 1);
    list.InsertColumn(2, QStringLiteral("Share"), LVCFMT_CENTER, 60, 2);
}

// Fills rows the way the view does: item data 0 .. n-1 inserted at the top, so the rows read
// n-1 .. 0 from the top.
void Fill(CListCtrl& list, int nRows) {
    list.DeleteAllItems();
    list.SetItemCount(nRows);
    for (int n = 0; n < nRows; ++n) {
        const int nItem = list.InsertItem(0, QStringLiteral("item %1").arg(n), LPARAM(n));
        list.SetItemText(nItem, 1, QString::number(n * 10));
        list.SetItemText(nItem, 2, QString::number(n * 100));
    }
}

// Puts rows in the given order of item data (the first one at the top).
void FillInOrder(CListCtrl& list, const std::vector<LPARAM>& order) {
    list.DeleteAllItems();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        list.InsertItem(0, QStringLiteral("row %1").arg(*it), *it);
    }
}

// An owner that records what the list tells it and answers from a script.
struct CRecordingOwner : CListCtrlOwner {
    void DrawItem(int, CDC&, const QRect&) override {}
    bool OnKeyDown(const QKeyEvent& event) override {
        m_keys.push_back(event.key());
        return event.key() == m_nTakenKey;
    }
    void OnContextMenuKey() override { ++m_nMenuKeys; }
    QString GetItemTip(int nItem, int nSubItem) const override {
        return nItem == 1 ? QStringLiteral("tip %1/%2").arg(nItem).arg(nSubItem) : QString();
    }
    QString GetItemAccessibleText(int nItem, int nSubItem) const override {
        return nSubItem == 0 ? QStringLiteral("row %1 spoken").arg(nItem) : QString();
    }
    int GetColumnFitWidth(int nColumn) const override { return nColumn == 1 ? 234 : -1; }

    std::vector<int> m_keys;
    int m_nTakenKey = Qt::Key_Return;
    int m_nMenuKeys = 0;
};

std::vector<LPARAM> RowData(const CListCtrl& list) {
    std::vector<LPARAM> data;
    for (int n = 0; n < list.GetItemCount(); ++n) {
        data.push_back(list.GetItemData(n));
    }
    return data;
}

}  // namespace

class ListCtrlTest : public QObject {
    Q_OBJECT

private slots:
    void insertingAtTopReversesOrder();
    void rowsReachViewOnCommitAndOnQueuedCommit();
    void burstOfInsertsIsOneReset();
    void readsOfViewStateCommitFirst();
    void deleteAllItemsEmpties();
    void columnsKeepFormatsAndUserWidths();
    void deletingAColumnTakesItsTexts();
    void columnAlignment_data();
    void columnAlignment();
    void sortWithAfterOrNotAfter_data();
    void sortWithAfterOrNotAfter();
    void sortComparesUpperRunRowFirst();
    void sortByNameIsByteOrder();
    void sortWithNonStrictComparisonStillSorts();
    void sortKeepsSelectionAndFocusOnTheirRows();
    void itemRectKinds();
    void hitTest();
    void nextItemByState();
    void singleSelectionStyle();
    void hundredThousandRowsReadOnlyVisibleRows();
    void keysGoToTheOwnerFirst();
    void theMenuKeyAndShiftF10AskTheOwnerForTheMenu();
    void tipsAndAccessibleTextsComeFromTheOwner();
    void aDividerDoubleClickFitsTheColumnAsTheOwnerSays();
    void ensureVisibleScrollsToTheRow();
    void theSortIndicatorShowsTheColumnAndDirection();
    void rowsAreOneHeightWhateverTheirScript();
};

void ListCtrlTest::insertingAtTopReversesOrder() {
    CListCtrl list;
    AddColumns(list);
    Fill(list, 5);
    QCOMPARE(list.GetItemCount(), 5);
    for (int nRow = 0; nRow < 5; ++nRow) {
        const int nData = 4 - nRow;
        QCOMPARE(list.GetItemData(nRow), LPARAM(nData));
        QCOMPARE(list.GetItemText(nRow, 0), QStringLiteral("item %1").arg(nData));
        QCOMPARE(list.GetItemText(nRow, 1), QString::number(nData * 10));
        QCOMPARE(list.GetItemText(nRow, 2), QString::number(nData * 100));
    }
    // Inserting past the end appends; a negative position fails.
    QCOMPARE(list.InsertItem(99, QStringLiteral("last"), 77), 5);
    QCOMPARE(list.GetItemData(5), LPARAM(77));
    QCOMPARE(list.InsertItem(-1, QStringLiteral("none"), 78), -1);
    QVERIFY(!list.SetItemText(6, 1, QStringLiteral("x")));
    QVERIFY(!list.SetItemText(0, 3, QStringLiteral("x")));
}

void ListCtrlTest::rowsReachViewOnCommitAndOnQueuedCommit() {
    for (const bool bCommitAtOnce : {true, false}) {
        CListCtrl list;
        AddColumns(list);
        Fill(list, 50);
        if (bCommitAtOnce) {
            list.CommitRows();
        } else {
            QCoreApplication::processEvents();
        }
        const QAbstractItemModel* pModel = list.model();
        QCOMPARE(pModel->rowCount(), 50);
        const QModelIndex last = pModel->index(49, 1);
        QCOMPARE(last.data().toString(), list.GetItemText(49, 1));
        QVERIFY(list.visualRect(last).isValid());  // the view has laid the row out
    }
}

void ListCtrlTest::burstOfInsertsIsOneReset() {
    CListCtrl list;
    AddColumns(list);
    QSignalSpy inserted(list.model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(list.model(), &QAbstractItemModel::modelReset);
    Fill(list, 1000);
    const int nResetsByDelete = reset.count();
    QCOMPARE(list.model()->rowCount(), 0);  // the view has not looked yet
    QCoreApplication::processEvents();
    QCOMPARE(list.model()->rowCount(), 1000);
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(reset.count(), nResetsByDelete + 1);
}

void ListCtrlTest::readsOfViewStateCommitFirst() {
    CListCtrl list;
    AddColumns(list);
    Fill(list, 20);
    QRect rect;
    QVERIFY(list.GetItemRect(19, rect, LVIR_BOUNDS));
    QVERIFY(list.SetItemState(19, LVIS_SELECTED, LVIS_SELECTED));
    QCOMPARE(list.GetNextItem(-1, LVNI_SELECTED), 19);
}

void ListCtrlTest::deleteAllItemsEmpties() {
    CListCtrl list;
    AddColumns(list);
    Fill(list, 30);
    list.CommitRows();
    QVERIFY(list.DeleteAllItems());
    QCOMPARE(list.GetItemCount(), 0);
    QCOMPARE(list.model()->rowCount(), 0);
    QCOMPARE(list.GetItemText(0, 0), QString());
    QRect rect;
    QVERIFY(!list.GetItemRect(0, rect, LVIR_BOUNDS));
    QCoreApplication::processEvents();  // a commit queued by the fill finds nothing to do
    QCOMPARE(list.model()->rowCount(), 0);
}

void ListCtrlTest::columnsKeepFormatsAndUserWidths() {
    CListCtrl list;
    AddColumns(list);
    QCOMPARE(list.GetColumnCount(), 3);
    int nFormat = -1;
    int nWidth = -1;
    QVERIFY(list.GetColumn(1, &nFormat, &nWidth));
    QCOMPARE(nFormat, LVCFMT_RIGHT);
    QCOMPARE(nWidth, 80);
    QVERIFY(!list.GetColumn(3, &nFormat, &nWidth));
    QVERIFY(!list.GetColumn(-1, &nFormat, &nWidth));
    QCOMPARE(list.model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Share"));

    list.header()->resizeSection(0, 155);  // as a drag of the divider does
    const KeyTable keys = {3, 1, 2};
    for (int nPass = 0; nPass < 2; ++nPass) {
        Fill(list, 3);
        list.CommitRows();
        list.SortItems(AfterIfGreater, reinterpret_cast<LPARAM>(&keys));
    }
    QCOMPARE(list.GetColumnWidth(0), 155);
    QCOMPARE(list.GetColumnWidth(1), 80);
    QCOMPARE(list.GetColumnWidth(2), 60);
}

void ListCtrlTest::deletingAColumnTakesItsTexts() {
    CListCtrl list;
    AddColumns(list);
    list.InsertItem(0, QStringLiteral("row"), 7);
    list.SetItemText(0, 1, QStringLiteral("bytes"));
    list.SetItemText(0, 2, QStringLiteral("share"));
    QVERIFY(!list.DeleteColumn(3));
    QVERIFY(!list.DeleteColumn(-1));
    QVERIFY(list.DeleteColumn(1));
    QCOMPARE(list.GetColumnCount(), 2);
    QCOMPARE(list.model()->columnCount(), 2);
    QCOMPARE(list.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Share"));
    QCOMPARE(list.GetItemText(0, 1), QStringLiteral("share"));
    QCOMPARE(list.GetItemText(0, 0), QStringLiteral("row"));
    QCOMPARE(list.GetItemData(0), LPARAM(7));
    QCOMPARE(list.InsertColumn(2, QStringLiteral("Again"), LVCFMT_RIGHT, 50, 2), 2);
    QCOMPARE(list.GetItemText(0, 2), QString());
}

void ListCtrlTest::columnAlignment_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("alignment");
    QTest::newRow("left") << LVCFMT_LEFT << int(Qt::AlignLeft | Qt::AlignVCenter);
    QTest::newRow("right") << LVCFMT_RIGHT << int(Qt::AlignRight | Qt::AlignVCenter);
    QTest::newRow("center") << LVCFMT_CENTER << int(Qt::AlignHCenter | Qt::AlignVCenter);
}

void ListCtrlTest::columnAlignment() {
    QFETCH(int, format);
    QFETCH(int, alignment);
    CListCtrl list;
    list.InsertColumn(0, QStringLiteral("Name"), LVCFMT_LEFT, 100, 0);
    list.InsertColumn(1, QStringLiteral("Value"), format, 100, 1);
    list.InsertItem(0, QStringLiteral("a"), 0);
    list.SetItemText(0, 1, QStringLiteral("1"));
    list.CommitRows();
    const QAbstractItemModel* pModel = list.model();
    QCOMPARE(pModel->index(0, 1).data(Qt::TextAlignmentRole).toInt(), alignment);
    QCOMPARE(pModel->headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), alignment);
}

void ListCtrlTest::sortWithAfterOrNotAfter_data() {
    QTest::addColumn<std::vector<int>>("keys");  // key of item data n
    QTest::addColumn<bool>("descending");
    QTest::addColumn<std::vector<LPARAM>>("expected");  // item data from the top

    // Rows start in item-data order 0, 1, 2, ...
    const std::vector<int> mixed = {3, 1, 3, 2, 1, 2, 3};
    QTest::newRow("ascending, ties keep order")
        << mixed << false << std::vector<LPARAM>{1, 4, 3, 5, 0, 2, 6};
    QTest::newRow("descending, ties keep order")
        << mixed << true << std::vector<LPARAM>{0, 2, 6, 3, 5, 1, 4};
    const std::vector<int> equal = {5, 5, 5, 5, 5};
    QTest::newRow("all equal, ascending") << equal << false << std::vector<LPARAM>{0, 1, 2, 3, 4};
    QTest::newRow("all equal, descending") << equal << true << std::vector<LPARAM>{0, 1, 2, 3, 4};
    const std::vector<int> falling = {9, 7, 5, 3, 1, 0};
    QTest::newRow("reverse of ascending")
        << falling << false << std::vector<LPARAM>{5, 4, 3, 2, 1, 0};
    QTest::newRow("already descending") << falling << true << std::vector<LPARAM>{0, 1, 2, 3, 4, 5};
    QTest::newRow("single row") << std::vector<int>{4} << false << std::vector<LPARAM>{0};
    QTest::newRow("no rows") << std::vector<int>{} << true << std::vector<LPARAM>{};
}

void ListCtrlTest::sortWithAfterOrNotAfter() {
    QFETCH(std::vector<int>, keys);
    QFETCH(bool, descending);
    QFETCH(std::vector<LPARAM>, expected);
    CListCtrl list;
    AddColumns(list);
    std::vector<LPARAM> order(keys.size());
    for (std::size_t n = 0; n < order.size(); ++n) {
        order[n] = n;
    }
    FillInOrder(list, order);
    QVERIFY(
        list.SortItems(descending ? AfterIfLess : AfterIfGreater, reinterpret_cast<LPARAM>(&keys)));
    QCOMPARE(RowData(list), expected);
    // The texts moved with their rows.
    for (int nRow = 0; nRow < list.GetItemCount(); ++nRow) {
        QCOMPARE(list.GetItemText(nRow, 0), QStringLiteral("row %1").arg(list.GetItemData(nRow)));
    }
}

void ListCtrlTest::sortComparesUpperRunRowFirst() {
    // A sort that asks only "does the upper row belong after the lower one?" is what makes a
    // comparison that never answers "before" sort correctly.
    const KeyTable keys = {4, 8, 1, 4, 9, 0, 3, 3, 7, 2, 6, 5, 8};
    std::vector<LPARAM> order = {12, 3, 7, 0, 10, 5, 1, 9, 11, 2, 8, 6, 4};
    CListCtrl list;
    AddColumns(list);
    FillInOrder(list, order);
    g_calls.clear();
    list.SortItems(RecordingCompare, reinterpret_cast<LPARAM>(&keys));
    QVERIFY(!g_calls.empty());
    for (const auto& [lParam1, lParam2] : g_calls) {
        const auto nPos1 = std::find(order.begin(), order.end(), lParam1) - order.begin();
        const auto nPos2 = std::find(order.begin(), order.end(), lParam2) - order.begin();
        QVERIFY2(nPos1 < nPos2,
                 qPrintable(QStringLiteral("compare(%1, %2)").arg(lParam1).arg(lParam2)));
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](LPARAM a, LPARAM b) { return keys[a] < keys[b]; });
    QCOMPARE(RowData(list), order);
}

void ListCtrlTest::sortByNameIsByteOrder() {
    const NameTable names = {"b", "B", "ab", "a", "A", "\xc3\xa9", "a"};
    CListCtrl list;
    AddColumns(list);
    FillInOrder(list, {0, 1, 2, 3, 4, 5, 6});
    list.SortItems(NameAscending, reinterpret_cast<LPARAM>(&names));
    QCOMPARE(RowData(list), (std::vector<LPARAM>{4, 1, 3, 6, 2, 0, 5}));
    list.SortItems(NameDescending, reinterpret_cast<LPARAM>(&names));
    QCOMPARE(RowData(list), (std::vector<LPARAM>{5, 0, 2, 3, 6, 1, 4}));
}

void ListCtrlTest::sortWithNonStrictComparisonStillSorts() {
    const KeyTable keys = {2, 0, 2, 1, 0, 2, 1, 1, 0, 2, 2};
    std::vector<LPARAM> order(keys.size());
    for (std::size_t n = 0; n < order.size(); ++n) {
        order[n] = n;
    }
    CListCtrl list;
    AddColumns(list);
    FillInOrder(list, order);
    list.SortItems(AfterIfNotLess, reinterpret_cast<LPARAM>(&keys));
    std::vector<LPARAM> rows = RowData(list);
    QVERIFY(std::is_sorted(rows.begin(), rows.end(),
                           [&](LPARAM a, LPARAM b) { return keys[a] < keys[b]; }));
    std::sort(rows.begin(), rows.end());
    QCOMPARE(rows, order);  // every row once
}

void ListCtrlTest::sortKeepsSelectionAndFocusOnTheirRows() {
    const KeyTable keys = {5, 2, 9, 1, 7, 3};
    CListCtrl list;
    AddColumns(list);
    FillInOrder(list, {0, 1, 2, 3, 4, 5});
    list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list.SetItemState(4, LVIS_SELECTED, LVIS_SELECTED);
    list.SortItems(AfterIfGreater, reinterpret_cast<LPARAM>(&keys));
    const int nFocused = list.GetNextItem(-1, LVNI_FOCUSED);
    QCOMPARE(list.GetItemData(nFocused), LPARAM(1));
    const int nFirstSelected = list.GetNextItem(-1, LVNI_SELECTED);
    const int nSecondSelected = list.GetNextItem(nFirstSelected, LVNI_SELECTED);
    QCOMPARE(list.GetNextItem(nSecondSelected, LVNI_SELECTED), -1);
    QCOMPARE(list.GetItemData(nFirstSelected), LPARAM(1));
    QCOMPARE(list.GetItemData(nSecondSelected), LPARAM(4));
}

void ListCtrlTest::itemRectKinds() {
    CListCtrl list;
    AddColumns(list);
    list.resize(400, 300);
    Fill(list, 5);
    QRect bounds;
    QRect icon;
    QRect label;
    QRect next;
    for (int nRow = 0; nRow < 4; ++nRow) {
        QVERIFY(list.GetItemRect(nRow, bounds, LVIR_BOUNDS));
        QVERIFY(list.GetItemRect(nRow, icon, LVIR_ICON));
        QVERIFY(list.GetItemRect(nRow, label, LVIR_LABEL));
        QVERIFY(list.GetItemRect(nRow + 1, next, LVIR_BOUNDS));
        QCOMPARE(bounds.width(), 120 + 80 + 60);
        QCOMPARE(label.topLeft(), bounds.topLeft());
        QCOMPARE(label.height(), bounds.height());
        QCOMPARE(label.width(), list.GetColumnWidth(0));
        QCOMPARE(icon.topLeft(), bounds.topLeft());
        QCOMPARE(icon.width(), 0);
        QCOMPARE(icon.height(), bounds.height());
        QCOMPARE(next.top(), bounds.bottom() + 1);  // rows follow without gaps
    }
    QVERIFY(list.GetItemRect(0, bounds, LVIR_BOUNDS));
    QCOMPARE(bounds.top(), 0);  // viewport coordinates: the header is not counted
    list.header()->resizeSection(1, 100);
    QVERIFY(list.GetItemRect(0, bounds, LVIR_BOUNDS));
    QCOMPARE(bounds.width(), 120 + 100 + 60);
    QVERIFY(!list.GetItemRect(5, bounds, LVIR_BOUNDS));
    QVERIFY(!list.GetItemRect(-1, bounds, LVIR_LABEL));
}

void ListCtrlTest::hitTest() {
    CListCtrl list;
    AddColumns(list);
    list.resize(400, 300);
    Fill(list, 4);
    unsigned nFlags = 0;
    QRect rect;
    for (int nRow = 0; nRow < 4; ++nRow) {
        QVERIFY(list.GetItemRect(nRow, rect, LVIR_BOUNDS));
        QCOMPARE(list.HitTest(rect.center(), &nFlags), nRow);
        QCOMPARE(nFlags, LVHT_ONITEMLABEL);
        QCOMPARE(list.HitTest(QPoint(rect.right() - 2, rect.center().y()), &nFlags), nRow);
        QCOMPARE(nFlags, LVHT_ONITEMLABEL);
    }
    QCOMPARE(list.HitTest(QPoint(rect.center().x(), rect.bottom() + 3), &nFlags), -1);
    QCOMPARE(nFlags, LVHT_NOWHERE | LVHT_BELOW);
    QCOMPARE(list.HitTest(QPoint(rect.right() + 5, rect.center().y()), &nFlags), -1);
    QCOMPARE(nFlags, LVHT_NOWHERE);
    QCOMPARE(list.HitTest(QPoint(rect.center().x(), rect.bottom() + 3)), -1);
}

void ListCtrlTest::nextItemByState() {
    CListCtrl list;
    AddColumns(list);
    Fill(list, 6);
    QCOMPARE(list.GetNextItem(-1, LVNI_SELECTED), -1);
    QCOMPARE(list.GetNextItem(-1, LVNI_FOCUSED), -1);
    QVERIFY(list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED));
    QVERIFY(list.SetItemState(4, LVIS_SELECTED, LVIS_SELECTED));
    QVERIFY(list.SetItemState(3, LVIS_FOCUSED, LVIS_FOCUSED));
    QCOMPARE(list.GetNextItem(-1, LVNI_SELECTED), 1);
    QCOMPARE(list.GetNextItem(1, LVNI_SELECTED), 4);
    QCOMPARE(list.GetNextItem(4, LVNI_SELECTED), -1);
    QCOMPARE(list.GetNextItem(-1, LVNI_FOCUSED), 3);
    QCOMPARE(list.GetNextItem(3, LVNI_FOCUSED), -1);
    QCOMPARE(list.GetItemState(1, LVIS_SELECTED | LVIS_FOCUSED), LVIS_SELECTED);
    QCOMPARE(list.GetItemState(3, LVIS_SELECTED | LVIS_FOCUSED), LVIS_FOCUSED);
    QCOMPARE(list.GetItemState(4, LVIS_FOCUSED), 0u);  // outside the mask
    QVERIFY(list.SetItemState(1, 0, LVIS_SELECTED));
    QVERIFY(list.SetItemState(3, 0, LVIS_FOCUSED));
    QCOMPARE(list.GetNextItem(-1, LVNI_SELECTED), 4);
    QCOMPARE(list.GetNextItem(-1, LVNI_FOCUSED), -1);
    QVERIFY(!list.SetItemState(6, LVIS_SELECTED, LVIS_SELECTED));
}

void ListCtrlTest::singleSelectionStyle() {
    CListCtrl list;
    QCOMPARE(list.selectionMode(), QAbstractItemView::ExtendedSelection);
    list.ModifyStyle(LVS_TYPEMASK, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS);
    QCOMPARE(list.GetStyle(), LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS);
    QCOMPARE(list.selectionMode(), QAbstractItemView::SingleSelection);
    AddColumns(list);
    Fill(list, 4);
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    QCOMPARE(list.GetNextItem(-1, LVNI_SELECTED), 2);
    QCOMPARE(list.GetNextItem(2, LVNI_SELECTED), -1);
    list.ModifyStyle(LVS_SINGLESEL, 0);
    QCOMPARE(list.selectionMode(), QAbstractItemView::ExtendedSelection);
}

void ListCtrlTest::hundredThousandRowsReadOnlyVisibleRows() {
    // The model is read for the rows on screen only, so a fill and a paint read it as often
    // for 100,000 rows as for 1,000 that already overflow the window, and less often than
    // there are rows even then (sizing columns to their contents would read 1,000 rows).
    constexpr int nFewRows = 1000;
    std::vector<std::uint64_t> calls;
    for (const int nRows : {nFewRows, 100000}) {
        CListCtrl list;
        AddColumns(list);
        list.resize(400, 300);
        Fill(list, nRows);
        list.CommitRows();
        QCOMPARE(list.model()->rowCount(), nRows);
        QVERIFY(!list.grab().isNull());
        calls.push_back(dynamic_cast<const CListModel&>(*list.model()).DataCallCount());
        QCOMPARE(list.GetItemData(0), LPARAM(nRows - 1));
        QCOMPARE(list.GetItemData(nRows - 1), LPARAM(0));
    }
    QVERIFY(calls[0] > 0);
    QVERIFY(calls[0] < std::uint64_t(nFewRows));
    QCOMPARE(calls[1], calls[0]);
}

void ListCtrlTest::keysGoToTheOwnerFirst() {
    CListCtrl list;
    CRecordingOwner owner;
    list.SetOwner(&owner);
    AddColumns(list);
    Fill(list, 5);
    list.SetItemState(0, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
    QTest::keyClick(&list, Qt::Key_Down);  // not taken: the list moves on
    QCOMPARE(list.GetNextItem(-1, LVNI_FOCUSED), 1);
    owner.m_nTakenKey = Qt::Key_Down;
    QTest::keyClick(&list, Qt::Key_Down);  // taken: the list stays
    QCOMPARE(list.GetNextItem(-1, LVNI_FOCUSED), 1);
    QTest::keyClick(&list, Qt::Key_Return);
    QCOMPARE(owner.m_keys, (std::vector<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}));
    QCOMPARE(owner.m_nMenuKeys, 0);
}

void ListCtrlTest::theMenuKeyAndShiftF10AskTheOwnerForTheMenu() {
    CListCtrl list;
    CRecordingOwner owner;
    list.SetOwner(&owner);
    AddColumns(list);
    Fill(list, 3);
    QTest::keyClick(&list, Qt::Key_F10, Qt::ShiftModifier);
    QCOMPARE(owner.m_nMenuKeys, 1);
    QTest::keyClick(&list, Qt::Key_F10);  // F10 alone is no menu key
    QCOMPARE(owner.m_nMenuKeys, 1);
    QContextMenuEvent keyboard(QContextMenuEvent::Keyboard, QPoint(5, 5), QPoint(5, 5));
    QApplication::sendEvent(list.viewport(), &keyboard);
    QCOMPARE(owner.m_nMenuKeys, 2);
    QVERIFY(keyboard.isAccepted());
    // A right click has its own handler: its context menu event asks for nothing more.
    QContextMenuEvent mouse(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
    QApplication::sendEvent(list.viewport(), &mouse);
    QCOMPARE(owner.m_nMenuKeys, 2);
    QVERIFY(mouse.isAccepted());
}

void ListCtrlTest::tipsAndAccessibleTextsComeFromTheOwner() {
    CListCtrl list;
    AddColumns(list);
    Fill(list, 3);
    list.CommitRows();
    const QAbstractItemModel& model = *list.model();
    QVERIFY(!model.index(1, 0).data(Qt::ToolTipRole).isValid());  // no owner: nothing
    CRecordingOwner owner;
    list.SetOwner(&owner);
    QCOMPARE(model.index(1, 2).data(Qt::ToolTipRole).toString(), QStringLiteral("tip 1/2"));
    QVERIFY(!model.index(0, 2).data(Qt::ToolTipRole).isValid());
    QCOMPARE(model.index(2, 0).data(Qt::AccessibleTextRole).toString(),
             QStringLiteral("row 2 spoken"));
    QVERIFY(!model.index(2, 1).data(Qt::AccessibleTextRole).isValid());
    QCOMPARE(model.index(2, 1).data(Qt::DisplayRole).toString(), QStringLiteral("0"));
}

void ListCtrlTest::aDividerDoubleClickFitsTheColumnAsTheOwnerSays() {
    CListCtrl list;
    CRecordingOwner owner;
    list.SetOwner(&owner);
    AddColumns(list);
    list.resize(600, 300);
    Fill(list, 3);
    list.CommitRows();
    QHeaderView* pHeader = list.header();
    emit pHeader->sectionHandleDoubleClicked(1);
    QCOMPARE(list.GetColumnWidth(1), std::max(234, pHeader->sectionSizeHint(1)));
    // Without an answer the texts are measured: "item 2" is wider than nothing.
    pHeader->resizeSection(0, 3);
    emit pHeader->sectionHandleDoubleClicked(0);
    QVERIFY(list.GetColumnWidth(0) >=
            list.fontMetrics().horizontalAdvance(QStringLiteral("item 2")));
}

void ListCtrlTest::ensureVisibleScrollsToTheRow() {
    CListCtrl list;
    AddColumns(list);
    list.resize(400, 200);
    Fill(list, 500);
    QRect rect;
    QVERIFY(list.GetItemRect(400, rect, LVIR_BOUNDS));
    QVERIFY(!rect.intersects(list.viewport()->rect()));
    QVERIFY(list.EnsureVisible(400, false));
    QVERIFY(list.GetItemRect(400, rect, LVIR_BOUNDS));
    QVERIFY(list.viewport()->rect().contains(rect.topLeft()));
    QVERIFY(list.viewport()->rect().contains(QPoint(rect.left(), rect.bottom())));
    QVERIFY(!list.EnsureVisible(500, false));
}

void ListCtrlTest::theSortIndicatorShowsTheColumnAndDirection() {
    CListCtrl list;
    AddColumns(list);
    QVERIFY(!list.header()->isSortIndicatorShown());
    list.SetSortIndicator(1, false);
    QVERIFY(list.header()->isSortIndicatorShown());
    QCOMPARE(list.header()->sortIndicatorSection(), 1);
    QCOMPARE(list.header()->sortIndicatorOrder(), Qt::DescendingOrder);
    list.SetSortIndicator(0, true);
    QCOMPARE(list.header()->sortIndicatorSection(), 0);
    QCOMPARE(list.header()->sortIndicatorOrder(), Qt::AscendingOrder);
    list.SetSortIndicator(-1, true);
    QVERIFY(!list.header()->isSortIndicatorShown());
}

QTEST_MAIN(ListCtrlTest)
#include "listctrl_test.moc"

// The row height comes from the font and its fallback for Japanese, not from the first row's
// text: rows of Latin names and rows of Japanese names are equally high, whichever came
// first, and a Japanese name fits its row.
void ListCtrlTest::rowsAreOneHeightWhateverTheirScript() {
    CListCtrl list;
    AddColumns(list);
    list.resize(400, 300);
    const QStringList latin = {"readme.txt", "src", "build"};
    const QStringList japanese = {QStringLiteral("写真"), QStringLiteral("ドキュメント"),
                                  QStringLiteral("ﾀﾞｳﾝﾛｰﾄﾞ")};
    const auto rowHeight = [&list](const QStringList& names) {
        list.DeleteAllItems();
        for (const QString& strName : names) {
            list.InsertItem(list.GetItemCount(), strName, 0);
        }
        QRect rect;
        list.GetItemRect(0, rect, LVIR_BOUNDS);
        return rect.height();
    };
    const int cyLatin = rowHeight(latin);
    QCOMPARE(rowHeight(japanese), cyLatin);
    QCOMPARE(rowHeight(latin), cyLatin);
    QTextLayout layout(japanese.join(' '), list.font());
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    QVERIFY2(cyLatin >= std::ceil(line.height()),
             qPrintable(QStringLiteral("%1 < %2").arg(cyLatin).arg(line.height())));
}

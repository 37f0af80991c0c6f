// SPDX-License-Identifier: MIT
// The overview's tables below the list, the largest files and the kinds of files: their rows
// and texts, their sorts, what a live update keeps and what they tell their owner.
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QtTest>
#include <optional>
#include <utility>

#include "core/support/keptbuilder.h"
#include "fw/resourcetables.h"
#include "panes/filekindstable.h"
#include "panes/largestfilestable.h"
#include "res/brasktables.h"

// Fills the two tables on their own, without the program's window, and compares what they show and
// report with literal rows. Data goes in through SetFiles, or through SetTotals after KindsOf has
// built a small kept tree, and comes back as strings through Rows or TopLevelNames. What a table
// tells its owner goes into a local list or counter by way of the callbacks given to its
// constructor. A slot whose name ends in _data supplies the cases of the slot named without it.
// Tests that click or ask where a row lies must fill the table and call Show first.
Q_DECLARE_METATYPE(std::vector<CLargeFile>)

namespace {

using CFiles = std::vector<CLargeFile>;
using CNamedSizes = std::vector<std::pair<std::string, std::uint64_t>>;

// One more than a signed 64-bit integer can hold, so a size that passes through one on its way to
// a cell would not come out as this number.
constexpr std::uint64_t k2To63 = std::uint64_t{1} << 63;

// A row as "name|size|share" or "name|size|files"; a kind's extensions follow it, indented.
QStringList Rows(const QTreeWidget& table) {
    // Takes the first three columns as displayed, so one comparison covers the order, number
    // format and share together, as in "a.txt|5|25.0 %".
    const auto text = [](const QTreeWidgetItem& item) {
        return item.text(0) + '|' + item.text(1) + '|' + item.text(2);
    };
    QStringList rows;
    for (int nRow = 0; nRow < table.topLevelItemCount(); ++nRow) {
        const QTreeWidgetItem& row = *table.topLevelItem(nRow);
        rows << text(row);
        // One level of children is enough: extensions have none of their own, and the rows of
        // largest files are flat.
        for (int nChild = 0; nChild < row.childCount(); ++nChild) {
            rows << "  " + text(*row.child(nChild));
        }
    }
    return rows;
}

// QTreeWidget sorts the items themselves, so topLevelItem counts in the order shown and the names
// come back as sorted.
QStringList TopLevelNames(const QTreeWidget& table) {
    QStringList names;
    for (int nRow = 0; nRow < table.topLevelItemCount(); ++nRow) {
        names << table.topLevelItem(nRow)->text(0);
    }
    return names;
}

// The click goes to the header's viewport, which is what receives its mouse events. The middle of
// the section is used because a press near an edge would grab the resize handle instead of
// sorting. Section places are only dependable once the table has been shown.
void ClickHeader(QTreeWidget& table, int nColumn) {
    QHeaderView* pHeader = table.header();
    const QPoint ptMiddle(
        pHeader->sectionViewportPosition(nColumn) + pHeader->sectionSize(nColumn) / 2,
        pHeader->height() / 2);
    QTest::mouseClick(pHeader->viewport(), Qt::LeftButton, {}, ptMiddle);
}

// The kinds of files of a kept tree whose files are named below its top; "sub/" puts one in
// a folder below.
CFileKindTotals KindsOf(const CNamedSizes& files) {
    // Each file gets its own size and a fixed 4096 beside it. With false passed to the totals it
    // is the first number that is added up: a.jpg, b.png and sub/c.JPG give 2,500 + 1,000 + 500 =
    // 4,000 bytes of pictures.
    CKeptBuilder builder;
    // Made even when no name begins with "sub/"; an empty folder adds no row.
    CKeptFolder* pSub = builder.Folder(builder.Root(), "sub");
    for (const auto& [strPath, nBytes] : files) {
        const bool bBelow = strPath.starts_with("sub/");
        // The prefix is four characters long, so "sub/c.JPG" is stored as "c.JPG" in the folder
        // below.
        builder.File(bBelow ? pSub : builder.Root(), bBelow ? strPath.substr(4) : strPath, nBytes,
                     4096);
    }
    return CFileKindTotals(builder.Finish(), false);
}

// Covers several rules at once: .jpg and .JPG count as one extension, README has none, and
// notes.txt has no bytes but still gets a row. By size the kinds are pictures 4,000, videos 2,000,
// others 1,000 and documents 0, and the row numbers used in the tests below rely on that order.
const CNamedSizes kMixedFiles = {{"a.jpg", 2500},    {"b.png", 1000},         {"README", 1000},
                                 {"sub/c.JPG", 500}, {"sub/movie.mkv", 2000}, {"sub/notes.txt", 0}};

// Both numbers count rows as currently sorted, so the same pair can mean another row after a
// header click or an update. A negative nChild gives the kind's own row.
QTreeWidgetItem* Extension(const QTreeWidget& table, int nKindRow, int nChild) {
    QTreeWidgetItem* pKind = table.topLevelItem(nKindRow);
    return nChild < 0 ? pKind : pKind->child(nChild);
}

}  // namespace

// Each test builds its own table, so no rows, sort or selection pass from one to the next. Only
// the resource tables are shared.
class OverviewTablesTest : public QObject {
    Q_OBJECT

private:
    // The program's texts, which the tables' names and titles are compared with.
    CBraskTables m_tables;
    // Must stay declared after m_tables: members are built in order and destroyed in reverse, so
    // the tables exist for as long as they are in force.
    CScopedResourceTables m_tablesInForce{m_tables};
    // A shown table, so that its header and rows have their places.
    template <typename Table>
    static void Show(Table& table) {
        table.resize(600, 400);
        table.show();
        // A failure here returns from Show only. The test is marked as failed, but its caller goes
        // on with the unexposed table.
        QVERIFY(QTest::qWaitForWindowExposed(&table));
    }

private slots:
    void largestFilesRows_data() {
        QTest::addColumn<CFiles>("files");
        QTest::addColumn<quint64>("nFolderBytes");
        QTest::addColumn<bool>("bUnits");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("firstSaid");

        // Handed over neither by size nor by path, so the order must come from the table. Shares
        // are of the folder's bytes: 10 of 20 is 50.0 % and 5 of 20 is 25.0 %.
        const CFiles ties = {{"b.txt", 5}, {"sub/c.bin", 10}, {"a.txt", 5}};
        QTest::newRow("largest first, equal sizes by path")
            << ties << quint64{20} << false
            << QStringList{"sub/c.bin|10|50.0 %", "a.txt|5|25.0 %", "b.txt|5|25.0 %"}
            << "ファイル sub/c.bin、10 バイト、50.0 %";
        // The folder holds 2^63 + 1 bytes, so the shares round to 100.0 % and 0.0 % although
        // neither is exact.
        const CFiles huge = {{"small", 1}, {"sparse", k2To63}};
        QTest::newRow("2^63 bytes exact")
            << huge << quint64{k2To63 + 1} << false
            << QStringList{"sparse|9,223,372,036,854,775,808|100.0 %", "small|1|0.0 %"}
            << "ファイル sparse、9,223,372,036,854,775,808 バイト、100.0 %";
        // 2^63 / 2^40 is 2^23, hence 8,388,608.0 TiB in the cell. The spoken text keeps the exact
        // bytes even when the cells are in units.
        QTest::newRow("2^63 bytes in units")
            << huge << quint64{k2To63 + 1} << true
            << QStringList{"sparse|8,388,608.0 TiB|100.0 %", "small|1 B|0.0 %"}
            << "ファイル sparse、9,223,372,036,854,775,808 バイト、100.0 %";
        // The share would be 0 divided by 0; the row must read 0.0 % instead.
        QTest::newRow("a folder of no bytes")
            << CFiles{{"empty", 0}} << quint64{0} << false << QStringList{"empty|0|0.0 %"}
            << "ファイル empty、0 バイト、0.0 %";
        QTest::newRow("no files") << CFiles{} << quint64{0} << false << QStringList{} << "";
    }
    void largestFilesRows() {
        QFETCH(CFiles, files);
        QFETCH(quint64, nFolderBytes);
        QFETCH(bool, bUnits);
        QFETCH(QStringList, rows);
        QFETCH(QString, firstSaid);
        CLargestFilesTable table;
        table.SetFiles(files, nFolderBytes, bUnits);
        QCOMPARE(Rows(table), rows);
        QCOMPARE(table.accessibleName(), QString("大きいファイルの一覧"));
        // With no rows topLevelItem(0) is null, so the spoken text is checked only where a first
        // row exists.
        if (!rows.isEmpty()) {
            QCOMPARE(table.topLevelItem(0)->data(0, Qt::AccessibleTextRole).toString(), firstSaid);
            // The size cell's tooltip is the same sentence, which gives the exact bytes when the
            // cell is shortened to units.
            QCOMPARE(table.topLevelItem(0)->toolTip(CLargestFilesTable::kSizeColumn), firstSaid);
        }
    }

    // 9 before 10 by number, after it by text.
    void largestFilesHeaderSortsByNumber_data() {
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<QStringList>("names");
        const int kName = CLargestFilesTable::kNameColumn;
        const int kSize = CLargestFilesTable::kSizeColumn;
        // The table starts by size, largest first. A first click on Size therefore turns the order
        // round, whereas a first click on Share starts with the largest and one on Name starts
        // from A.
        QTest::newRow("largest first") << QList<int>{} << QStringList{"hundred", "ten", "nine"};
        QTest::newRow("size: smallest first")
            << QList<int>{kSize} << QStringList{"nine", "ten", "hundred"};
        QTest::newRow("size twice")
            << QList<int>{kSize, kSize} << QStringList{"hundred", "ten", "nine"};
        QTest::newRow("share: largest first") << QList<int>{CLargestFilesTable::kShareColumn}
                                              << QStringList{"hundred", "ten", "nine"};
        QTest::newRow("name") << QList<int>{kName} << QStringList{"hundred", "nine", "ten"};
        QTest::newRow("name twice")
            << QList<int>{kName, kName} << QStringList{"ten", "nine", "hundred"};
    }
    void largestFilesHeaderSortsByNumber() {
        QFETCH(QList<int>, clicks);
        QFETCH(QStringList, names);
        CLargestFilesTable table;
        // 119 is the sum of the three sizes. As text "9" would come after "10" and "100", so a
        // comparison of the cells' strings would put nine in the wrong place.
        table.SetFiles({{"nine", 9}, {"ten", 10}, {"hundred", 100}}, 119, false);
        Show(table);
        for (const int nColumn : clicks) {
            ClickHeader(table, nColumn);
        }
        QCOMPARE(TopLevelNames(table), names);
    }

    void largestFilesUpdateKeepsSortAndSelection() {
        CLargestFilesTable table;
        table.SetFiles({{"a", 30}, {"b", 20}, {"c", 10}}, 100, false);
        Show(table);
        ClickHeader(table, CLargestFilesTable::kNameColumn);
        // By name, row 1 is b, and it stays row 1 after the next update.
        table.setCurrentItem(table.topLevelItem(1));
        QCOMPARE(table.GetCurrentPath(), "b");

        // By size the new order would be b, c, a, d. Getting a, b, c, d shows that the sort chosen
        // by the click outlives the refill.
        table.SetFiles({{"a", 5}, {"b", 50}, {"c", 10}, {"d", 1}}, 100, false);
        QCOMPARE(Rows(table),
                 (QStringList{"a|5|5.0 %", "b|50|50.0 %", "c|10|10.0 %", "d|1|1.0 %"}));
        QCOMPARE(table.GetCurrentPath(), "b");
        // The selection is checked apart from the current row, because a view keeps the two
        // separately and a refill could restore just one.
        QCOMPARE(table.selectedItems(), QList<QTreeWidgetItem*>{table.topLevelItem(1)});
        QCOMPARE(table.header()->sortIndicatorSection(), CLargestFilesTable::kNameColumn);

        // b is gone, so the path becomes empty and nothing is selected; the selection does not
        // move to a neighbour.
        table.SetFiles({{"a", 5}, {"c", 10}}, 100, false);
        QCOMPARE(table.GetCurrentPath(), "");
        QVERIFY(table.selectedItems().isEmpty());
    }

    void largestFilesActivate_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("nRow");
        QTest::newRow("Return") << "Return" << 1;
        QTest::newRow("Enter on the keypad") << "Enter" << 1;
        QTest::newRow("double click") << "double click" << 2;
    }
    void largestFilesActivate() {
        QFETCH(QString, how);
        QFETCH(int, nRow);
        std::vector<std::string> activated;
        CLargestFilesTable table(
            {.m_activate = [&](const std::string& strPath) { activated.push_back(strPath); }});
        // Given largest first, so row 1 is "sub/mid" and row 2 is "low". The first shows that the
        // whole relative path is handed over, not just the file's name.
        table.SetFiles({{"top", 30}, {"sub/mid", 20}, {"low", 10}}, 60, false);
        Show(table);
        QTreeWidgetItem* pRow = table.topLevelItem(nRow);
        // The double click gets no help from setCurrentItem: the row has to be found from the
        // place clicked.
        if (how == "double click") {
            QTest::mouseDClick(table.viewport(), Qt::LeftButton, {},
                               table.visualItemRect(pRow).center());
        } else {
            table.setCurrentItem(pRow);
            QTest::keyClick(&table, how == "Return" ? Qt::Key_Return : Qt::Key_Enter,
                            how == "Return" ? Qt::NoModifier : Qt::KeypadModifier);
        }
        // The whole list is compared, so a key or click that activates twice fails as surely as
        // one that does nothing.
        QCOMPARE(activated, std::vector<std::string>{pRow->text(0).toStdString()});
    }

    void largestFilesMenu_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("right click") << "right click";
        QTest::newRow("Shift+F10") << "Shift+F10";
        QTest::newRow("Menu key") << "Menu key";
    }
    // The row asked about is the third; the current one, the first.
    void largestFilesMenu() {
        QFETCH(QString, how);
        std::vector<std::pair<std::string, QPoint>> menus;
        CLargestFilesTable table(
            {.m_showMenu = [&](const std::string& strPath, const QPoint& ptScreen) {
                menus.emplace_back(strPath, ptScreen);
            }});
        table.SetFiles({{"top", 30}, {"mid", 20}, {"low", 10}}, 60, false);
        Show(table);
        // The current row differs from the row right-clicked, so a menu that went by the current
        // row would report "top" instead of "low".
        table.setCurrentItem(table.topLevelItem(0));
        QTreeWidgetItem* pLow = table.topLevelItem(2);
        const QRect rcLow = table.visualItemRect(pLow);
        // A menu asked for by key opens at the row's bottom left corner; one asked for by mouse
        // opens at the pointer. Row rectangles are in the viewport's coordinates, so the viewport
        // does the mapping to the screen.
        QPoint ptExpected = table.viewport()->mapToGlobal(rcLow.bottomLeft());
        if (how == "right click") {
            ptExpected = table.viewport()->mapToGlobal(rcLow.center());
            QContextMenuEvent event(QContextMenuEvent::Mouse, rcLow.center(), ptExpected);
            QApplication::sendEvent(table.viewport(), &event);
        } else {
            table.setCurrentItem(pLow);
            if (how == "Shift+F10") {
                QTest::keyClick(&table, Qt::Key_F10, Qt::ShiftModifier);
            } else {
                // The event carries empty points, so the expected place can only come from the
                // current row.
                QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(), QPoint());
                QApplication::sendEvent(&table, &event);
            }
        }
        // One request gives one menu, even where a key press and a context-menu event could both
        // lead to it.
        QCOMPARE(menus.size(), 1u);
        QCOMPARE(menus[0].first, "low");
        QCOMPARE(menus[0].second, ptExpected);
        // The right click must also have moved the selection to the row its menu is about.
        QCOMPARE(table.selectedItems(), QList<QTreeWidgetItem*>{pLow});
    }

    void kindsRows_data() {
        QTest::addColumn<bool>("bUnits");
        QTest::addColumn<QStringList>("rows");
        // .jpg is 2,500 + 500 = 3,000 bytes in two files, and each kind is the sum of the
        // extensions below it.
        QTest::newRow("exact") << false
                               << QStringList{
                                      "画像|4,000|3",           "  .jpg|3,000|2", "  .png|1,000|1",
                                      "動画|2,000|1",           "  .mkv|2,000|1", "その他|1,000|1",
                                      "  (拡張子なし)|1,000|1", "文書|0|1",       "  .txt|0|1"};
        // Units begin at 1,024: 4,000 / 1,024 is 3.9 KiB and 2,000 / 1,024 rounds to 2.0 KiB,
        // while 1,000 stays in bytes.
        QTest::newRow("in units")
            << true
            << QStringList{"画像|3.9 KiB|3",           "  .jpg|2.9 KiB|2", "  .png|1,000 B|1",
                           "動画|2.0 KiB|1",           "  .mkv|2.0 KiB|1", "その他|1,000 B|1",
                           "  (拡張子なし)|1,000 B|1", "文書|0 B|1",       "  .txt|0 B|1"};
    }
    void kindsRows() {
        QFETCH(bool, bUnits);
        QFETCH(QStringList, rows);
        CFileKindsTable table;
        table.SetTotals(KindsOf(kMixedFiles), bUnits);
        QCOMPARE(Rows(table), rows);
        QCOMPARE(table.accessibleName(), QString("ファイルの種類の一覧"));
    }

    // Executables of no extension are programs, each kind's rows adding up to it, and the
    // later kinds are named as the first ones are.
    void kindsRowsOfExecutablesAndLaterKinds() {
        CKeptBuilder builder;
        // The executable counts as having no extension, although its name ends in ".11". libc.so.6
        // is filed under .so despite the number after it, and together they make 3,000 + 200 =
        // 3,200 bytes of programs.
        builder.Executable(builder.Root(), "python3.11", 3000, 4096);
        builder.File(builder.Root(), "README", 1000, 4096);
        builder.File(builder.Root(), "libc.so.6", 200, 4096);
        builder.File(builder.Root(), "NotoSansCJK.ttc", 500, 4096);
        builder.File(builder.Root(), "places.sqlite", 100, 4096);
        std::vector<std::pair<std::optional<EFileKind>, std::string>> calls;
        CFileKindsTable table(
            {.m_select = [&](std::optional<EFileKind> eKind, const std::string& strExtension) {
                calls.emplace_back(eKind, strExtension);
            }});
        table.SetTotals(CFileKindTotals(builder.Finish(), false), false);
        QCOMPARE(Rows(table),
                 (QStringList{"プログラム|3,200|2", "  (拡張子なし)|3,000|1", "  .so|200|1",
                              "その他|1,000|1", "  (拡張子なし)|1,000|1", "フォント|500|1",
                              "  .ttc|500|1", "データベース|100|1", "  .sqlite|100|1"}));
        // Two rows read the same here, one under programs and one under the others. Both have an
        // empty extension, so the owner can tell them apart only by the kind passed along.
        table.setCurrentItem(Extension(table, 0, 0));
        QCOMPARE(calls.size(), 1u);
        QCOMPARE(calls[0].first, std::optional<EFileKind>(EFileKind::kBinary));
        QCOMPARE(calls[0].second, std::string());
    }

    // Ten pictures of 1 byte and nine videos of 100.
    void kindsHeaderSortsByNumber_data() {
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<QStringList>("names");
        const int kFiles = CFileKindsTable::kFilesColumn;
        // Videos hold 900 bytes in 9 files and pictures 10 bytes in 10 files, so size and count
        // give opposite orders. Counts compared as text would put "9" above "10" and fail the
        // single click on files.
        QTest::newRow("largest first") << QList<int>{} << QStringList{"動画", "画像"};
        QTest::newRow("files: most first") << QList<int>{kFiles} << QStringList{"画像", "動画"};
        QTest::newRow("files twice") << QList<int>{kFiles, kFiles} << QStringList{"動画", "画像"};
        // The graph follows the bytes, so its first click gives the same order as the start.
        QTest::newRow("graph: longest first")
            << QList<int>{CFileKindsTable::kGraphColumn} << QStringList{"動画", "画像"};
        QTest::newRow("name twice")
            << QList<int>{CFileKindsTable::kNameColumn, CFileKindsTable::kNameColumn}
            << QStringList{"画像", "動画"};
    }
    void kindsHeaderSortsByNumber() {
        QFETCH(QList<int>, clicks);
        QFETCH(QStringList, names);
        CNamedSizes files;
        for (int i = 0; i < 10; ++i) {
            files.emplace_back(QString("p%1.png").arg(i).toStdString(), 1);
        }
        for (int i = 0; i < 9; ++i) {
            files.emplace_back(QString("v%1.mkv").arg(i).toStdString(), 100);
        }
        CFileKindsTable table;
        table.SetTotals(KindsOf(files), false);
        Show(table);
        for (const int nColumn : clicks) {
            ClickHeader(table, nColumn);
        }
        QCOMPARE(TopLevelNames(table), names);
    }

    void kindsSelection_data() {
        QTest::addColumn<int>("nKindRow");  // -1: no row
        QTest::addColumn<int>("nChild");    // -1: the kind's own row
        QTest::addColumn<int>("nKind");     // -1: none
        QTest::addColumn<QString>("extension");
        // A kind's own row reports an empty extension, just as a row of files without one does.
        QTest::newRow("a kind") << 0 << -1 << int(EFileKind::kPicture) << "";
        // The owner gets "png" without the dot that the row shows.
        QTest::newRow("an extension") << 0 << 1 << int(EFileKind::kPicture) << "png";
        QTest::newRow("files without one") << 2 << 0 << int(EFileKind::kOther) << "";
        QTest::newRow("documents") << 3 << 0 << int(EFileKind::kDocument) << "txt";
        QTest::newRow("nothing") << -1 << -1 << -1 << "";
    }
    // Each case starts from another row selected, the videos' extension.
    void kindsSelection() {
        QFETCH(int, nKindRow);
        QFETCH(int, nChild);
        QFETCH(int, nKind);
        QFETCH(QString, extension);
        std::vector<std::pair<std::optional<EFileKind>, std::string>> calls;
        CFileKindsTable table(
            {.m_select = [&](std::optional<EFileKind> eKind, const std::string& strExtension) {
                calls.emplace_back(eKind, strExtension);
            }});
        table.SetTotals(KindsOf(kMixedFiles), false);
        // The start differs from every case, so each one is a real change. Selecting it makes a
        // call of its own, which has to be cleared before counting.
        table.setCurrentItem(Extension(table, 1, 0));
        calls.clear();
        if (nKindRow < 0) {
            // This empties the selection and leaves the current item alone, so the report has to
            // follow the selection.
            table.clearSelection();
        } else {
            table.setCurrentItem(Extension(table, nKindRow, nChild));
        }
        // Choosing a row changes both the current item and the selection, yet the owner is told
        // once.
        QCOMPARE(calls.size(), 1u);
        // An absent kind becomes -1, because the test data carries the kind as a plain int.
        QCOMPARE(calls[0].first ? static_cast<int>(*calls[0].first) : -1, nKind);
        QCOMPARE(calls[0].second, extension.toStdString());
    }

    void kindsUpdateKeepsExpansionSelectionAndSort() {
        int nCalls = 0;
        CFileKindsTable table(
            {.m_select = [&](std::optional<EFileKind>, const std::string&) { ++nCalls; }});
        table.SetTotals(KindsOf(kMixedFiles), false);
        Show(table);
        // Pictures lead with three files and the other kinds have one each. Those ties go by name,
        // not size: the videos' 2,000 bytes come after the others' 1,000.
        ClickHeader(table, CFileKindsTable::kFilesColumn);
        QCOMPARE(TopLevelNames(table), (QStringList{"画像", "その他", "動画", "文書"}));
        table.topLevelItem(1)->setExpanded(true);
        table.setCurrentItem(Extension(table, 0, 1));
        QCOMPARE(table.currentItem()->text(0), ".png");
        nCalls = 0;

        CNamedSizes more = kMixedFiles;
        // .png grows to 1,000 + 4,500 + 4,500 = 10,000 bytes in three files and overtakes .jpg
        // with its two.
        more.insert(more.end(), {{"x.png", 4500}, {"sub/y.png", 4500}, {"song.mp3", 7}});
        table.SetTotals(KindsOf(more), false);
        QCOMPARE(TopLevelNames(table), (QStringList{"画像", "その他", "動画", "文書", "音声"}));
        QCOMPARE(Rows(table)[1], "  .png|10,000|3");
        QVERIFY(table.topLevelItem(1)->isExpanded());
        QVERIFY(!table.topLevelItem(2)->isExpanded());
        // The selected row moved from child 1 to child 0, so the selection must be restored by
        // what the row stands for, not by its position.
        QCOMPARE(table.selectedItems(), QList<QTreeWidgetItem*>{Extension(table, 0, 0)});
        // The same extension is still selected, so the refill must not call the owner, even if
        // rows are replaced on the way.
        QCOMPARE(nCalls, 0);

        CNamedSizes fewer = {{"a.jpg", 2500}, {"README", 1000}};
        table.SetTotals(KindsOf(fewer), false);
        QVERIFY(table.selectedItems().isEmpty());
        // With .png gone the selection really changes, and the owner hears of it exactly once.
        QCOMPARE(nCalls, 1);
        QCOMPARE(table.header()->sortIndicatorSection(), CFileKindsTable::kFilesColumn);
    }

    // Against the largest kind, the pictures' 4,000 bytes.
    void kindsBarsAreProportional() {
        CFileKindsTable table;
        table.SetTotals(KindsOf(kMixedFiles), false);
        const QAbstractItemModel& model = *table.model();
        QList<int> widths;
        for (int nRow = 0; nRow < model.rowCount(); ++nRow) {
            const QModelIndex kind = model.index(nRow, CFileKindsTable::kGraphColumn);
            widths << CFileKindsTable::BarWidth(kind, 400);
            // A tree model hangs children on column 0. Asking for the rows below the graph
            // column's own index would give 0 and skip every extension.
            for (int nChild = 0; nChild < model.rowCount(kind.siblingAtColumn(0)); ++nChild) {
                const QModelIndex extension =
                    model.index(nChild, CFileKindsTable::kGraphColumn, kind.siblingAtColumn(0));
                widths << CFileKindsTable::BarWidth(extension, 400);
            }
        }
        // 4,000 bytes fill the 400 pixels, so each width is the bytes divided by 10. Extensions
        // use the same scale as kinds: .mkv gets 200 although it makes up all of its kind, and the
        // documents' 0 bytes give no bar.
        QCOMPARE(widths, (QList<int>{400, 300, 100, 200, 200, 100, 100, 0, 0}));
    }
};

// Creates the application object that widgets need before any exists, then runs the private slots
// as tests.
QTEST_MAIN(OverviewTablesTest)
#include "overviewtables_test.moc"

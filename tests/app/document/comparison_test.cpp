// SPDX-License-Identifier: MIT
// The window against a result file of its folder: the change column for grown, shrunk, new
// and gone children, sorting by the change, gone rows that nothing can be done with, and
// what ends the comparison (New, going into a folder, Up, Save).
#include <QHeaderView>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

#include "app/support/appharness.h"
#include "app/support/fakedialogs.h"
#include "app/support/testfiles.h"
#include "files/resultfile.h"
#include "fw/contrast.h"
#include "text/formatbytecount.h"

namespace {

const QString s_strMinus = QString(QChar(0x2212));

// Text is smoothed: its cores are near the text colour, its fringes mixed with the fill.
bool IsNearlyBlueOrBlack(const QColor& pixel) {
    return pixel.red() < 70 && pixel.green() < 70;
}

// The pixel of area that stands furthest from fill: a text's core.
QColor MostContrasting(const QImage& image, const QRect& area, const QColor& fill) {
    QColor most = fill;
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (CContrast::Ratio(pixel, fill) > CContrast::Ratio(most, fill)) {
                most = pixel;
            }
        }
    }
    return most;
}

}  // namespace

class ComparisonTest : public QObject, private CAppHarness {
    Q_OBJECT

private:
    void Start(const std::string& strArgument) {
        ShowWindow(QString::fromStdString(strArgument), EFocus::kNone);
    }
    // The folder compared is "data" in the tree, so that Up leads to a small folder.
    QString Path(const QString& strName) const { return m_pTree->filePath("data/" + strName); }
    std::string Folder() const { return m_pTree->filePath("data").toStdString(); }
    std::string ResultFile() const { return m_files.filePath("saved.bsk").toStdString(); }
    QString Change(const QString& strName) const {
        return List().GetItemText(RowOf(strName), CColumnLayout::kChangeColumn);
    }
    QPoint RowCenter(const QString& strName) const {
        QRect rect;
        List().GetItemRect(RowOf(strName), rect, LVIR_LABEL);
        return rect.center();
    }
    // The file saved by the window of the tree as it is now; then the tree changes: "grown"
    // and "shrunk" change size, "gone" and "gone-dir" go, "new" comes.
    void SaveThenChange() {
        Start(Folder());
        m_dialogs.m_saveFiles = {ResultFile()};
        Frame()->RouteCommand(ID_FILE_SAVE);
        QCOMPARE(Document()->GetPathName(), ResultFile());
        QCOMPARE(List().GetColumnCount(), 4);  // nothing to compare with while scanning anew
        theApp.ExitInstance();

        WriteSparseFile(Path("grown"), 1334);
        WriteSparseFile(Path("shrunk/inner"), 4000);
        QVERIFY(QFile::remove(Path("gone")));
        QVERIFY(QDir(Path("gone-dir")).removeRecursively());
        WriteSparseFile(Path("new"), 64);
    }
    // Whether the window compares: the column shows, and gone rows are there.
    bool IsComparing() const {
        return List().GetColumnCount() == 5 && Document()->GetComparison().IsActive() &&
               RowOf("gone") >= 0;
    }
    // What the item menu's Move to trash would do now, as the routing sees it.
    bool TrashEnabled() const {
        CCmdUI state(ID_ITEM_TRASH);
        return Frame()->OnCmdMsg(ID_ITEM_TRASH, &state) && state.m_bEnabled;
    }
    void VerifyEnded() const {
        QCOMPARE(List().GetColumnCount(), 4);
        QVERIFY(!Document()->GetComparison().IsActive());
        QCOMPARE(List().GetItemCount(), Document()->GetEntries().GetCount());
        QCOMPARE(RowOf("gone"), -1);
    }

    QTemporaryDir m_settings;
    QTemporaryDir m_files;
    std::unique_ptr<QTemporaryDir> m_pTree;
    CFakeDialogs m_dialogs;
    QPalette m_palette;  // the palette of the test case before it set its own

private slots:
    void initTestCase() { Isolate(m_settings.path(), m_dialogs); }
    void init() {
        m_palette = QApplication::palette();
        m_pTree = std::make_unique<QTemporaryDir>();
        WriteSparseFile(Path("grown"), 100);
        WriteSparseFile(Path("shrunk/inner"), 5000);
        WriteSparseFile(Path("same"), 7);
        WriteSparseFile(Path("same too"), 9);
        WriteSparseFile(Path("gone"), 300);
        WriteSparseFile(Path("gone-dir/file"), 50);
        m_dialogs.m_messages.clear();
    }
    void cleanup() {
        QApplication::setPalette(m_palette);
        theApp.ExitInstance();
        theApp.GetSettings().remove("View");
    }

    void eachChildShowsItsChangeAndGoneOnesAreGreyAtTheEnd() {
        SaveThenChange();
        Start(ResultFile());
        QVERIFY(IsComparing());
        QCOMPARE(List().model()->headerData(4, Qt::Horizontal).toString(),
                 QStringLiteral("前回比"));
        QCOMPARE(Change("grown"), QStringLiteral("+1,234"));
        QCOMPARE(Change("shrunk"), s_strMinus + "1,000");
        QCOMPARE(Change("same"), QStringLiteral("0"));
        QCOMPARE(Change("new"), QStringLiteral("新規"));
        QCOMPARE(Change("gone"), QStringLiteral("削除"));
        QCOMPARE(Change("gone-dir"), QStringLiteral("削除"));
        // The fresh figures, the title and the entries are those of the disk now.
        QCOMPARE(Document()->GetEntries().GetCount(), 5);
        QCOMPARE(
            Frame()->windowTitle(),
            QString::fromStdString(Folder() + " - " + FormatByteCount(5414)) + " Bytes - BRASK");
        // Gone rows: at the end, in the file's order, with 0 bytes.
        const int nRows = List().GetItemCount();
        QCOMPARE(nRows, 7);
        QCOMPARE(std::max(RowOf("gone"), RowOf("gone-dir")), nRows - 1);
        QCOMPARE(std::min(RowOf("gone"), RowOf("gone-dir")), nRows - 2);
        for (const char* pszGone : {"gone", "gone-dir"}) {
            QCOMPARE(List().GetItemText(RowOf(pszGone), 1), QStringLiteral("0"));
            QCOMPARE(List().GetItemText(RowOf(pszGone), 2), QStringLiteral("0.0 %"));
        }
        // Grey, where the others are black or blue.
        const QImage image = List().viewport()->grab().toImage();
        const auto inkOf = [&](const char* pszName) {
            QRect label;
            List().GetItemRect(RowOf(pszName), label, LVIR_LABEL);
            int nInk = 0;
            for (int y = label.top(); y <= label.bottom(); ++y) {
                for (int x = label.left(); x < label.left() + List().GetColumnWidth(0); ++x) {
                    nInk += IsNearlyBlueOrBlack(image.pixelColor(x, y)) ? 1 : 0;
                }
            }
            return nInk;
        };
        QVERIFY(inkOf("grown") > 0);
        QVERIFY(inkOf("shrunk") > 0);
        QCOMPARE(inkOf("gone"), 0);
        QCOMPARE(inkOf("gone-dir"), 0);
        // The row says what the column means, also by disk usage.
        Frame()->GetAction(ID_VIEW_DISK_USAGE)->trigger();
        QCOMPARE(Change("grown"), QStringLiteral("+1,234"));
        const QModelIndex grown = List().model()->index(RowOf("grown"), 0);
        QVERIFY(grown.data(Qt::ToolTipRole)
                    .toString()
                    .contains(QStringLiteral(
                        "前回比 (見かけのサイズ): +1,234 バイト (保存時 100 バイト)")));
        // A gone row says so in its tip, and read out too: not by its grey alone.
        const QModelIndex gone = List().model()->index(RowOf("gone"), 0);
        const QString strGone =
            QStringLiteral("前回比: 削除 (保存時 300 バイト、いまはありません)");
        QVERIFY(gone.data(Qt::ToolTipRole).toString().contains(strGone));
        QVERIFY(
            gone.data(Qt::AccessibleTextRole).toString().endsWith(QStringLiteral("、") + strGone));
        // The file is only read: it still holds what was saved.
        CScanResult stored;
        QFile file(QString::fromStdString(ResultFile()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(CResultFile::Load(file.readAll().toStdString(), stored),
                 CResultFile::EFailure::kNone);
        QCOMPARE(stored.m_entries.GetCount(), 6);
        QCOMPARE(stored.m_nTotalBytes, ByteCount(100 + 5000 + 7 + 9 + 300 + 50));
    }

    // A gone row is told apart by a colour of its own, which reads at 4.5:1 or more on the
    // fill it is drawn on in light and dark themes, selected or not, measured on the painted
    // pixels of each of its texts; it stays apart from the folders' text colour.
    void goneRowsReadOnEveryPalette_data() {
        QTest::addColumn<QPalette>("palette");
        const auto themed = [](QColor base, QColor text, QColor disabled, QColor highlight) {
            QPalette palette(base.lightness() > 128 ? QColor(239, 239, 239) : QColor(53, 53, 53));
            palette.setColor(QPalette::Base, base);
            palette.setColor(QPalette::Text, text);
            palette.setColor(QPalette::Disabled, QPalette::Text, disabled);
            palette.setColor(QPalette::Highlight, highlight);
            palette.setColor(QPalette::HighlightedText, Qt::white);
            return palette;
        };
        QTest::newRow("default light") << QApplication::style()->standardPalette();
        QTest::newRow("light, pale grey")
            << themed(Qt::white, Qt::black, QColor(190, 190, 190), QColor(48, 140, 198));
        QTest::newRow("dark") << themed(QColor(30, 30, 30), QColor(230, 230, 230),
                                        QColor(110, 110, 110), QColor(42, 130, 218));
        QTest::newRow("dark, dark highlight") << themed(QColor(25, 25, 25), QColor(220, 220, 220),
                                                        QColor(80, 80, 80), QColor(30, 50, 90));
    }
    void goneRowsReadOnEveryPalette() {
        QFETCH(QPalette, palette);
        QApplication::setPalette(palette);
        SaveThenChange();
        ShowWindow(QString::fromStdString(ResultFile()), EFocus::kList);  // selections show
        QVERIFY(IsComparing());
        for (bool bSelected : {false, true}) {
            List().SetItemState(RowOf("gone"), bSelected ? LVIS_SELECTED | LVIS_FOCUSED : 0,
                                LVIS_SELECTED | LVIS_FOCUSED);
            const QImage image = List().viewport()->grab().toImage();
            QRect label;
            List().GetItemRect(RowOf("gone"), label, LVIR_LABEL);
            const QColor fill =
                image.pixelColor(label.left() + List().GetColumnWidth(0) - 3, label.center().y());
            QCOMPARE(fill.rgb(),
                     palette.color(bSelected ? QPalette::Highlight : QPalette::Base).rgb());
            int nLeft = label.left();
            for (int nColumn = 0; nColumn < List().GetColumnCount(); ++nColumn) {
                const QRect cell(nLeft, label.top(), List().GetColumnWidth(nColumn),
                                 label.height());
                nLeft += cell.width();
                if (List().GetItemText(RowOf("gone"), nColumn).isEmpty()) {
                    continue;  // the bar's column
                }
                // Inside the focus rectangle's dots, which are no text.
                const QColor ink = MostContrasting(image, cell.adjusted(1, 1, 0, -1), fill);
                const QString strCase = QStringLiteral("column %1, selected %2: %3 on %4")
                                            .arg(nColumn)
                                            .arg(bSelected)
                                            .arg(ink.name(), fill.name());
                QVERIFY2(CContrast::Ratio(ink, fill) >= 4.5, qPrintable(strCase));
                if (!bSelected) {
                    const QColor text = palette.color(QPalette::Text);
                    QVERIFY2(CContrast::Ratio(ink, text) > 1.5, qPrintable(strCase));
                }
            }
        }
    }

    // Gone as shrunk by its stored bytes, new as grown by its bytes; equal changes keep
    // their order both ways.
    void sortingByTheChangeBothWays() {
        SaveThenChange();
        Start(ResultFile());
        QVERIFY(IsComparing());
        const int nSameBefore = RowOf("same");
        const int nSameTooBefore = RowOf("same too");
        const bool bSameFirst = nSameBefore < nSameTooBefore;
        const QStringList unchanged =
            bSameFirst ? QStringList{"same", "same too"} : QStringList{"same too", "same"};

        View()->OnColumnClick(CColumnLayout::kChangeColumn);
        QCOMPARE(RowNames(), QStringList({"shrunk", "gone", "gone-dir"}) + unchanged +
                                 QStringList({"new", "grown"}));
        View()->OnColumnClick(CColumnLayout::kChangeColumn);
        QCOMPARE(RowNames(), QStringList({"grown", "new"}) + unchanged +
                                 QStringList({"gone-dir", "gone", "shrunk"}));
        // Other columns sort the gone rows too.
        View()->OnColumnClick(0);
        QCOMPARE(RowNames().first(), QStringLiteral("gone"));
    }

    void nothingCanBeDoneWithAGoneRow() {
        SaveThenChange();
        Start(ResultFile());
        QVERIFY(IsComparing());
        m_dialogs.m_nChooseID = ID_ITEM_TRASH;
        View()->OnRButtonDown(RowCenter("gone"));
        QCOMPARE(m_dialogs.m_nMenusShown, 1);
        QCOMPARE(m_dialogs.m_menuItems.size(), std::size_t(6));
        for (const auto& [strText, bEnabled] : m_dialogs.m_menuItems) {
            QVERIFY2(!bEnabled, qPrintable(strText));
        }
        QVERIFY(!TrashEnabled());
        View()->OnCmdMsg(ID_ITEM_TRASH, nullptr);  // as if routed anyway
        // Neither Enter nor Delete does anything on it; no question is asked.
        List().SetItemState(RowOf("gone-dir"), LVIS_FOCUSED | LVIS_SELECTED,
                            LVIS_FOCUSED | LVIS_SELECTED);
        QTest::keyClick(&List(), Qt::Key_Return);
        QTest::keyClick(&List(), Qt::Key_Delete);
        QVERIFY(m_dialogs.m_messages.isEmpty());
        QCOMPARE(Document()->GetFolder(), Folder());
        QVERIFY(IsComparing());

        // A live row's menu is as it always was.
        m_dialogs.m_nChooseID = 0;
        View()->OnRButtonDown(RowCenter("grown"));
        QVERIFY(std::any_of(m_dialogs.m_menuItems.begin(), m_dialogs.m_menuItems.end(),
                            [](const auto& item) { return item.second; }));
        QVERIFY(TrashEnabled());
    }

    void newAFolderChangeUpAndSaveEndTheComparison() {
        SaveThenChange();
        const std::vector<std::pair<const char*, std::function<void()>>> enders = {
            {"New",
             [&] {
                 m_dialogs.m_folders = {Folder()};
                 Frame()->RouteCommand(ID_FILE_NEW);
             }},
            {"into a folder",
             [&] {
                 List().SetItemState(RowOf("shrunk"), LVIS_FOCUSED | LVIS_SELECTED,
                                     LVIS_FOCUSED | LVIS_SELECTED);
                 QTest::keyClick(&List(), Qt::Key_Return);
                 QCOMPARE(Document()->GetFolder(), Folder() + "/shrunk");
             }},
            {"Up", [&] { Frame()->RouteCommand(ID_GO_UP); }},
            {"Save", [&] { Frame()->RouteCommand(ID_FILE_SAVE); }},
        };
        for (const auto& [pszName, end] : enders) {
            Start(ResultFile());
            QVERIFY2(IsComparing(), pszName);
            end();
            List().CommitRows();
            VerifyEnded();
            theApp.ExitInstance();
        }
        // What Save wrote is the folder as it is now, without the gone children.
        CScanResult saved;
        QFile file(QString::fromStdString(ResultFile()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(CResultFile::Load(file.readAll().toStdString(), saved),
                 CResultFile::EFailure::kNone);
        QCOMPARE(saved.m_entries.GetCount(), 5);
        QCOMPARE(saved.m_nTotalBytes, ByteCount(5414));
        // Opened again, nothing has changed since.
        Start(ResultFile());
        QCOMPARE(List().GetColumnCount(), 5);
        for (const char* pszName : {"grown", "shrunk", "same", "same too", "new"}) {
            QCOMPARE(Change(pszName), QStringLiteral("0"));
        }
        QCOMPARE(List().GetItemCount(), 5);
    }

    // The file holds the comparison's reference: a result of another folder never replaces
    // it. Save there asks for a name as Save As does; cancelled, the file is as it was.
    void saveInAnotherFolderAsksForANameAndLeavesTheFileAlone() {
        SaveThenChange();
        const QByteArray saved = [&] {
            QFile file(QString::fromStdString(ResultFile()));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        QVERIFY(!saved.isEmpty());
        const std::vector<std::pair<const char*, std::function<void()>>> moves = {
            {"into a folder",
             [&] {
                 List().SetItemState(RowOf("shrunk"), LVIS_FOCUSED | LVIS_SELECTED,
                                     LVIS_FOCUSED | LVIS_SELECTED);
                 QTest::keyClick(&List(), Qt::Key_Return);
             }},
            {"Up", [&] { Frame()->RouteCommand(ID_GO_UP); }},
        };
        for (const auto& [pszName, move] : moves) {
            Start(ResultFile());
            move();
            QVERIFY2(Document()->GetFolder() != Folder(), pszName);
            m_dialogs.m_proposedNames.clear();
            m_dialogs.m_saveFiles = {std::nullopt};
            Frame()->RouteCommand(ID_FILE_SAVE);
            QCOMPARE(m_dialogs.m_proposedNames.size(), std::size_t(1));
            QFile file(QString::fromStdString(ResultFile()));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(file.readAll() == saved, pszName);
            QCOMPARE(Document()->GetPathName(), ResultFile());
            theApp.ExitInstance();
        }
        // Back in the file's own folder, Save writes over it without a question.
        Start(ResultFile());
        m_dialogs.m_proposedNames.clear();
        Frame()->RouteCommand(ID_FILE_SAVE);
        QVERIFY(m_dialogs.m_proposedNames.empty());
    }

    // F5 and a refresh by the disk's changes keep the column and the direction shown.
    void theSortByTheChangeSurvivesARefresh() {
        SaveThenChange();
        Start(ResultFile());
        View()->OnColumnClick(CColumnLayout::kChangeColumn);
        View()->OnColumnClick(CColumnLayout::kChangeColumn);  // the largest growth first
        const QStringList order = RowNames();
        QCOMPARE(order.first(), QStringLiteral("grown"));
        const QHeaderView& header = *List().header();
        const auto verifyOrderAndArrow = [&](const QStringList& expected) {
            List().CommitRows();
            QCOMPARE(RowNames(), expected);
            QVERIFY(header.isSortIndicatorShown());
            QCOMPARE(header.sortIndicatorSection(), CColumnLayout::kChangeColumn);
            QCOMPARE(header.sortIndicatorOrder(), Qt::DescendingOrder);
        };
        Frame()->RouteCommand(ID_VIEW_REFRESH);
        verifyOrderAndArrow(order);
        // "same" grows past "new" (64 bytes) but not past "grown": it moves up by one.
        WriteSparseFile(Path("same"), 7 + 100);
        QTRY_VERIFY_WITH_TIMEOUT(Change("same") == QStringLiteral("+100"), 10000);
        QStringList expected = order;
        expected.move(expected.indexOf("same"), 1);
        verifyOrderAndArrow(expected);
    }

    // While the change column shows, the status bar names the file and when it was saved.
    void theStatusBarNamesTheResultFileCompared() {
        SaveThenChange();
        const QDateTime saved = QFileInfo(QString::fromStdString(ResultFile())).lastModified();
        Start(ResultFile());
        const int nPane = 1;
        const QLabel* pPane = Frame()->GetStatusBar().findChildren<QLabel*>().at(nPane);
        QCOMPARE(Frame()->GetStatusBar().GetPaneText(nPane),
                 QStringLiteral("前回比: saved.bsk (%1 保存)")
                     .arg(saved.toString(QStringLiteral("yyyy-MM-dd HH:mm"))));
        QCOMPARE(pPane->toolTip(), QString::fromStdString(ResultFile()));
        QVERIFY(pPane->isVisibleTo(Frame()));
        Frame()->RouteCommand(ID_FILE_SAVE);  // the comparison ends
        QCOMPARE(Frame()->GetStatusBar().GetPaneText(nPane), QString());
        QVERIFY(!pPane->isVisibleTo(Frame()));
    }
};

QTEST_MAIN(ComparisonTest)
#include "comparison_test.moc"

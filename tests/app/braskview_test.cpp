// SPDX-License-Identifier: MIT
// The usage list: rows painted with their colours and bars, sorting, and the item actions.
#include <QHeaderView>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "appharness.h"
#include "fakedialogs.h"

namespace {

const QColor kYellow(255, 255, 0);
// Distinct edge colours, so that an edge is seen even where it is one pixel wide.
const QColor kLight(0x12, 0x34, 0x56);
const QColor kDark(0x65, 0x43, 0x21);

void WriteFile(const QString& strPath, qint64 nBytes) {
    QDir().mkpath(QFileInfo(strPath).absolutePath());
    QFile file(strPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.resize(nBytes);
}

template <typename Match>
int CountPixelsWhere(const QImage& image, const QRect& area, Match match) {
    int nCount = 0;
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            nCount += match(image.pixelColor(x, y)) ? 1 : 0;
        }
    }
    return nCount;
}

int CountPixels(const QImage& image, const QRect& area, const QColor& color) {
    return CountPixelsWhere(image, area,
                            [&](const QColor& pixel) { return pixel.rgb() == color.rgb(); });
}

// Text is smoothed: its cores are near the text colour, its fringes mixed with the fill.
bool IsNearlyBlue(const QColor& pixel) {
    return pixel.blue() > 200 && pixel.red() < 70 && pixel.green() < 70;
}

bool IsNearlyBlack(const QColor& pixel) {
    return pixel.blue() < 70 && pixel.red() < 70 && pixel.green() < 70;
}

}  // namespace

class BraskViewTest : public QObject, private CAppHarness {
    Q_OBJECT

private:
    // Shows folder sizes (name -> bytes; a name ending in "/" is a folder) in the window.
    void Show(const std::vector<std::pair<QString, qint64>>& children) {
        m_pTree = std::make_unique<QTemporaryDir>();
        for (const auto& [strName, nBytes] : children) {
            if (strName.endsWith('/')) {
                WriteFile(m_pTree->filePath(strName + "inner"), nBytes);
            } else {
                WriteFile(m_pTree->filePath(strName), nBytes);
            }
        }
        theApp.SetArguments({m_pTree->path().toStdString()});
        QVERIFY(theApp.InitInstance());
        Frame()->resize(1000, 400);
        QApplication::setActiveWindow(Frame());
        QVERIFY(QTest::qWaitForWindowActive(Frame()));
        List().setFocus();
        List().CommitRows();
    }
    int RowOf(const QString& strName) const {
        for (int nRow = 0; nRow < List().GetItemCount(); ++nRow) {
            if (List().GetItemText(nRow, 0) == strName) {
                return nRow;
            }
        }
        return -1;
    }
    QStringList RowNames() const {
        QStringList names;
        for (int nRow = 0; nRow < List().GetItemCount(); ++nRow) {
            names << List().GetItemText(nRow, 0);
        }
        return names;
    }
    QRect RowRect(int nRow, int nCode = LVIR_BOUNDS) const {
        QRect rect;
        List().GetItemRect(nRow, rect, nCode);
        return rect;
    }
    int GraphLeft(int nRow) const {
        return RowRect(nRow, LVIR_LABEL).left() + List().GetColumnWidth(0) +
               List().GetColumnWidth(1) + List().GetColumnWidth(2);
    }
    // The bar's width on row nRow: from the column's left to its dark right edge.
    int BarWidth(const QImage& image, int nRow) const {
        const int y = RowRect(nRow).center().y();
        const int nLeft = GraphLeft(nRow);
        for (int x = nLeft + List().GetColumnWidth(3) - 1; x >= nLeft; --x) {
            if (image.pixelColor(x, y).rgb() == kDark.rgb()) {
                return x - nLeft + 1;
            }
        }
        return 0;
    }
    QImage Paint() const { return List().viewport()->grab().toImage(); }

    std::unique_ptr<QTemporaryDir> m_pTree;
    QTemporaryDir m_settings;
    CFakeDialogs m_dialogs;

private slots:
    void initTestCase() {
        Isolate(m_settings.path(), m_dialogs);
        QPalette palette = QApplication::palette();
        palette.setColor(QPalette::Light, kLight);
        palette.setColor(QPalette::Shadow, kDark);
        QApplication::setPalette(palette);
    }
    void init() { m_dialogs = CFakeDialogs(); }
    void cleanup() { theApp.ExitInstance(); }

    void barsScaleToTheLargestShare_data() {
        QTest::addColumn<QList<qint64>>("sizes");
        QTest::addColumn<QList<int>>("widths");
        QTest::newRow("three equal") << QList<qint64>{100, 100, 100} << QList<int>{399, 399, 399};
        QTest::newRow("largest 500") << QList<qint64>{50, 50} << QList<int>{400, 400};
        QTest::newRow("a quarter") << QList<qint64>{300, 100} << QList<int>{400, 133};
        QTest::newRow("all empty") << QList<qint64>{0, 0} << QList<int>{0, 0};
    }
    void barsScaleToTheLargestShare() {
        QFETCH(QList<qint64>, sizes);
        QFETCH(QList<int>, widths);
        std::vector<std::pair<QString, qint64>> children;
        for (int i = 0; i < sizes.size(); ++i) {
            children.emplace_back(QStringLiteral("f%1").arg(i), sizes[i]);
        }
        Show(children);
        const QImage image = Paint();
        for (int i = 0; i < sizes.size(); ++i) {
            const int nRow = RowOf(QStringLiteral("f%1").arg(i));
            QCOMPARE(BarWidth(image, nRow), widths[i]);
            const QRect bar(GraphLeft(nRow) + 1, RowRect(nRow).top() + 1,
                            std::max(widths[i] - 2, 0), RowRect(nRow).height() - 2);
            QCOMPARE(CountPixels(image, bar, kYellow), bar.width() * bar.height());
        }
    }

    void aZeroShareStillShowsTheEdge() {
        Show({{"big", 1000}, {"empty", 0}});
        const QImage image = Paint();
        const int nRow = RowOf("empty");
        const int y = RowRect(nRow).center().y();
        QCOMPARE(image.pixelColor(GraphLeft(nRow), y).rgb(), kLight.rgb());
        QCOMPARE(CountPixels(image, RowRect(nRow), kYellow), 0);
    }

    void foldersAreBlackAndFilesBlueAlsoWhenHighlighted() {
        Show({{"folder/", 10}, {"file", 10}});
        for (bool bSelected : {false, true}) {
            List().SetItemState(RowOf("file"), bSelected ? LVIS_SELECTED | LVIS_FOCUSED : 0,
                                LVIS_SELECTED | LVIS_FOCUSED);
            const QImage image = Paint();
            const QRect file = RowRect(RowOf("file"), LVIR_LABEL);
            const QRect folder = RowRect(RowOf("folder"), LVIR_LABEL);
            QVERIFY(CountPixelsWhere(image, file, IsNearlyBlue) > 0);
            QCOMPARE(CountPixelsWhere(image, file, IsNearlyBlack), 0);
            QVERIFY(CountPixelsWhere(image, folder, IsNearlyBlack) > 0);
            QCOMPARE(CountPixelsWhere(image, folder, IsNearlyBlue), 0);
            // The highlight fill reaches the window's right edge.
            // (The last pixel column holds the focus rectangle's edge.)
            const QColor edge = image.pixelColor(image.width() - 2, file.center().y());
            QCOMPARE(edge.rgb() == QApplication::palette().color(QPalette::Highlight).rgb(),
                     bSelected);
        }
    }

    void headerClicksSortAndAnUpdateResetsTheOrder() {
        // Listing order is the file system's; equal sizes must keep the order they had.
        Show({{"b", 20}, {"a", 10}, {"C", 20}, {"d", 5}});
        const QStringList scanOrder = RowNames();
        View()->OnColumnClick(1);
        QStringList bytesAscending = RowNames();
        QCOMPARE(bytesAscending.mid(0, 2), (QStringList{"d", "a"}));
        const QStringList equalBefore = {
            scanOrder.indexOf("b") < scanOrder.indexOf("C") ? "b" : "C",
            scanOrder.indexOf("b") < scanOrder.indexOf("C") ? "C" : "b"};
        QCOMPARE(bytesAscending.mid(2, 2), equalBefore);
        View()->OnColumnClick(1);
        QCOMPARE(RowNames().mid(0, 2), equalBefore);  // largest first, still in the same order
        QCOMPARE(RowNames().mid(2, 2), (QStringList{"a", "d"}));
        View()->OnColumnClick(2);  // another bytes column: ascending again
        QCOMPARE(RowNames().mid(0, 2), (QStringList{"d", "a"}));
        View()->OnColumnClick(0);
        QCOMPARE(RowNames(), (QStringList{"C", "a", "b", "d"}));  // byte order: upper case first
        View()->OnColumnClick(0);
        QCOMPARE(RowNames(), (QStringList{"d", "b", "a", "C"}));

        Document()->UpdateAllViews(nullptr);
        QStringList reversedScan = scanOrder;
        QCOMPARE(RowNames(), reversedScan);
        QVERIFY(CBraskView::s_bSortAscending);
        QCOMPARE(CBraskView::s_nSortKind, -1);
        View()->OnColumnClick(0);
        QCOMPARE(RowNames(), (QStringList{"C", "a", "b", "d"}));  // ascending after the update
    }

    void theItemMenuFollowsTheRowAndActsOnTheLastClick() {
        Show({{"folder/", 10}, {"file", 20}});
        const QPoint folder = RowRect(RowOf("folder")).center();
        const QPoint file = RowRect(RowOf("file")).center();

        View()->OnRButtonDown(folder);
        const std::vector<std::pair<QString, bool>> folderItems = {{"開く(&O)", true},
                                                                   {"編集", false},
                                                                   {"エクスプローラ(&X)", true},
                                                                   {"印刷(&P)", false},
                                                                   {"プロパティ(&R)", true}};
        QCOMPARE(m_dialogs.m_menuItems, folderItems);
        View()->OnRButtonDown(file);
        const std::vector<std::pair<QString, bool>> fileItems = {{"開く(&O)", true},
                                                                 {"編集", true},
                                                                 {"エクスプローラ(&X)", false},
                                                                 {"印刷(&P)", true},
                                                                 {"プロパティ(&R)", true}};
        QCOMPARE(m_dialogs.m_menuItems, fileItems);
        QCOMPARE(m_dialogs.m_nMenusShown, 2);
        View()->OnRButtonDown(QPoint(5, RowRect(List().GetItemCount() - 1).bottom() + 40));
        QCOMPARE(m_dialogs.m_nMenusShown, 2);  // below the last row: no menu

        // Left click on the file, then choose Open on the folder's menu: the folder opens.
        View()->OnLButtonDown(file);
        QCOMPARE(View()->GetEntryClicked().m_strName, m_pTree->filePath("file").toStdString());
        m_dialogs.m_nChooseID = ID_ITEM_OPEN;
        View()->OnRButtonDown(folder);
        QCOMPARE(Document()->m_strFolder, m_pTree->filePath("folder").toStdString());
        QCOMPARE(RowNames(), QStringList{"inner"});
    }

    void doubleClickEntersAFolderAndUpComesBack() {
        Show({{"folder/", 10}, {"file", 20}});
        const QStringList before = RowNames();
        QTest::mouseDClick(List().viewport(), Qt::LeftButton, {},
                           RowRect(RowOf("folder")).center());
        QCOMPARE(Document()->m_strFolder, m_pTree->filePath("folder").toStdString());
        QVERIFY(Frame()->GetAction(ID_GO_UP)->isEnabled());
        Frame()->RouteCommand(ID_GO_UP);
        QCOMPARE(RowNames(), before);
    }

    void aVerbOnAFileThatIsGoneShowsTheSystemsError() {
        Show({{"file", 20}});
        View()->OnLButtonDown(RowRect(RowOf("file")).center());
        QVERIFY(QFile::remove(m_pTree->filePath("file")));
        m_dialogs.m_nChooseID = 0;
        for (UINT nID : {ID_ITEM_OPEN, ID_ITEM_EDIT, ID_ITEM_PRINT}) {
            Frame()->RouteCommand(nID);
        }
        const QString strExpected =
            QString::fromUtf8("エラーです\r\n00000002\r\nNo such file or directory");
        QCOMPARE(m_dialogs.m_messages, (QStringList{strExpected, strExpected, strExpected}));
    }

    void printingWritesEveryRowWithItsBarToAPdf() {
        std::vector<std::pair<QString, qint64>> children;
        for (int i = 0; i < 150; ++i) {  // more rows than one page holds
            children.emplace_back(QStringLiteral("file%1").arg(i, 3, 10, QLatin1Char('0')),
                                  1000 + i);
        }
        Show(children);
        QTemporaryDir output;
        m_dialogs.m_strPrintFile = output.filePath("list.pdf");
        QTest::keyClick(Frame(), Qt::Key_P, Qt::ControlModifier);
        QVERIFY(m_dialogs.m_messages.isEmpty());
        QFile pdf(m_dialogs.m_strPrintFile);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.read(5) == "%PDF-");

        QProcess render;
        render.start("pdftoppm",
                     {"-png", "-r", "40", m_dialogs.m_strPrintFile, output.filePath("page")});
        QVERIFY(render.waitForFinished(60000));
        QCOMPARE(render.exitCode(), 0);
        const QStringList pages = QDir(output.path()).entryList({"page*.png"});
        QVERIFY(pages.size() >= 2);
        const QImage first(output.filePath(pages.first()));
        QVERIFY(CountPixels(first, first.rect(), kYellow) > 0);
        QVERIFY(CountPixelsWhere(first, first.rect(), IsNearlyBlue) > 0);
    }
};

QTEST_MAIN(BraskViewTest)
#include "braskview_test.moc"

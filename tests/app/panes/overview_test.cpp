// SPDX-License-Identifier: MIT
// The overview below the list: its treemap picks and opens the list's rows, follows the disk,
// the measure and navigation, and reads in a dark window; its largest files lead to their
// rows; its kinds light their tiles; each part can be hidden and stays so.
#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

#include "app/support/appharness.h"
#include "app/support/fakedialogs.h"
#include "app/support/testfiles.h"
#include "overview/treemappainter.h"
#include "panes/filekindstable.h"
#include "panes/largestfilestable.h"
#include "panes/overviewpane.h"
#include "panes/treemapwidget.h"

namespace {

constexpr int kWithinMs = 5000;

// WCAG's relative luminance and contrast ratio.
double Luminance(QRgb rgb) {
    const auto linear = [](int nChannel) {
        const double d = nChannel / 255.0;
        return d <= 0.03928 ? d / 12.92 : std::pow((d + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(rgb)) + 0.7152 * linear(qGreen(rgb)) + 0.0722 * linear(qBlue(rgb));
}

double Contrast(QRgb a, QRgb b) {
    const double dA = Luminance(a);
    const double dB = Luminance(b);
    return (std::max(dA, dB) + 0.05) / (std::min(dA, dB) + 0.05);
}

bool IsGrey(QRgb rgb) {
    return std::abs(qRed(rgb) - qGreen(rgb)) <= 1 && std::abs(qGreen(rgb) - qBlue(rgb)) <= 1;
}

}  // namespace

class OverviewTest : public QObject, private CAppHarness {
    Q_OBJECT

private:
    static COverviewPane& Pane() { return *Frame()->GetOverview(); }
    static CTreemapWidget& Treemap() { return Pane().GetTreemap(); }
    // Waits for the overview of what the window shows now.
    static void WaitForOverview() {
        QTRY_VERIFY_WITH_TIMEOUT(Pane().GetOverview() != nullptr && !Pane().IsBuilding() &&
                                     Pane().GetOverview()->GetFolder() == Document()->GetFolder(),
                                 kWithinMs);
    }
    // The tile among the shown folder's children drawn for strPath, or -1.
    static int TopTile(const QString& strPath) {
        const COverview& overview = *Pane().GetOverview();
        for (std::size_t i = 0; i < overview.GetTiles().size(); ++i) {
            if (overview.GetTiles()[i].m_nDepth == 0 &&
                overview.PathOf(static_cast<int>(i)) == strPath.toStdString()) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    // The largest of the shown folder's children by the treemap.
    static QString LargestTopTile() {
        const COverview& overview = *Pane().GetOverview();
        int nLargest = -1;
        for (std::size_t i = 0; i < overview.GetTiles().size(); ++i) {
            const CTreemapTile& tile = overview.GetTiles()[i];
            if (tile.m_nDepth == 0 &&
                (nLargest < 0 || tile.m_nBytes > overview.GetTiles()[nLargest].m_nBytes)) {
                nLargest = static_cast<int>(i);
            }
        }
        return nLargest < 0 ? QString() : QString::fromStdString(overview.PathOf(nLargest));
    }
    // Selects the row of the kinds table that reads strName, a kind or an extension.
    static void ChooseKindRow(const QString& strName) {
        CFileKindsTable& table = Pane().GetFileKinds();
        const QList<QTreeWidgetItem*> rows = table.findItems(
            strName, Qt::MatchExactly | Qt::MatchRecursive, CFileKindsTable::kNameColumn);
        QCOMPARE(rows.size(), 1);
        table.setCurrentItem(rows[0]);
    }
    static QPoint CentreOf(int nTile) { return Treemap().TileRect(nTile).center().toPoint(); }

    QTemporaryDir m_settings;
    std::unique_ptr<QTemporaryDir> m_pTree;
    QString m_strRoot;
    CFakeDialogs m_dialogs;

private slots:
    void initTestCase() { Isolate(m_settings.path(), m_dialogs); }
    void init() {
        m_pTree = std::make_unique<QTemporaryDir>();
        m_strRoot = m_pTree->path();
        WriteFile(m_strRoot + "/big/inner/movie.mkv", 300000);
        WriteFile(m_strRoot + "/big/notes.txt", 20000);
        WriteFile(m_strRoot + "/mid.bin", 100000);
        WriteFile(m_strRoot + "/small/photo.jpg", 5000);
    }
    void cleanup() {
        theApp.ExitInstance();
        QApplication::setPalette(QApplication::style()->standardPalette());
    }

    // A click on the largest tile selects its row; selecting a row outlines its tile, which
    // then reads like the row; a double-click on a folder's tile goes into it.
    void theTreemapPicksAndOpensTheListsRows() {
        ShowWindow(m_strRoot, EFocus::kList, QSize(1000, 700));
        WaitForOverview();
        QCOMPARE(LargestTopTile(), m_strRoot + "/big");
        QTest::mouseClick(&Treemap(), Qt::LeftButton, {}, CentreOf(TopTile(m_strRoot + "/big")));
        QCOMPARE(QString::fromStdString(View()->GetSelectedPath()), m_strRoot + "/big");

        View()->FocusRowOf((m_strRoot + "/mid.bin").toStdString());
        QCOMPARE(Treemap().accessibleDescription(),
                 View()->GetItemAccessibleText(List().GetNextItem(-1, LVNI_SELECTED), 0));

        QTest::mouseDClick(&Treemap(), Qt::LeftButton, {}, CentreOf(TopTile(m_strRoot + "/big")));
        QCOMPARE(QString::fromStdString(Document()->GetFolder()), m_strRoot + "/big");
        WaitForOverview();
        QCOMPARE(LargestTopTile(), m_strRoot + "/big/inner");
        // A file's tile is not opened with its application: the list stays where it is.
        QTest::mouseDClick(&Treemap(), Qt::LeftButton, {},
                           CentreOf(TopTile(m_strRoot + "/big/notes.txt")));
        QCOMPARE(QString::fromStdString(Document()->GetFolder()), m_strRoot + "/big");
    }

    // A file grown outside the program becomes the largest tile without a key; Up and the
    // measure are followed too.
    void theTreemapFollowsTheDiskTheMeasureAndUp() {
        ShowWindow(m_strRoot + "/small");
        WaitForOverview();
        WriteSparseFile(m_strRoot + "/mid.bin", 0);
        View()->OnCmdMsg(ID_GO_UP, nullptr);
        WaitForOverview();
        QElapsedTimer took;
        took.start();
        WriteSparseFile(m_strRoot + "/mid.bin", qint64(1) << 30);
        QTRY_COMPARE_WITH_TIMEOUT(LargestTopTile(), m_strRoot + "/mid.bin", kWithinMs);
        qInfo("the grown file's tile was the largest after %lld ms", took.elapsed());
        // On the disk the hole takes nothing: the folders are larger there.
        View()->SetMeasure(EMeasure::kDiskUsage);
        QTRY_VERIFY_WITH_TIMEOUT(
            Pane().GetOverview()->GetMeasure() == EMeasure::kDiskUsage && !Pane().IsBuilding(),
            kWithinMs);
        QCOMPARE(LargestTopTile(), m_strRoot + "/big");
        View()->SetMeasure(EMeasure::kApparent);
    }

    // In a dark window the dark palette is used: each tile's frame stands out from the tile
    // next to it by 3:1 at least.
    void inADarkWindowTileEdgesStandOut() {
        QPalette dark = QApplication::palette();
        dark.setColor(QPalette::Window, QColor(0x24, 0x24, 0x24));  // Adwaita dark
        dark.setColor(QPalette::WindowText, Qt::white);
        dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
        dark.setColor(QPalette::Text, Qt::white);
        QApplication::setPalette(dark);
        ShowWindow(m_strRoot, EFocus::kList, QSize(1000, 700));
        WaitForOverview();
        const COverview& overview = *Pane().GetOverview();
        const QImage& picture = overview.GetPicture();
        const int nBig = TopTile(m_strRoot + "/big");
        QVERIFY(nBig >= 0);
        const CTreemapRect& rect = overview.GetTiles()[static_cast<std::size_t>(nBig)].m_rect;
        const int y = static_cast<int>(rect.m_dTop + rect.m_dHeight / 2);
        const QRgb frame = picture.pixel(static_cast<int>(rect.m_dLeft), y);
        const QRgb inside = picture.pixel(static_cast<int>(rect.m_dLeft) + 3, y);
        QVERIFY2(Contrast(frame, inside) >= 3.0,
                 qPrintable(QString::number(Contrast(frame, inside))));
    }

    // Enter on a largest file shows its folder in the list with its row selected.
    void aLargestFileLeadsToItsRow() {
        ShowWindow(m_strRoot, EFocus::kList, QSize(1000, 700));
        WaitForOverview();
        const std::vector<CLargeFile>& files = Pane().GetOverview()->GetLargestFiles();
        QCOMPARE(files.size(), std::size_t{4});
        QCOMPARE(QString::fromStdString(files[0].m_strPath), QStringLiteral("big/inner/movie.mkv"));
        CLargestFilesTable& table = Pane().GetLargestFiles();
        const QList<QTreeWidgetItem*> rows =
            table.findItems(QString::fromStdString(files[0].m_strPath), Qt::MatchExactly,
                            CLargestFilesTable::kNameColumn);
        QCOMPARE(rows.size(), 1);
        table.setCurrentItem(rows[0]);
        QTest::keyClick(&table, Qt::Key_Return);
        QCOMPARE(QString::fromStdString(Document()->GetFolder()), m_strRoot + "/big/inner");
        QCOMPARE(QString::fromStdString(View()->GetSelectedPath()),
                 m_strRoot + "/big/inner/movie.mkv");
    }

    // A kind chosen lights its files' tiles; the others turn grey.
    void aKindChosenLightsItsTiles() {
        ShowWindow(m_strRoot, EFocus::kList, QSize(1000, 700));
        WaitForOverview();
        const int nMid = TopTile(m_strRoot + "/mid.bin");
        const QPoint ptMid = CentreOf(nMid);
        const QPoint ptPicture = (QPointF(ptMid) * Treemap().devicePixelRatioF()).toPoint();
        QVERIFY(!IsGone(ptPicture));
        ChooseKindRow(QStringLiteral("動画"));
        QTRY_VERIFY_WITH_TIMEOUT(
            !Pane().IsBuilding() && IsGrey(Pane().GetOverview()->GetPicture().pixel(ptPicture)),
            kWithinMs);
        ChooseKindRow(QStringLiteral(".bin"));
        QTRY_VERIFY_WITH_TIMEOUT(
            !Pane().IsBuilding() && !IsGrey(Pane().GetOverview()->GetPicture().pixel(ptPicture)),
            kWithinMs);
    }

    // Each part hides from the View menu and stays hidden in the next window; with none left
    // the pane goes.
    void thePartsHideAndStayHidden() {
        ShowWindow(m_strRoot);
        const UINT commands[] = {ID_VIEW_TREEMAP, ID_VIEW_LARGEST_FILES, ID_VIEW_FILE_KINDS};
        for (const UINT nID : commands) {
            Frame()->RouteCommand(nID);
        }
        QVERIFY(!Pane().IsPartShown(COverviewPane::EPart::kLargestFiles));
        QVERIFY(Pane().GetWnd()->isHidden());
        theApp.ExitInstance();
        ShowWindow(m_strRoot);
        QVERIFY(!Pane().IsPartShown(COverviewPane::EPart::kTreemap));
        QVERIFY(Pane().GetWnd()->isHidden());
        Frame()->RouteCommand(ID_VIEW_TREEMAP);
        QVERIFY(Pane().IsPartShown(COverviewPane::EPart::kTreemap));
        QVERIFY(!Pane().GetWnd()->isHidden());
        for (const UINT nID : {ID_VIEW_LARGEST_FILES, ID_VIEW_FILE_KINDS}) {
            Frame()->RouteCommand(nID);
        }
    }

private:
    // Whether the picture has nothing at ptPicture.
    static bool IsGone(const QPoint& ptPicture) {
        return !Pane().GetOverview()->GetPicture().rect().contains(ptPicture);
    }
};

QTEST_MAIN(OverviewTest)
#include "overview_test.moc"

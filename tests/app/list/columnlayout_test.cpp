// SPDX-License-Identifier: MIT
// The list's columns in the window's first size, as ctest runs it: on a screen of 1920 x 1080
// pixels at scale factor 1 and 2, which halves the room in the window's units, and with the
// default font or a large one. Every column stays within the window, so the bars are seen.
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include "app/support/appharness.h"
#include "app/support/fakedialogs.h"
#include "app/support/testfiles.h"

namespace {

const QColor kYellow(255, 255, 0);

}  // namespace

class ColumnLayoutTest : public QObject, private CAppHarness {
    Q_OBJECT

private:
    QString Path(const QString& strName) const { return m_pTree->filePath(strName); }
    // The window on strArgument at the size a first start gives it, with every row in.
    void Start(const QString& strArgument) {
        theApp.SetArguments({strArgument.toStdString()});
        QVERIFY(theApp.InitInstance());
        QApplication::setActiveWindow(Frame());
        QVERIFY(QTest::qWaitForWindowExposed(Frame()));
        List().CommitRows();
        QCoreApplication::processEvents();
    }
    // Enough rows for a vertical scroll bar, one with a long figure; with bCompared the
    // window compares them with a result file saved before "gone" went.
    void ShowTree(bool bCompared) {
        for (int i = 0; i < 60; ++i) {
            WriteSparseFile(Path(QStringLiteral("file%1").arg(i)), 1000 + i);
        }
        WriteSparseFile(Path("largest"), 1234567890);
        if (bCompared) {
            WriteSparseFile(Path("gone"), 300);
            Start(m_pTree->path());
            m_dialogs.m_saveFiles = {m_files.filePath("saved.bsk").toStdString()};
            Frame()->RouteCommand(ID_FILE_SAVE);
            theApp.ExitInstance();
            QVERIFY(QFile::remove(Path("gone")));
            Start(m_files.filePath("saved.bsk"));
            QVERIFY(Document()->GetComparison().IsActive());
        } else {
            Start(m_pTree->path());
        }
    }

    QTemporaryDir m_settings;
    QTemporaryDir m_files;
    std::unique_ptr<QTemporaryDir> m_pTree;
    CFakeDialogs m_dialogs;
    QFont m_font;  // the font before the test case set its own

private slots:
    void initTestCase() {
        Isolate(m_settings.path(), m_dialogs);
        // The screen that ctest describes to the offscreen platform, in the window's units.
        const double dScale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                                  ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                                  : 1.0;
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().width() * dScale, 1920.0);
    }
    void init() {
        m_pTree = std::make_unique<QTemporaryDir>();
        m_font = QApplication::font();
    }
    void cleanup() {
        theApp.ExitInstance();
        QApplication::setFont(m_font);
        theApp.GetSettings().clear();  // no remembered window size nor column widths
    }

    void theColumnsStayWithinTheWindowAtItsFirstSize_data() {
        QTest::addColumn<int>("pointSize");  // 0: the default font
        QTest::addColumn<bool>("compared");
        QTest::newRow("default font") << 0 << false;
        QTest::newRow("default font, compared") << 0 << true;
        QTest::newRow("large font, compared") << 16 << true;
    }
    void theColumnsStayWithinTheWindowAtItsFirstSize() {
        QFETCH(int, pointSize);
        QFETCH(bool, compared);
        if (pointSize > 0) {
            QFont large = QApplication::font();
            large.setPointSize(pointSize);
            QApplication::setFont(large);
        }
        ShowTree(compared);
        QCOMPARE(Frame()->size(), CFrameWnd::FirstSize());
        // The view lays out its scroll bars on a timer of its own, which a loaded machine can
        // leave for later than one round of events; the columns follow the narrower viewport.
        QTRY_VERIFY(List().verticalScrollBar()->isVisible());
        const auto columnsWidth = [] {
            int cx = 0;
            for (int nColumn = 0; nColumn < List().GetColumnCount(); ++nColumn) {
                cx += List().GetColumnWidth(nColumn);
            }
            return cx;
        };
        QTRY_VERIFY(columnsWidth() <= List().viewport()->width());
        QList<int> widths;
        int cxColumns = 0;
        for (int nColumn = 0; nColumn < List().GetColumnCount(); ++nColumn) {
            widths << List().GetColumnWidth(nColumn);
            cxColumns += widths.last();
        }
        const int cxViewport = List().viewport()->width();
        QStringList texts;
        for (int cx : widths) {
            texts << QString::number(cx);
        }
        QVERIFY2(cxColumns <= cxViewport,
                 qPrintable(texts.join(" + ") + " > " + QString::number(cxViewport)));
        QCOMPARE(List().horizontalScrollBar()->maximum(), 0);
        // The Name column keeps its own width and the graph a quarter of its own at least.
        QVERIFY(widths[0] >= 250);
        QVERIFY(widths[CColumnLayout::kGraphColumn] >= 100);
        // The largest child's bar ends, yellow, within the viewport.
        QRect row;
        List().GetItemRect(RowOf("largest"), row, LVIR_LABEL);
        const QImage image = List().viewport()->grab().toImage();
        const int xGraph = widths[0] + widths[1] + widths[2];
        const int xBarEnd = xGraph + widths[CColumnLayout::kGraphColumn] - 2;
        QVERIFY(xBarEnd < cxViewport);
        // The grab has device pixels: two to a unit at scale factor 2.
        const QPointF end = QPointF(xBarEnd, row.center().y()) * image.devicePixelRatio();
        QCOMPARE(image.pixelColor(end.toPoint()).rgb(), kYellow.rgb());
    }

    // A narrower window narrows the graph as far as every column needs to show; a wider one
    // gives it its own width back, and the rest of the room goes to the Name column.
    void theGraphGivesWayAndComesBack() {
        ShowTree(false);
        for (const int cxWindow : {900, 600, 900}) {
            Frame()->resize(cxWindow, Frame()->height());
            QTRY_COMPARE(Frame()->width(), cxWindow);
            int cxOthers = 0;
            for (int nColumn = 1; nColumn < List().GetColumnCount(); ++nColumn) {
                cxOthers += List().GetColumnWidth(nColumn);
            }
            const int cxGraph = List().GetColumnWidth(CColumnLayout::kGraphColumn);
            const QString strCase = QStringLiteral("graph %1 in %2").arg(cxGraph).arg(cxWindow);
            QVERIFY2(cxWindow == 600 ? cxGraph < 400 : cxGraph == 400, qPrintable(strCase));
            QCOMPARE(List().GetColumnWidth(0), List().viewport()->width() - cxOthers);
            QVERIFY2(List().GetColumnWidth(0) >= 250, qPrintable(strCase));
        }
    }

    // In a narrow window the name is cut, not the figures: Bytes and ﾊﾟｰｾﾝﾄ show whole
    // within the viewport, and the Name column still holds a few characters.
    void aNarrowWindowCutsTheNameAndKeepsTheFigures_data() {
        QTest::addColumn<int>("window");
        QTest::newRow("380") << 380;
        QTest::newRow("500") << 500;
        QTest::newRow("800") << 800;
    }
    void aNarrowWindowCutsTheNameAndKeepsTheFigures() {
        QFETCH(int, window);
        const QString strLong = QString(120, 'n');
        WriteSparseFile(Path(strLong), 10);
        ShowTree(false);
        Frame()->resize(window, Frame()->height());
        QTRY_COMPARE(Frame()->width(), window);
        const QFontMetrics metrics(List().font());
        const auto textWidth = [&metrics](int nColumn, const QString& strText) {
            return metrics.horizontalAdvance(strText) + CColumnLayout::TextMargin(nColumn);
        };
        QTRY_VERIFY(List().GetColumnWidth(1) + List().GetColumnWidth(2) + List().GetColumnWidth(0) +
                        List().GetColumnWidth(3) <=
                    List().viewport()->width());
        QList<int> widths;
        for (int nColumn = 0; nColumn < List().GetColumnCount(); ++nColumn) {
            widths << List().GetColumnWidth(nColumn);
        }
        const QString strCase = QStringLiteral("%1 + %2 + %3 + %4 in %5")
                                    .arg(widths[0])
                                    .arg(widths[1])
                                    .arg(widths[2])
                                    .arg(widths[3])
                                    .arg(List().viewport()->width());
        QCOMPARE(List().horizontalScrollBar()->value(), 0);
        QVERIFY2(widths[0] + widths[1] + widths[2] <= List().viewport()->width(),
                 qPrintable(strCase));
        QVERIFY2(widths[1] >= textWidth(1, QStringLiteral("1,234,567,890")), qPrintable(strCase));
        QVERIFY2(widths[2] >= textWidth(2, QStringLiteral("100.0 %")), qPrintable(strCase));
        QVERIFY2(widths[0] < textWidth(0, strLong), qPrintable(strCase));
        const int cxSixLetters = metrics.horizontalAdvance(QString(6, 'n'));
        QVERIFY2(widths[0] >= cxSixLetters, qPrintable(strCase));
    }
};

QTEST_MAIN(ColumnLayoutTest)
#include "columnlayout_test.moc"

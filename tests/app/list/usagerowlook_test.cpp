// SPDX-License-Identifier: MIT
// The look of a usage list row that the screen and the printer share: text colours, where a
// column's text sits in its cell, text cut to fit, and the usage bar.
#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>
#include <QtTest>

#include "fw/contrast.h"
#include "fw/listctrl.h"
#include "list/listvwex.h"
#include "list/usagerowlook.h"
#include "model/usageentry.h"

namespace {

const QColor kYellow(255, 255, 0);
// Distinct edge colours, so that an edge is seen even where it is one pixel wide.
const QColor kLight(0x12, 0x34, 0x56);
const QColor kDark(0x65, 0x43, 0x21);

QImage WhiteImage(int cx, int cy) {
    QImage image(cx, cy, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// The columns holding a pixel that is not white, from the first to one past the last.
std::pair<int, int> InkColumns(const QImage& image) {
    int nFirst = image.width();
    int nEnd = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                nFirst = std::min(nFirst, x);
                nEnd = std::max(nEnd, x + 1);
            }
        }
    }
    return {nFirst, nEnd};
}

}  // namespace

class UsageRowLookTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QPalette palette = QApplication::palette();
        palette.setColor(QPalette::Light, kLight);
        palette.setColor(QPalette::Shadow, kDark);
        QApplication::setPalette(palette);
    }

    void foldersAreBlackAndFilesBlue() {
        const auto colors = CUsageRowLook::Colors(QApplication::palette(), false);
        QCOMPARE(CUsageRowLook::TextColor(CUsageEntry{"/d/sub", 10, 500.0, 1}, colors),
                 RGB(0, 0, 0));
        QCOMPARE(CUsageRowLook::TextColor(CUsageEntry{"/d/file", 10, 500.0, 0}, colors),
                 RGB(0, 0, 255));
    }

    // Light themes and paper keep black folders, pure blue files and the palette's edges;
    // paper does so whatever the screen's theme.
    void lightPalettesAndPaperKeepTheClassicColours_data() {
        QTest::addColumn<QPalette>("palette");
        QTest::addColumn<bool>("paper");
        QPalette dark(QColor(53, 53, 53));
        dark.setColor(QPalette::Base, QColor(30, 30, 30));
        dark.setColor(QPalette::Text, QColor(230, 230, 230));
        dark.setColor(QPalette::Light, kLight);
        dark.setColor(QPalette::Shadow, kDark);
        QTest::newRow("standard light") << QApplication::style()->standardPalette() << false;
        QTest::newRow("standard light on paper")
            << QApplication::style()->standardPalette() << true;
        QTest::newRow("dark on paper") << dark << true;
    }
    void lightPalettesAndPaperKeepTheClassicColours() {
        QFETCH(QPalette, palette);
        QFETCH(bool, paper);
        const CUsageRowLook::CColors colors =
            paper ? CUsageRowLook::PaperColors(palette) : CUsageRowLook::Colors(palette, false);
        QCOMPARE(colors.m_clrFill, RGB(255, 255, 255));
        QCOMPARE(colors.m_clrFolder, RGB(0, 0, 0));
        QCOMPARE(colors.m_clrFile, RGB(0, 0, 255));
        QCOMPARE(colors.m_clrEdgeLight, ToColorRef(palette.color(QPalette::Light)));
        QCOMPARE(colors.m_clrEdgeDark, ToColorRef(palette.color(QPalette::Shadow)));
    }

    // On paper a gone child is the same grey whatever the screen's theme: apart from the
    // black of folders, and readable on white.
    void goneChildrenAreOneReadableGreyOnPaper() {
        QPalette dark(QColor(53, 53, 53));
        dark.setColor(QPalette::Base, QColor(30, 30, 30));
        dark.setColor(QPalette::Text, QColor(230, 230, 230));
        dark.setColor(QPalette::Disabled, QPalette::Text, QColor(110, 110, 110));
        const QPalette standard = QApplication::style()->standardPalette();
        const COLORREF clrGone = CUsageRowLook::PaperColors(standard).m_clrGone;
        QCOMPARE(CUsageRowLook::PaperColors(dark).m_clrGone, clrGone);
        const QColor gone = ToQColor(clrGone);
        QVERIFY2(CContrast::Ratio(gone, Qt::white) >= 4.5, qPrintable(gone.name()));
        QVERIFY2(CContrast::Ratio(gone, Qt::black) >= 2.0, qPrintable(gone.name()));
    }

    // The cell is 200 pixels from x = 20; the ink must stand at the margin on its side (a
    // glyph's own side bearing may add a pixel or two) or, centred, around the middle.
    void aColumnTextSitsBetweenItsMarginsAsTheFormatSays_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("side");  // where the ink must be: left, right or centre
        QTest::newRow("first column") << 0 << LVCFMT_LEFT << "Name"
                                      << "left";
        QTest::newRow("left") << 1 << LVCFMT_LEFT << "1,234"
                              << "left";
        QTest::newRow("right") << 1 << LVCFMT_RIGHT << "1,234"
                               << "right";
        QTest::newRow("centre") << 2 << LVCFMT_CENTER << "25.0 %"
                                << "centre";
        QTest::newRow("cut, right format") << 1 << LVCFMT_RIGHT << QString(80, 'W') << "left";
    }
    void aColumnTextSitsBetweenItsMarginsAsTheFormatSays() {
        QFETCH(int, column);
        QFETCH(int, format);
        QFETCH(QString, text);
        QFETCH(QString, side);
        const QRect cell(20, 4, 200, 24);
        QImage image = WhiteImage(240, 32);
        {
            QPainter painter(&image);
            CDC dc(painter);
            dc.SetTextColor(RGB(0, 0, 0));
            CUsageRowLook::DrawColumnText(dc, text, cell, column, format);
        }
        const auto [nFirst, nEnd] = InkColumns(image);
        QVERIFY2(nFirst < nEnd, "nothing drawn");
        const int nMargin = CUsageRowLook::ColumnMargin(column);
        QCOMPARE(nMargin, column == 0 ? 2 : 6);
        QVERIFY(nFirst >= cell.left() + nMargin);
        QVERIFY(nEnd <= cell.left() + cell.width() - nMargin);
        if (side == "left") {
            QVERIFY2(nFirst <= cell.left() + nMargin + 2, qPrintable(QString::number(nFirst)));
        } else if (side == "right") {
            QVERIFY2(nEnd >= cell.left() + cell.width() - nMargin - 2,
                     qPrintable(QString::number(nEnd)));
        } else {
            const int nMiddle = cell.left() + cell.width() / 2;
            QVERIFY2(std::abs((nFirst + nEnd) / 2 - nMiddle) <= 2,
                     qPrintable(QStringLiteral("%1..%2").arg(nFirst).arg(nEnd)));
        }
    }

    // A bar starts at the cell's left and fills its height: light top and left edges, dark
    // bottom and right edges, yellow inside, and nothing after its width.
    void theUsageBarFillsTheCellsHeightWithARaisedEdge_data() {
        QTest::addColumn<double>("permille");
        QTest::addColumn<double>("maxPermille");
        QTest::addColumn<int>("width");
        QTest::newRow("largest") << 600.0 << 600.0 << 400;
        QTest::newRow("half the largest") << 300.0 << 600.0 << 200;
        QTest::newRow("three equal") << 1000.0 / 3 << 1000.0 / 3 << 399;
        QTest::newRow("empty") << 0.0 << 600.0 << 0;
    }
    void theUsageBarFillsTheCellsHeightWithARaisedEdge() {
        QFETCH(double, permille);
        QFETCH(double, maxPermille);
        QFETCH(int, width);
        const QRect cell(10, 3, 400, 20);
        QImage image = WhiteImage(420, 26);
        {
            QPainter painter(&image);
            CDC dc(painter);
            CUsageRowLook::DrawUsageBar(dc, cell, permille, maxPermille,
                                        CUsageRowLook::Colors(QApplication::palette(), false));
        }
        const int nTop = cell.top();
        const int nBottom = cell.top() + cell.height() - 1;
        // The left edge is there even for an empty bar.
        QCOMPARE(image.pixelColor(cell.left(), nTop + 5), kLight);
        QCOMPARE(image.pixelColor(cell.left() - 1, nTop + 5), QColor(Qt::white));
        QCOMPARE(image.pixelColor(cell.left() + std::max(width, 1), nTop + 5), QColor(Qt::white));
        if (width == 0) {
            return;
        }
        const int nRight = cell.left() + width - 1;
        QCOMPARE(image.pixelColor(cell.left() + width / 2, nTop), kLight);
        QCOMPARE(image.pixelColor(cell.left() + width / 2, nBottom), kDark);
        QCOMPARE(image.pixelColor(nRight, nTop + 5), kDark);
        QCOMPARE(image.pixelColor(cell.left() + width / 2, nTop - 1), QColor(Qt::white));
        QCOMPARE(image.pixelColor(cell.left() + width / 2, nBottom + 1), QColor(Qt::white));
        for (int y = nTop + 1; y < nBottom; ++y) {
            for (int x = cell.left() + 1; x < nRight; ++x) {
                QCOMPARE(image.pixelColor(x, y), kYellow);
            }
        }
    }

    void fitTextWithEllipsisKeepsTheLongestPrefixThatFits() {
        QImage image(10, 10, QImage::Format_RGB32);
        QPainter painter(&image);
        CDC dc(painter);
        const QString strText = QStringLiteral("abcdef");
        const int cxText = dc.GetTextExtent(strText);
        const int cxDots = dc.GetTextExtent(QStringLiteral("..."));
        QCOMPARE(&CUsageRowLook::FitTextWithEllipsis(dc, strText, cxText + 4, 4),
                 &strText);  // exact fit
        const QString& strShort = CUsageRowLook::FitTextWithEllipsis(dc, strText, cxText + 3, 4);
        QVERIFY(&strShort != &strText);
        QVERIFY(strShort.endsWith("...") && strShort.size() < strText.size() + 3);
        QVERIFY(dc.GetTextExtent(strShort.chopped(3)) + 4 + cxDots <= cxText + 3);
        const QString strOne = QStringLiteral("W");
        QCOMPARE(CUsageRowLook::FitTextWithEllipsis(dc, strOne, dc.GetTextExtent(strOne) + 3, 4),
                 "W...");
        for (int cx : {0, -5}) {
            QCOMPARE(CUsageRowLook::FitTextWithEllipsis(dc, strText, cx, 12), "a...");
        }
        const QString strEmpty;
        QCOMPARE(&CUsageRowLook::FitTextWithEllipsis(dc, strEmpty, -5, 12), &strEmpty);
    }

    // A selected row stays in sight while the list lacks the focus: its fill stands 3:1 or
    // more from the base, in themes whose inactive highlight is near the base or is it.
    void aSelectionWithoutTheFocusStandsFromTheBase_data() {
        QTest::addColumn<QColor>("base");
        QTest::addColumn<QColor>("inactiveHighlight");
        QTest::addColumn<bool>("paletteColourKept");
        QTest::newRow("light, a blue that stands")
            << QColor(Qt::white) << QColor(0x30, 0x8c, 0xc6) << true;
        QTest::newRow("light, a pale grey")
            << QColor(Qt::white) << QColor(0xe0, 0xe0, 0xe0) << false;
        QTest::newRow("light, the base itself") << QColor(Qt::white) << QColor(Qt::white) << false;
        QTest::newRow("dark, a near grey")
            << QColor(30, 30, 30) << QColor(0x3c, 0x3c, 0x3c) << false;
        QTest::newRow("dark, the base itself") << QColor(30, 30, 30) << QColor(30, 30, 30) << false;
    }
    void aSelectionWithoutTheFocusStandsFromTheBase() {
        QFETCH(QColor, base);
        QFETCH(QColor, inactiveHighlight);
        QFETCH(bool, paletteColourKept);
        const QPalette saved = QApplication::palette();
        QPalette palette = saved;
        palette.setColor(QPalette::Base, base);
        // A text colour that reads on the base only.
        palette.setColor(QPalette::Text, CContrast::Luminance(base) > 0.5
                                             ? QColor(0x50, 0x50, 0x50)
                                             : QColor(0xd0, 0xd0, 0xd0));
        palette.setColor(QPalette::Inactive, QPalette::Highlight, inactiveHighlight);
        palette.setColor(QPalette::Active, QPalette::Highlight, QColor(0x30, 0x8c, 0xc6));
        QApplication::setPalette(palette);
        const auto restore = qScopeGuard([&saved] { QApplication::setPalette(saved); });

        // A window that holds the list and an editor that takes the focus from it; the view
        // outlives the window, which owns the list.
        CListViewEx view;
        QWidget window;
        auto* pLayout = new QVBoxLayout(&window);
        view.Create(&window);
        CListCtrl& list = view.GetListCtrl();
        auto* pEditor = new QLineEdit(&window);
        pLayout->addWidget(&list);
        pLayout->addWidget(pEditor);
        list.InsertColumn(0, "Name", LVCFMT_LEFT, 200, 0);
        list.InsertItem(0, "selected", 0);
        list.InsertItem(1, "other", 0);
        list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        list.CommitRows();
        window.resize(300, 200);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        pEditor->setFocus();
        QTRY_VERIFY(pEditor->hasFocus());
        QRect rcSelected;
        QRect rcOther;
        QVERIFY(list.GetItemRect(0, rcSelected, LVIR_BOUNDS));
        QVERIFY(list.GetItemRect(1, rcOther, LVIR_BOUNDS));
        const auto colourAt = [&list](const QRect& rcRow) {
            const QImage image = list.viewport()->grab().toImage();
            // Right of the text, where only the fill is.
            return image.pixelColor(QPoint(rcRow.left() + 180, rcRow.center().y()) *
                                    image.devicePixelRatio());
        };
        const QColor fill = colourAt(rcSelected);
        QCOMPARE(colourAt(rcOther).rgb(), base.rgb());
        QVERIFY2(CContrast::Ratio(fill, base) >= 3.0, qPrintable(fill.name()));
        QCOMPARE(fill.rgb() == inactiveHighlight.rgb(), paletteColourKept);
        // The row's text, in whatever colour the view chose for the base, reads on that fill.
        const QImage image = list.viewport()->grab().toImage();
        double dTextContrast = 1.0;
        for (int x = rcSelected.left(); x < rcSelected.left() + 100; ++x) {
            for (int y = rcSelected.top(); y <= rcSelected.bottom(); ++y) {
                const QColor ink = image.pixelColor(QPoint(x, y) * image.devicePixelRatio());
                dTextContrast = std::max(dTextContrast, CContrast::Ratio(ink, fill));
            }
        }
        QVERIFY2(dTextContrast >= 4.5, qPrintable(QString::number(dTextContrast)));
        // With the focus back the selection has the highlight of the focus.
        list.setFocus();
        QTRY_VERIFY(list.hasFocus());
        QCOMPARE(colourAt(rcSelected), palette.color(QPalette::Active, QPalette::Highlight));
    }
};

QTEST_MAIN(UsageRowLookTest)
#include "usagerowlook_test.moc"

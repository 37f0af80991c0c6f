// SPDX-License-Identifier: MIT
// The tool bar's images stay visible on light and dark bars alike.
#include "fw/toolbar.h"

#include <QPainter>
#include <QtTest>

#include "fw/contrast.h"

namespace {

// The bar as the user sees it: the image as the bar shows it, over the bar's colour.
QImage OnBar(const QPixmap& image, const QColor& clrBar, bool bTile) {
    QImage bar(image.size(), QImage::Format_RGB32);
    bar.fill(clrBar);
    QPainter painter(&bar);
    painter.drawPixmap(0, 0, bTile ? CToolBar::OnTile(image) : image);
    return bar;
}

}  // namespace

class ToolBarTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        m_bitmap = QPixmap(QStringLiteral(BRASK_TOOLBAR_IMAGE));
        QVERIFY(!m_bitmap.isNull());
        QCOMPARE(m_bitmap.height(), 15);
    }

    // Every dark stroke (drawn to stand out on a light bar) stands 3:1 or more from what
    // lies just outside it on the bar; a light bar shows the images as they are drawn.
    void theImagesOutlinesStandOutOnEveryBar_data() {
        QTest::addColumn<QColor>("bar");
        QTest::addColumn<bool>("asDrawn");
        QTest::newRow("light") << QColor(239, 239, 239) << true;
        QTest::newRow("light grey") << QColor(215, 215, 215) << true;
        QTest::newRow("mid grey") << QColor(128, 128, 128) << false;
        QTest::newRow("dark grey") << QColor(53, 53, 53) << false;
        QTest::newRow("near black") << QColor(30, 30, 30) << false;
        QTest::newRow("dark slate") << QColor(40, 44, 52) << false;
    }
    void theImagesOutlinesStandOutOnEveryBar() {
        QFETCH(QColor, bar);
        QFETCH(bool, asDrawn);
        const bool bTiles = CToolBar::NeedsTiles(m_bitmap.toImage(), bar);
        QCOMPARE(bTiles, !asDrawn);
        for (int nButton = 0; nButton < m_bitmap.width() / 16; ++nButton) {
            const QPixmap image = m_bitmap.copy(nButton * 16, 0, 16, 15);
            const QImage drawn = image.toImage().convertToFormat(QImage::Format_ARGB32);
            const QImage shown = OnBar(image, bar, bTiles);
            int nEdges = 0;
            for (int y = 0; y < drawn.height(); ++y) {
                for (int x = 0; x < drawn.width(); ++x) {
                    const QColor stroke = drawn.pixelColor(x, y);
                    if (stroke.alpha() < 255 || CContrast::Ratio(stroke, Qt::white) < 3.0) {
                        continue;
                    }
                    for (const QPoint& outside :
                         {QPoint(x - 1, y), QPoint(x + 1, y), QPoint(x, y - 1), QPoint(x, y + 1)}) {
                        if (!drawn.rect().contains(outside) ||
                            drawn.pixelColor(outside).alpha() != 0) {
                            continue;
                        }
                        ++nEdges;
                        const double dRatio =
                            CContrast::Ratio(shown.pixelColor(x, y), shown.pixelColor(outside));
                        QVERIFY2(dRatio >= 3.0, qPrintable(QStringLiteral("button %1 at %2,%3: %4")
                                                               .arg(nButton)
                                                               .arg(x)
                                                               .arg(y)
                                                               .arg(dRatio)));
                    }
                }
            }
            QVERIFY(nEdges > 0);
        }
    }

private:
    QPixmap m_bitmap;
};

QTEST_MAIN(ToolBarTest)
#include "toolbar_test.moc"

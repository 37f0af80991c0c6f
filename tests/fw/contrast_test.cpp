// SPDX-License-Identifier: MIT
// Contrast ratios as the accessibility guidelines define them, and colours moved just far
// enough from a fill to be read on it.
#include "fw/contrast.h"

#include <QtTest>

class ContrastTest : public QObject {
    Q_OBJECT

private slots:
    // Reference figures as published for these pairs (rounded to two places).
    void ratiosMatchTheGuidelinesFigures_data() {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");
        QTest::newRow("black on white") << QColor(0, 0, 0) << QColor(255, 255, 255) << 21.0;
        QTest::newRow("same colour") << QColor(40, 90, 200) << QColor(40, 90, 200) << 1.0;
        QTest::newRow("blue on white") << QColor(0, 0, 255) << QColor(255, 255, 255) << 8.59;
        QTest::newRow("white on blue") << QColor(255, 255, 255) << QColor(0, 0, 255) << 8.59;
        QTest::newRow("grey 118 on white")
            << QColor(118, 118, 118) << QColor(255, 255, 255) << 4.54;
        QTest::newRow("red on white") << QColor(255, 0, 0) << QColor(255, 255, 255) << 4.0;
    }
    void ratiosMatchTheGuidelinesFigures() {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        QVERIFY2(std::abs(CContrast::Ratio(a, b) - ratio) < 0.01,
                 qPrintable(QString::number(CContrast::Ratio(a, b))));
    }

    void aColourThatIsReadAlreadyStaysAsItIs() {
        QCOMPARE(CContrast::Readable(QColor(0, 0, 255), Qt::white, 4.5), QColor(0, 0, 255));
        QCOMPARE(CContrast::Readable(QColor(0, 0, 0), Qt::white, 4.5), QColor(0, 0, 0));
        QCOMPARE(CContrast::Readable(QColor(250, 250, 250), QColor(20, 20, 20), 4.5),
                 QColor(250, 250, 250));
    }

    // Moved toward black or white, just far enough: one step less would not do.
    void aColourTooCloseToTheFillMovesJustFarEnough_data() {
        QTest::addColumn<QColor>("wanted");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<double>("min");
        QTest::addColumn<bool>("lighter");
        QTest::newRow("blue on near-black")
            << QColor(0, 0, 255) << QColor(30, 30, 30) << 4.5 << true;
        QTest::newRow("blue on a light highlight")
            << QColor(0, 0, 255) << QColor(48, 140, 198) << 4.5 << false;
        QTest::newRow("blue on a dark highlight")
            << QColor(0, 0, 255) << QColor(30, 50, 90) << 4.5 << true;
        QTest::newRow("black on dark grey") << QColor(0, 0, 0) << QColor(45, 45, 45) << 4.5 << true;
        QTest::newRow("white on a mid blue, the far side")
            << QColor(255, 255, 255) << QColor(53, 132, 228) << 4.5 << false;
        QTest::newRow("edge grey on dark")
            << QColor(70, 70, 70) << QColor(42, 42, 42) << 3.0 << true;
    }
    void aColourTooCloseToTheFillMovesJustFarEnough() {
        QFETCH(QColor, wanted);
        QFETCH(QColor, fill);
        QFETCH(double, min);
        QFETCH(bool, lighter);
        QVERIFY(CContrast::Ratio(wanted, fill) < min);
        const QColor shown = CContrast::Readable(wanted, fill, min);
        QVERIFY2(CContrast::Ratio(shown, fill) >= min, qPrintable(shown.name()));
        QCOMPARE(CContrast::Luminance(shown) > CContrast::Luminance(wanted), lighter);
        // Still the wanted hue: the largest channel stays the largest.
        if (wanted.blue() > wanted.red()) {
            QVERIFY2(shown.blue() > shown.red() && shown.blue() > shown.green(),
                     qPrintable(shown.name()));
        }
        // One step back toward the wanted colour falls short.
        const int nStep = lighter ? -1 : 1;
        const QColor back(
            std::clamp(shown.red() + (shown.red() != wanted.red() ? nStep : 0), 0, 255),
            std::clamp(shown.green() + (shown.green() != wanted.green() ? nStep : 0), 0, 255),
            std::clamp(shown.blue() + (shown.blue() != wanted.blue() ? nStep : 0), 0, 255));
        QVERIFY2(CContrast::Ratio(back, fill) < min + 0.05, qPrintable(shown.name()));
    }

    // Any fill: black or white reaches 4.5, so the result always does.
    void everyFillGetsAReadableColour() {
        for (int nGrey = 0; nGrey < 256; nGrey += 5) {
            const QColor fill(nGrey, nGrey, std::min(nGrey + 40, 255));
            for (const QColor& wanted :
                 {QColor(0, 0, 255), QColor(0, 0, 0), QColor(255, 255, 255), QColor(255, 255, 0)}) {
                QVERIFY(CContrast::Ratio(CContrast::Readable(wanted, fill, 4.5), fill) >= 4.5);
            }
        }
    }
};

QTEST_MAIN(ContrastTest)
#include "contrast_test.moc"

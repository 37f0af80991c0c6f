// SPDX-License-Identifier: MIT
#include "fw/elidemiddle.h"

#include <QtTest>

class ElideMiddleTest : public QObject {
    Q_OBJECT

private slots:
    void cutsTheMiddleBetweenCharacters_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("max");
        QTest::addColumn<QByteArray>("elided");
        const QByteArray dots("\xe2\x80\xa6");  // …
        // Three bytes a character: 日 本 語.
        const QByteArray hi("\xe6\x97\xa5"), hon("\xe6\x9c\xac"), go("\xe8\xaa\x9e");
        const QByteArray japanese = (hi + hon + go).repeated(2);
        const QByteArray smile("\xf0\x9f\x98\x80");  // four bytes
        QTest::newRow("empty") << QByteArray() << 9 << QByteArray();
        QTest::newRow("fits") << QByteArray("/home/a") << 9 << QByteArray("/home/a");
        QTest::newRow("exactly the limit")
            << QByteArray("/home/ali") << 9 << QByteArray("/home/ali");
        QTest::newRow("one byte over") << QByteArray("/a/b/c/d/e") << 9 << "/a/" + dots + "d/e";
        QTest::newRow("the end gets the odd byte")
            << QByteArray("/a/b/c/d/ef") << 10 << "/a/" + dots + "d/ef";
        QTest::newRow("cut on characters") << japanese << 9 << hi + dots + go;
        QTest::newRow("the start backs off a split character")
            << japanese << 14 << hi + dots + hon + go;
        QTest::newRow("the end skips a split character")
            << japanese << 16 << hi + hon + dots + hon + go;
        QTest::newRow("both cuts split characters") << japanese << 13 << hi + dots + go;
        QTest::newRow("four-byte characters") << smile.repeated(4) << 12 << smile + dots + smile;
        // Latin-1 bytes are not UTF-8, but none of them is a continuation byte.
        QTest::newRow("Latin-1") << QByteArray("/r/\xe9\xe9\xe9\xe9\xe9.bsk") << 9
                                 << "/r/" + dots + "bsk";
        // No character has more than three continuation bytes: this is cut inside the run.
        QTest::newRow("a run of continuation bytes")
            << QByteArray(20, '\x80') << 11 << "\x80" + dots + "\x80";
        QTest::newRow("limit below the ellipsis") << QByteArray("/a/b") << 2 << dots;
        QTest::newRow("17 MB") << QByteArray(17'000'000, 'a') << 1024
                               << QByteArray(510, 'a') + dots + QByteArray(511, 'a');
    }
    void cutsTheMiddleBetweenCharacters() {
        QFETCH(QByteArray, text);
        QFETCH(int, max);
        QFETCH(QByteArray, elided);
        const std::string strElided =
            ElideMiddle(std::string_view(text.constData(), static_cast<std::size_t>(text.size())),
                        static_cast<std::size_t>(max));
        QCOMPARE(QByteArray::fromStdString(strElided), elided);
    }

    void aShownPathIsElidedAndDecoded() {
        const std::string strPath = "/r/" + std::string(2000, 'd') + "/\xe6\x97\xa5.bsk";
        const QString strShown = ShownPath(strPath);
        QVERIFY(strShown.startsWith(QStringLiteral("/r/ddd")));
        QVERIFY(strShown.endsWith(QStringLiteral("ddd/日.bsk")));
        QVERIFY(strShown.contains(QStringLiteral("…")));
        QCOMPARE(strShown.toUtf8().size(), qsizetype(kMaxShownPathBytes));
        QCOMPARE(ShownPath("/r/latin\xe9.bsk"), QStringLiteral("/r/latin\\351.bsk"));
    }
};

QTEST_MAIN(ElideMiddleTest)
#include "elidemiddle_test.moc"

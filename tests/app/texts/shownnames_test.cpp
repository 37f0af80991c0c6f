// SPDX-License-Identifier: MIT
// Names are bytes: one that is not UTF-8 shows with those bytes escaped as the report writes
// them, so that it is never taken for a name that holds U+FFFD, in the list, the title and
// the questions; the tooltip reads it as text too.
#include <fcntl.h>
#include <sys/stat.h>

#include <QTemporaryDir>
#include <QtTest>

#include "app/support/appharness.h"
#include "app/support/fakedialogs.h"
#include "base/filedescriptor.h"
#include "fw/elidemiddle.h"
#include "texts/entrytext.h"

namespace {

const QString kDecoded = QStringLiteral("文字として読むと: ");

void WriteBytes(const std::string& strPath, std::string_view bytes) {
    const CFileDescriptor file(::open(strPath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    QVERIFY(file.IsOpen());
    QCOMPARE(file.WriteAll(bytes), 0);
}

}  // namespace

class ShownNamesTest : public QObject, private CAppHarness {
    Q_OBJECT

private:
    void FocusRow(int nRow) {
        QVERIFY(nRow >= 0);
        List().SetItemState(nRow, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
    }

    QTemporaryDir m_settings;
    CFakeDialogs m_dialogs;

private slots:
    void initTestCase() { Isolate(m_settings.path(), m_dialogs); }
    void init() { m_dialogs = CFakeDialogs(); }
    void cleanup() { theApp.ExitInstance(); }

    // Each name as its row, the path as the title and the messages show it, and the
    // tooltip's line that reads it as text (none where it shows as it reads).
    void eachNameShowsSoThatNoOtherLooksTheSame_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9 \xe6\x97\xa5.txt")
                               << QStringLiteral("café 日.txt") << QString();
        QTest::newRow("a byte that is not UTF-8")
            << QByteArray("caf\xe9") << QStringLiteral("caf\\351") << QStringLiteral("caf\uFFFD");
        QTest::newRow("U+FFFD itself")
            << QByteArray("caf\xef\xbf\xbd") << QStringLiteral("caf\uFFFD") << QString();
        QTest::newRow("a stray byte after a character")
            << QByteArray("\xe6\x97\xa5\xff") << QStringLiteral("日\\377")
            << QStringLiteral("日\uFFFD");
        QTest::newRow("a character cut short")
            << QByteArray("x\xe6\x97") << QStringLiteral("x\\346\\227")
            << QStringLiteral("x\uFFFD\uFFFD");
        QTest::newRow("a backslash")
            << QByteArray("caf\\351") << QStringLiteral("caf\\\\351") << QStringLiteral("caf\\351");
        QTest::newRow("a line break") << QByteArray("two\nlines") << QStringLiteral("two\\nlines")
                                      << QStringLiteral("two\nlines");
    }
    void eachNameShowsSoThatNoOtherLooksTheSame() {
        QFETCH(QByteArray, name);
        QFETCH(QString, shown);
        QFETCH(QString, decoded);
        CUsageEntry entry;
        entry.m_strName = name.toStdString();
        const std::string strPath = "/d/" + entry.m_strName;
        QCOMPARE(EntryRowName(entry, false), shown);
        entry.m_bFolder = 1;
        QCOMPARE(EntryRowName(entry, true), QStringLiteral("⚠ ") + shown);
        QVERIFY(EntryAccessibleText(entry, false)
                    .startsWith(QStringLiteral("フォルダ ") + shown + QStringLiteral("、")));
        QCOMPARE(ShownPath(strPath), QStringLiteral("/d/") + shown);
        QCOMPARE(DecodedPathTip(strPath),
                 decoded.isEmpty() ? QString() : kDecoded + QStringLiteral("/d/") + decoded);
    }

    // The two names that used to look alike: distinct rows, a title and a question that
    // name the one meant, and the text form in the tooltip.
    void aNameThatIsNotUtf8IsToldFromOneHoldingUFFFD() {
        QTemporaryDir tree;
        const std::string strFolder = tree.path().toStdString() + "/dir\xe9";
        QCOMPARE(::mkdir(strFolder.c_str(), 0700), 0);
        WriteBytes(strFolder + "/caf\xe9", "12345");
        WriteBytes(strFolder + "/caf\xef\xbf\xbd", "123");
        // Its path as bytes: a QString would hold U+FFFD in place of the byte.
        theApp.SetArguments({strFolder});
        QVERIFY(theApp.InitInstance());
        List().CommitRows();
        QStringList names = RowNames();
        names.sort();
        QCOMPARE(names, (QStringList{QStringLiteral("caf\\351"), QStringLiteral("caf\uFFFD")}));
        const QString strShownFolder = tree.path() + QStringLiteral("/dir\\351");
        QCOMPARE(Frame()->windowTitle(), strShownFolder + QStringLiteral(" - 8 Bytes - BRASK"));

        const int nRow = RowOf(QStringLiteral("caf\\351"));
        const QStringList tip = View()->GetItemTip(nRow, 0).split(QLatin1Char('\n'));
        QCOMPARE(tip.value(0), strShownFolder + QStringLiteral("/caf\\351"));
        QCOMPARE(tip.value(1), kDecoded + tree.path() + QStringLiteral("/dir\uFFFD/caf\uFFFD"));
        const QStringList otherTip =
            View()->GetItemTip(RowOf(QStringLiteral("caf\uFFFD")), 0).split(QLatin1Char('\n'));
        QCOMPARE(otherTip.value(0), strShownFolder + QStringLiteral("/caf\uFFFD"));
        // Read as text, the two are alike: that is why the escaped form comes first.
        QCOMPARE(otherTip.value(1), tip.value(1));

        FocusRow(nRow);
        m_dialogs.m_answers = {QMessageBox::No};
        QTest::keyClick(&List(), Qt::Key_Delete);
        QCOMPARE(m_dialogs.m_messages.size(), 1);
        QVERIFY2(m_dialogs.m_messages[0].contains(strShownFolder +
                                                  QStringLiteral("/caf\\351 (5 Bytes)")),
                 qPrintable(m_dialogs.m_messages[0]));
    }
};

QTEST_MAIN(ShownNamesTest)
#include "shownnames_test.moc"

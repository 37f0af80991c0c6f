// SPDX-License-Identifier: MIT
// View > 走査の設定 leaves out of the window's scans what the command line's rules do: the
// rules are kept, the rows and totals lose what they exclude, the status bar says how many
// items that is, an excluded row says so in its tooltip, and changes on the disk come in
// under the same rules.
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include "app/support/appharness.h"
#include "app/support/fakedialogs.h"
#include "app/support/testfiles.h"
#include "dialogs/scanrulesdialog.h"

namespace {

constexpr int kWithinMs = 10000;
const char s_szTag[] = "Signature: 8a477f597d28d172789f06886806bc55\n";

}  // namespace

class ScanRulesViewTest : public QObject, private CAppHarness {
    Q_OBJECT

private:
    static QString StatusText() { return Frame()->GetStatusBar().GetPaneText(0); }
    // The rules given through the dialog, as a user fills it in.
    void ChooseRules(const QString& strPatterns, const QString& strPatternFile, bool bCaches,
                     bool bOneFileSystem = false) {
        m_dialogs.m_onDialog = [&](QDialog& dialog) {
            auto& rules = dynamic_cast<CScanRulesDialog&>(dialog);
            rules.GetPatterns().setPlainText(strPatterns);
            rules.GetPatternFile().setText(strPatternFile);
            rules.GetExcludeCaches().setChecked(bCaches);
            rules.GetOneFileSystem().setChecked(bOneFileSystem);
        };
        Frame()->RouteCommand(ID_VIEW_SCAN_RULES);
        m_dialogs.m_onDialog = nullptr;
        List().CommitRows();
    }
    static qint64 RowBytes(const QString& strName) {
        const CUsageEntry* pEntry = nullptr;
        for (POSITION pos = Document()->GetEntries().GetHeadPosition(); pos != 0;) {
            const CUsageEntry& entry = Document()->GetEntries().GetNext(pos);
            if (QFileInfo(QString::fromStdString(entry.m_strName)).fileName() == strName) {
                pEntry = &entry;
            }
        }
        return pEntry != nullptr ? static_cast<qint64>(pEntry->m_nBytes) : -1;
    }

    QTemporaryDir m_settings;
    QTemporaryDir m_tree;
    CFakeDialogs m_dialogs;

private slots:
    void initTestCase() {
        Isolate(m_settings.path(), m_dialogs);
        WriteFile(m_tree.filePath("keep.txt"), 100);
        WriteFile(m_tree.filePath("skip.tmp"), 2000);
        WriteFile(m_tree.filePath("src/main.c"), 30);
        WriteFile(m_tree.filePath("src/build/cache/obj.o"), 5000);  // "build/cache"
        WriteFile(m_tree.filePath("src/cachebuild/kept.o"), 7);     // not "build/cache"
        WriteFile(m_tree.filePath("browser/cache/blob"), 9000);
        WriteText(m_tree.filePath("browser/cache/CACHEDIR.TAG"), s_szTag);
        WriteFile(m_tree.filePath("fake/data"), 40);
        WriteText(m_tree.filePath("fake/CACHEDIR.TAG"), "Signature: not the one\n");
        WriteText(m_tree.filePath("patterns"), "# from the file\n\n*.log\n");
        WriteFile(m_tree.filePath("src/trace.log"), 600);
    }
    void cleanup() {
        theApp.ExitInstance();
        theApp.GetSettings().remove("Scan");
    }

    void theRulesLeaveOutWhatTheySayAndAreKept() {
        ShowWindow(m_tree.path());
        const qint64 nAll = static_cast<qint64>(Document()->GetResult().m_nTotalBytes);
        QVERIFY(!StatusText().contains(QStringLiteral("除外")));
        ChooseRules(QStringLiteral("*.tmp\nbuild/cache\n"), m_tree.filePath("patterns"), true);

        // Left out: skip.tmp, src/build/cache, src/trace.log, browser/cache; the wrong tag
        // and the folder whose name only ends like the pattern stay.
        const qint64 nLeftOut =
            2000 + 5000 + 600 + 9000 +
            static_cast<qint64>(QFileInfo(m_tree.filePath("browser/cache/CACHEDIR.TAG")).size());
        QCOMPARE(static_cast<qint64>(Document()->GetResult().m_nTotalBytes), nAll - nLeftOut);
        QCOMPARE(RowBytes(QStringLiteral("skip.tmp")), 0);
        QCOMPARE(RowBytes(QStringLiteral("fake")),
                 40 + QFileInfo(m_tree.filePath("fake/CACHEDIR.TAG")).size());
        QCOMPARE(Document()->GetResult().m_nExcludedItems, std::uint64_t{4});
        QCOMPARE(StatusText(), QStringLiteral("走査の設定により 4 個の項目を除外しています。"));
        const QString strTip = View()->GetItemTip(RowOf(QStringLiteral("skip.tmp")), 0);
        QVERIFY2(strTip.contains(QStringLiteral("走査の設定により除外されています")),
                 qPrintable(strTip));
        QVERIFY(!View()
                     ->GetItemTip(RowOf(QStringLiteral("keep.txt")), 0)
                     .contains(QStringLiteral("除外")));
        // A screen reader hears it too.
        QCOMPARE(
            View()->GetItemAccessibleText(RowOf(QStringLiteral("skip.tmp")), 0),
            QStringLiteral("ファイル skip.tmp、0 バイト、0.0 %、走査の設定により除外されています"));

        // A change on the disk comes in under the same rules.
        WriteFile(m_tree.filePath("more.tmp"), 300);
        WriteFile(m_tree.filePath("more.txt"), 1);
        QTRY_COMPARE_WITH_TIMEOUT(Document()->GetResult().m_nExcludedItems, std::uint64_t{5},
                                  kWithinMs);
        QTRY_COMPARE_WITH_TIMEOUT(static_cast<qint64>(Document()->GetResult().m_nTotalBytes),
                                  nAll - nLeftOut + 1, kWithinMs);

        // The next start keeps them.
        theApp.ExitInstance();
        ShowWindow(m_tree.path());
        QCOMPARE(Document()->GetResult().m_nExcludedItems, std::uint64_t{5});
        QVERIFY(QFile::remove(m_tree.filePath("more.tmp")));
        QVERIFY(QFile::remove(m_tree.filePath("more.txt")));
    }

    // A file system mounted inside is left out as a whole, and counted again without the rule.
    void oneFileSystemLeavesOutWhatIsMountedInside() {
        const QString strMount = m_tree.filePath("mnt");
        QVERIFY(QDir().mkpath(strMount));
        if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=1m", "tmpfs", strMount}) != 0) {
            QDir().rmdir(strMount);
            QSKIP("mounting a tmpfs needs root");
        }
        const auto unmount = qScopeGuard([&] {
            QProcess::execute("umount", {strMount});
            QDir().rmdir(strMount);
        });
        WriteFile(strMount + "/inside", 500);
        ShowWindow(m_tree.path());
        QCOMPARE(RowBytes(QStringLiteral("mnt")), 500);
        ChooseRules(QString(), QString(), false, true);
        QCOMPARE(RowBytes(QStringLiteral("mnt")), 0);
        QCOMPARE(Document()->GetResult().m_nExcludedItems, std::uint64_t{1});
        // Nothing of it was read: it is not entered.
        List().SetItemState(RowOf(QStringLiteral("mnt")), LVIS_FOCUSED | LVIS_SELECTED,
                            LVIS_FOCUSED | LVIS_SELECTED);
        QTest::keyClick(&List(), Qt::Key_Return);
        QCOMPARE(QString::fromStdString(Document()->GetFolder()), QDir(m_tree.path()).path());
        ChooseRules(QString(), QString(), false, false);
        QCOMPARE(RowBytes(QStringLiteral("mnt")), 500);
        QVERIFY(!Document()->HasScanRules());
    }

    // The rules hold without it, and the user hears why.
    void aPatternFileThatCannotBeReadIsSaid() {
        ShowWindow(m_tree.path());
        ChooseRules(QStringLiteral("*.tmp"), m_tree.filePath("no such file"), false);
        QCOMPARE(m_dialogs.m_messages.size(), 1);
        QVERIFY2(m_dialogs.m_messages[0].contains(QStringLiteral("パターンのファイル")),
                 qPrintable(m_dialogs.m_messages[0]));
        m_dialogs.m_messages.clear();
        QCOMPARE(RowBytes(QStringLiteral("skip.tmp")), 0);
        QCOMPARE(RowBytes(QStringLiteral("browser")),
                 9000 + qint64(QFileInfo(m_tree.filePath("browser/cache/CACHEDIR.TAG")).size()));
    }
};

QTEST_MAIN(ScanRulesViewTest)
#include "scanrulesview_test.moc"

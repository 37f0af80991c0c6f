// SPDX-License-Identifier: MIT
// The window in a user namespace whose user.max_inotify_watches (600) binds before the
// system's fs.inotify.max_user_watches, as in a container: the kept tree takes at most half
// of what the namespace leaves, another program still gets its watches, and the status bar
// names the namespace's limit. The test enters the namespace itself, before Qt starts a
// thread, and skips when none can be made here.
#include <grp.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <fstream>

#include "app/support/appharness.h"
#include "app/support/fakedialogs.h"
#include "app/support/testfiles.h"
#include "follow/watchbudget.h"

namespace {

constexpr std::size_t kNamespaceLimit = 600;

// Writes strText to a file of /proc, true when the kernel took it. Each write goes out at
// once: the order of the namespace's files matters.
bool WriteProcFile(const char* pszFile, const std::string& strText) {
    std::ofstream file(pszFile);
    file << strText;
    file.close();
    return static_cast<bool>(file);
}

// As root the namespace is made by a user that holds no watches: the system's limit is
// charged to whoever made it, and root's other programs (in other containers too, out of
// this /proc's sight) may hold nearly all of it. Dumpable again once the user changed, or
// /proc/self stays root's and the namespace's maps cannot be written.
bool BecomeUserWithoutWatches() {
    if (geteuid() != 0) {
        return true;
    }
    const auto nUser = static_cast<uid_t>(2000000000 + getpid() % 100000);
    return setgroups(0, nullptr) == 0 && setgid(nUser) == 0 && setuid(nUser) == 0 &&
           prctl(PR_SET_DUMPABLE, 1) == 0;
}

// Only while the process is the one thread that it is at the start of main.
bool EnterUserNamespace(std::size_t nLimit) {
    if (!BecomeUserWithoutWatches()) {
        return false;
    }
    const uid_t nUser = geteuid();
    const gid_t nGroup = getegid();
    return unshare(CLONE_NEWUSER) == 0 && WriteProcFile("/proc/self/setgroups", "deny") &&
           WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(nUser) + " 1") &&
           WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(nGroup) + " 1") &&
           WriteProcFile("/proc/sys/user/max_inotify_watches", std::to_string(nLimit));
}

// Watches that a new inotify instance adds on folders made below strBase, at most nMost,
// given back when it goes.
class CInotifyUser {
public:
    CInotifyUser(const QString& strBase, std::size_t nMost)
        : m_nInotify(inotify_init1(IN_CLOEXEC)) {
        QDir().mkpath(strBase);
        while (m_nInotify >= 0 && m_nAdded < nMost) {
            const QString strFolder = strBase + "/" + QString::number(m_nAdded);
            QDir().mkdir(strFolder);
            if (inotify_add_watch(m_nInotify, strFolder.toLocal8Bit().constData(), IN_CREATE) < 0) {
                break;
            }
            ++m_nAdded;
        }
    }
    ~CInotifyUser() {
        if (m_nInotify >= 0) {
            close(m_nInotify);
        }
    }
    CInotifyUser(const CInotifyUser&) = delete;
    CInotifyUser& operator=(const CInotifyUser&) = delete;
    std::size_t Added() const { return m_nAdded; }

private:
    int m_nInotify;
    std::size_t m_nAdded = 0;
};

}  // namespace

class WatchLimitTest : public QObject, private CAppHarness {
    Q_OBJECT

public:
    explicit WatchLimitTest(bool bInNamespace) : m_bInNamespace(bInNamespace) {}

private:
    QString StatusText() const { return Frame()->GetStatusBar().GetPaneText(0); }

    bool m_bInNamespace;
    QTemporaryDir m_settings;
    CFakeDialogs m_dialogs;

private slots:
    void initTestCase() {
        if (!m_bInNamespace) {
            QSKIP("no user namespace can be made here");
        }
        Isolate(m_settings.path(), m_dialogs);
    }
    void cleanup() { theApp.ExitInstance(); }

    void theKeptTreeLeavesOtherProgramsWatchesAndNamesTheNamespacesLimit() {
        QTemporaryDir tree;
        for (int i = 0; i < 1000; ++i) {
            QDir().mkpath(tree.filePath(QString("t/%1/%2").arg(i / 100).arg(i)));
        }
        WriteFile(tree.filePath("t/0/0/f"), 10);
        const CInotifyUser first(tree.filePath("first"), 100);
        QCOMPARE(first.Added(), std::size_t{100});
        const std::size_t nBefore = CWatchBudget::CountNamespaceWatches(geteuid());

        ShowWindow(tree.filePath("t"));
        const std::size_t nTaken = CWatchBudget::CountNamespaceWatches(geteuid()) - nBefore;
        QVERIFY2(nTaken > 0 && nTaken <= (kNamespaceLimit - nBefore) / 2,
                 qPrintable(QString::number(nTaken)));
        QVERIFY2(StatusText().contains("sysctl user.max_inotify_watches"),
                 qPrintable(StatusText()));
        QVERIFY2(!StatusText().contains("fs.inotify"), qPrintable(StatusText()));

        const CInotifyUser later(tree.filePath("later"), kNamespaceLimit);
        QCOMPARE(later.Added(), kNamespaceLimit - nBefore - nTaken);
    }
};

int main(int argc, char* argv[]) {
    const bool bInNamespace = EnterUserNamespace(kNamespaceLimit);
    QApplication app(argc, argv);
    WatchLimitTest test(bInNamespace);
    return QTest::qExec(&test, argc, argv);
}

#include "watchlimit_test.moc"

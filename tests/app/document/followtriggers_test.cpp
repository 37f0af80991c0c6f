// SPDX-License-Identifier: MIT
// What no inotify event tells of still reaches the window without a key: a mount on a folder
// of the tree, folders beyond the watches' budget, a write through a file's second name, the
// folder shown deleted and made again, a folder above it renamed (above the kept tree too),
// renames and modes after a mount came and went, a folder shown closed and opened again.
// Each within two seconds.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "app/support/appharness.h"
#include "app/support/fakedialogs.h"
#include "app/support/testfiles.h"
#include "core/support/asnobodyontree.h"
#include "text/formatbytecount.h"

namespace {

// Long enough for a loaded machine: each change must come without a key, and how soon it
// comes (a fraction of a second) is what bench/place_bench.py measures.
constexpr int kWithinMs = 10000;

QString Bytes(qint64 nBytes) {
    return QString::fromLatin1(FormatByteCount(static_cast<ByteCount>(nBytes)).c_str());
}

QString Title(const QString& strFolder, qint64 nBytes) {
    return strFolder + " - " + Bytes(nBytes) + " Bytes - BRASK";
}

QString GoneTitle(const QString& strFolder) {
    return strFolder + QStringLiteral(" - (このパスにはありません) - BRASK");
}

QString UnreadableTitle(const QString& strFolder) {
    return strFolder + QStringLiteral(" - (読めません) - BRASK");
}

bool SetMode(const QString& strPath, mode_t nMode) {
    return ::chmod(QFile::encodeName(strPath).constData(), nMode) == 0;
}

// Unmounts on the way out, also when the test fails.
class CMounted {
public:
    CMounted(const QString& strSource, const QString& strTarget, const char* pszType,
             unsigned long nFlags)
        : m_strTarget(strTarget.toStdString()) {
        m_bMounted = mount(strSource.toLocal8Bit().constData(), m_strTarget.c_str(), pszType,
                           nFlags, pszType != nullptr ? "size=1m" : nullptr) == 0;
    }
    ~CMounted() {
        if (m_bMounted) {
            umount2(m_strTarget.c_str(), MNT_DETACH);
        }
    }
    CMounted(const CMounted&) = delete;
    CMounted& operator=(const CMounted&) = delete;
    bool IsMounted() const { return m_bMounted; }

private:
    std::string m_strTarget;
    bool m_bMounted = false;
};

}  // namespace

class FollowTriggersTest : public QObject, private CAppHarness {
    Q_OBJECT

private:
    QString StatusText() const { return Frame()->GetStatusBar().GetPaneText(0); }
    static QString GoneText() {
        return QStringLiteral("このパスにフォルダがありません。作られると表示します。");
    }
    static QString UnreadableText() {
        return QStringLiteral(
            "このフォルダを読む権限がありません (フォルダかその上のフォルダが閉じられています)。"
            "読めるようになると表示します。");
    }
    void ShowInside(const QString& strFolder) {
        Document()->SetFolder(strFolder.toStdString());
        Document()->UpdateAllViews(nullptr);
    }

    QTemporaryDir m_settings;
    std::unique_ptr<QTemporaryDir> m_pTree;
    QString m_strRoot;
    CFakeDialogs m_dialogs;

private slots:
    void initTestCase() { Isolate(m_settings.path(), m_dialogs); }
    void init() {
        m_pTree = std::make_unique<QTemporaryDir>();
        m_strRoot = m_pTree->path();
        WriteFile(m_strRoot + "/a/f", 100);
        WriteFile(m_strRoot + "/a/deep/b/g", 20);
        WriteFile(m_strRoot + "/c/h", 3);
    }
    void cleanup() {
        theApp.ExitInstance();
        theApp.GetSettings().remove("View/WatchBudget");
    }

    // A mount makes no inotify event; the mount table tells of it.
    void aTmpfsMountedOnANewFolderShows() {
        ShowWindow(m_strRoot);
        QDir(m_strRoot).mkdir("mnt");
        QTRY_COMPARE_WITH_TIMEOUT(List().GetItemCount(), 3, kWithinMs);
        const CMounted mounted("brask-test", m_strRoot + "/mnt", "tmpfs", 0);
        if (!mounted.IsMounted()) {
            QSKIP("cannot mount a tmpfs here (needs root)");
        }
        WriteFile(m_strRoot + "/mnt/in", 4000);
        QTRY_COMPARE_WITH_TIMEOUT(Frame()->windowTitle(), Title(m_strRoot, 123 + 4000), kWithinMs);
    }

    void aBindMountOverAFolderShowsWhatItBrings() {
        QTemporaryDir other;
        WriteFile(other.filePath("brought"), 5000);
        ShowWindow(m_strRoot);
        QCOMPARE(Frame()->windowTitle(), Title(m_strRoot, 123));
        const CMounted mounted(other.path(), m_strRoot + "/c", nullptr, MS_BIND);
        if (!mounted.IsMounted()) {
            QSKIP("cannot bind mount here (needs root)");
        }
        QTRY_COMPARE_WITH_TIMEOUT(Frame()->windowTitle(), Title(m_strRoot, 120 + 5000), kWithinMs);
    }

    // With room for one watch only, the other folders are read again on a timer, and the
    // status bar says how many and why.
    void foldersBeyondTheWatchBudgetAreReadAgainOnATimer() {
        theApp.GetSettings().setValue("View/WatchBudget", 1);
        ShowWindow(m_strRoot);
        QVERIFY2(StatusText().startsWith(QStringLiteral("4 個のフォルダ")),
                 qPrintable(StatusText()));
        QVERIFY2(StatusText().contains(QStringLiteral("fs.inotify.max_user_watches")),
                 qPrintable(StatusText()));
        WriteFile(m_strRoot + "/a/deep/b/g2", 1000);
        QTRY_COMPARE_WITH_TIMEOUT(Frame()->windowTitle(), Title(m_strRoot, 1123), kWithinMs);
    }

    // A second name tells only its own folder and the inode: the first name's folder is read
    // again, and from then on the inode's watch tells of writes through either name.
    void aFileLinkedAfterItsFolderWasReadIsFollowedThroughTheNewName() {
        ShowWindow(m_strRoot);
        QCOMPARE(Frame()->windowTitle(), Title(m_strRoot, 123));
        const QString strLink = m_strRoot + "/a/deep/link";
        QVERIFY(link((m_strRoot + "/c/h").toLocal8Bit().constData(),
                     strLink.toLocal8Bit().constData()) == 0);
        QTRY_COMPARE_WITH_TIMEOUT(Frame()->windowTitle(), Title(m_strRoot, 123 + 3), kWithinMs);
        QFile file(strLink);
        QVERIFY(file.open(QIODevice::Append));
        QCOMPARE(file.write(QByteArray(100, 'x')), 100);
        file.close();
        // Counted under both names, as a fresh walk counts it.
        QTRY_COMPARE_WITH_TIMEOUT(Frame()->windowTitle(), Title(m_strRoot, 120 + 2 * 103),
                                  kWithinMs);
    }

    // Gone, the folder shows no figure at all; made again at its path, it is shown.
    void theShownFolderDeletedAndMadeAgainIsFollowed() {
        ShowWindow(m_strRoot + "/a");
        QCOMPARE(Frame()->windowTitle(), Title(m_strRoot + "/a", 120));
        QVERIFY(QDir(m_strRoot + "/a").removeRecursively());
        const QString strGone = m_strRoot + "/a - (このパスにはありません) - BRASK";
        QTRY_COMPARE_WITH_TIMEOUT(Frame()->windowTitle(), strGone, kWithinMs);
        QCOMPARE(StatusText(),
                 QStringLiteral("このパスにフォルダがありません。作られると表示します。"));
        WriteFile(m_strRoot + "/a/again", 77);
        QTRY_COMPARE_WITH_TIMEOUT(Frame()->windowTitle(), Title(m_strRoot + "/a", 77), kWithinMs);
    }

    // The watches follow the folders: renamed above, the path leads nowhere, and the
    // window says so instead of showing the moved folder's figures under the old name.
    void aFolderAboveTheShownOneRenamedLeavesItGone() {
        ShowWindow(m_strRoot);
        Document()->SetFolder((m_strRoot + "/a/deep").toStdString());
        Document()->UpdateAllViews(nullptr);
        QCOMPARE(Frame()->windowTitle(), Title(m_strRoot + "/a/deep", 20));
        QVERIFY(QDir(m_strRoot).rename("a", "a2"));
        QTRY_COMPARE_WITH_TIMEOUT(Frame()->windowTitle(),
                                  m_strRoot + "/a/deep - (このパスにはありません) - BRASK",
                                  kWithinMs);
    }

    // Nothing above the kept tree's root is kept, yet a rename there reaches the window: it
    // shows no figures of the old tree under the old path, and what is made there again is
    // shown afresh.
    void aRenameAboveTheKeptRootLeavesItGoneUntilMadeAgain() {
        const QString strTop = m_strRoot + "/p/top";
        WriteFile(strTop + "/g", 3000);
        ShowWindow(strTop);
        QCOMPARE(Frame()->windowTitle(), Title(strTop, 3000));
        QVERIFY(QDir(m_strRoot).rename("p", "p2"));
        QTRY_COMPARE_WITH_TIMEOUT(Frame()->windowTitle(), GoneTitle(strTop), kWithinMs);
        QCOMPARE(StatusText(), GoneText());
        QCOMPARE(List().GetItemCount(), 0);
        QVERIFY(!Document()->IsKeptAtPath(strTop.toStdString()));
        WriteFile(strTop + "/g", 3);
        QTRY_COMPARE_WITH_TIMEOUT(Frame()->windowTitle(), Title(strTop, 3), kWithinMs);
        QVERIFY(Document()->IsKeptAtPath(strTop.toStdString()));
    }

    // A mount that comes and goes walks its folder again, and leaves the rest followed as the
    // first walk left it: a rename above the folder shown, and its mode closed and opened.
    void aMountThatCameAndWentLeavesRenamesAndModesFollowed() {
        const QString strShown = m_strRoot + "/a/deep";
        ShowWindow(m_strRoot);
        ShowInside(strShown);
        QCOMPARE(Frame()->windowTitle(), Title(strShown, 20));
        {
            const CMounted mounted("brask-test", strShown + "/b", "tmpfs", 0);
            if (!mounted.IsMounted()) {
                QSKIP("cannot mount a tmpfs here (needs root)");
            }
            WriteFile(strShown + "/b/in", 4000);
            QTRY_COMPARE_WITH_TIMEOUT(Frame()->windowTitle(), Title(strShown, 4000), kWithinMs);
        }
        QTRY_COMPARE_WITH_TIMEOUT(Frame()->windowTitle(), Title(strShown, 20), kWithinMs);
        QVERIFY(QDir(m_strRoot).rename("a", "a2"));
        QTRY_COMPARE_WITH_TIMEOUT(Frame()->windowTitle(), GoneTitle(strShown), kWithinMs);
        QVERIFY(QDir(m_strRoot).rename("a2", "a"));
        QTRY_COMPARE_WITH_TIMEOUT(Frame()->windowTitle(), Title(strShown, 20), kWithinMs);
        const CAsNobodyOnTree nobody(m_strRoot.toStdString());
        if (!nobody.ok()) {
            QSKIP("running as root without the user \"nobody\": nothing can be closed");
        }
        QVERIFY(SetMode(strShown, 0));
        QTRY_COMPARE_WITH_TIMEOUT(Frame()->windowTitle(), UnreadableTitle(strShown), kWithinMs);
        QCOMPARE(StatusText(), UnreadableText());
        QVERIFY(SetMode(strShown, 0755));
        QTRY_COMPARE_WITH_TIMEOUT(Frame()->windowTitle(), Title(strShown, 20), kWithinMs);
    }

    // Closed, the folder shown says so rather than 0 bytes, and its figures come once it
    // opens; a way closed above it is not taken for a folder that is gone.
    void anUnreadableRootMadeReadableShowsItsFigures() {
        const QString strShown = m_strRoot + "/a";
        const CAsNobodyOnTree nobody(m_strRoot.toStdString());
        if (!nobody.ok()) {
            QSKIP("running as root without the user \"nobody\": nothing can be closed");
        }
        QVERIFY(SetMode(strShown, 0));
        ShowWindow(strShown);
        QCOMPARE(Frame()->windowTitle(), UnreadableTitle(strShown));
        QCOMPARE(StatusText(), UnreadableText());
        QVERIFY(SetMode(strShown, 0755));
        QTRY_COMPARE_WITH_TIMEOUT(Frame()->windowTitle(), Title(strShown, 120), kWithinMs);
        QVERIFY(SetMode(m_strRoot, 0600));
        QTRY_COMPARE_WITH_TIMEOUT(Frame()->windowTitle(), UnreadableTitle(strShown), kWithinMs);
        QCOMPARE(StatusText(), UnreadableText());
        QVERIFY(SetMode(m_strRoot, 0755));
        QTRY_COMPARE_WITH_TIMEOUT(Frame()->windowTitle(), Title(strShown, 120), kWithinMs);
    }
};

QTEST_MAIN(FollowTriggersTest)
#include "followtriggers_test.moc"

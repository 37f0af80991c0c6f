// SPDX-License-Identifier: MIT
// What the properties of a folder count below it.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "base/filedescriptor.h"
#include "core/support/deeptree.h"
#include "engine/foldercontents.h"

namespace {

void WriteFile(const QString& strPath, qint64 nBytes) {
    QDir().mkpath(QFileInfo(strPath).absolutePath());
    QFile file(strPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(nBytes));
}

}  // namespace

class FolderContentsTest : public QObject {
    Q_OBJECT

private slots:
    void countsEveryFileAndFolderBelowByTheScansRules() {
        QTemporaryDir tree;
        WriteFile(tree.filePath("a"), 100);
        WriteFile(tree.filePath("sub/b"), 20);
        WriteFile(tree.filePath("sub/deeper/c"), 3);
        QVERIFY(QDir(tree.path()).mkpath("empty"));
        // A hard link counts each time; a link counts its own size and is never followed.
        QCOMPARE(::link(QFile::encodeName(tree.filePath("a")).constData(),
                        QFile::encodeName(tree.filePath("sub/hard")).constData()),
                 0);
        QCOMPARE(::symlink("sub", QFile::encodeName(tree.filePath("to-sub")).constData()), 0);
        const CFolderContents contents = CFolderContents::Count(tree.path().toStdString());
        QCOMPARE(static_cast<std::uint64_t>(contents.m_nBytes),
                 std::uint64_t(100 + 20 + 3 + 100 + 3));
        QCOMPARE(contents.m_nFiles, std::uint64_t(5));
        QCOMPARE(contents.m_nFolders, std::uint64_t(3));
        QCOMPARE(contents.m_nUnreadable, std::uint64_t(0));
    }

    // Past PATH_MAX no path names the files: they are counted through descriptors, from a
    // path or from the folder opened, which is the one counted even when another takes its
    // path.
    void aTreeDeeperThanPathMaxIsCountedWhole() {
        QTemporaryDir tree;
        const std::string strTop = tree.filePath("top").toStdString();
        QVERIFY(QDir().mkpath(QString::fromStdString(strTop)));
        WriteFile(tree.filePath("top/near"), 10);
        const CFileDescriptor top(::open(strTop.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        int nDeepest = -1;
        const std::string strChain = CDeepTree::MakeChain(top.Get(), 2 * PATH_MAX, nDeepest);
        QVERIFY(!strChain.empty());
        const CFileDescriptor deepest(nDeepest);
        QVERIFY(CDeepTree::WriteFileAt(deepest.Get(), "far", std::string(25, 'f')));
        const auto nChainFolders = static_cast<std::uint64_t>(strChain.size() / 201 + 1);
        for (const bool bDescriptor : {false, true}) {
            const CFolderContents contents = bDescriptor ? CFolderContents::Count(top.Get(), strTop)
                                                         : CFolderContents::Count(strTop);
            QCOMPARE(static_cast<std::uint64_t>(contents.m_nBytes), std::uint64_t(35));
            QCOMPARE(contents.m_nFiles, std::uint64_t(2));
            QCOMPARE(contents.m_nFolders, nChainFolders);
            QCOMPARE(contents.m_nUnreadable, std::uint64_t(0));
        }
        QCOMPARE(::rename(strTop.c_str(), tree.filePath("top-was").toUtf8().constData()), 0);
        WriteFile(QString::fromStdString(strTop + "/other"), 1000);
        QCOMPARE(static_cast<std::uint64_t>(CFolderContents::Count(top.Get(), strTop).m_nBytes),
                 std::uint64_t(35));
        CDeepTree::RemoveContents(top.Get());
    }

    void aFolderThatIsGoneOrClosedIsUnreadable() {
        QCOMPARE(CFolderContents::Count("/nonexistent/folder").m_nUnreadable, std::uint64_t(1));
        QTemporaryDir tree;
        WriteFile(tree.filePath("closed/secret"), 7);
        WriteFile(tree.filePath("open"), 5);
        const QByteArray closed = QFile::encodeName(tree.filePath("closed"));
        QCOMPARE(::chmod(closed.constData(), 0), 0);
        ::chmod(QFile::encodeName(tree.path()).constData(), 0755);
        // Root reads every folder: count as "nobody" then.
        const passwd* pNobody = ::getpwnam("nobody");
        const bool bDrop = ::geteuid() == 0;
        if (bDrop && (pNobody == nullptr || ::seteuid(pNobody->pw_uid) != 0)) {
            ::chmod(closed.constData(), 0755);
            QSKIP("Running as root without the right to count as \"nobody\"");
        }
        const CFolderContents contents = CFolderContents::Count(tree.path().toStdString());
        if (bDrop) {
            QVERIFY(::seteuid(0) == 0);
        }
        ::chmod(closed.constData(), 0755);
        QCOMPARE(contents.m_nUnreadable, std::uint64_t(1));
        QCOMPARE(contents.m_nFolders, std::uint64_t(1));
        QCOMPARE(contents.m_nFiles, std::uint64_t(1));
        QCOMPARE(static_cast<std::uint64_t>(contents.m_nBytes), std::uint64_t(5));
    }
};

QTEST_GUILESS_MAIN(FolderContentsTest)
#include "foldercontents_test.moc"

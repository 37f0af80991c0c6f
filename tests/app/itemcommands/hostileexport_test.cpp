// SPDX-License-Identifier: MIT
// Exports whose folder is on this disk with the device and inode they name, but whose entries
// say something else than the disk has: every item command refuses with its reason, no
// helper starts, no dialog opens, and nothing on disk changes.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>

#include "app/support/appharness.h"
#include "app/support/fakedialogs.h"
#include "app/support/fakelauncher.h"
#include "app/support/testfiles.h"
#include "fw/resstring.h"
#include "itemcommands/itemcommands.h"

namespace {

struct CCommand {
    UINT m_nID;
    bool m_bFolders;  // offered on a folder's row (Open goes into a folder: no disk is touched)
    bool m_bFiles;
};
constexpr CCommand s_commands[] = {
    {ID_ITEM_OPEN, false, true},  {ID_ITEM_EDIT, false, true},      {ID_ITEM_EXPLORE, true, true},
    {ID_ITEM_PRINT, false, true}, {ID_ITEM_PROPERTIES, true, true}, {ID_ITEM_TRASH, true, true},
};

QString Kind(UINT nKindID) {
    return CResString::Load(nKindID);
}

}  // namespace

class HostileExportTest : public QObject, private CAppHarness {
    Q_OBJECT

private:
    QString Root() const { return m_base.filePath("root"); }
    QString InRoot(const QString& strRelative) const { return Root() + "/" + strRelative; }

    // Every entry of the root, where its link leads, the other name of its hard link and the
    // trash (none, unless something was moved) as lstat gives it, so that any change shows.
    // Not the whole home: the toolkit may keep caches there.
    QStringList Listing() const {
        QStringList lines;
        const auto add = [&lines](const std::filesystem::path& path) {
            struct stat status {};
            ::lstat(path.c_str(), &status);
            lines << QStringLiteral("%1 %2 %3 %4 %5 %6.%7")
                         .arg(QString::fromStdString(path.string()))
                         .arg(status.st_mode, 0, 8)
                         .arg(status.st_uid)
                         .arg(status.st_size)
                         .arg(status.st_ino)
                         .arg(status.st_mtim.tv_sec)
                         .arg(status.st_mtim.tv_nsec);
        };
        for (const char* pszTop : {"root", "outside", "hl-elsewhere", "home/data/Trash"}) {
            const std::filesystem::path top = m_base.filePath(pszTop).toStdString();
            if (!std::filesystem::exists(std::filesystem::symlink_status(top))) {
                continue;
            }
            add(top);
            if (std::filesystem::is_directory(std::filesystem::symlink_status(top))) {
                for (const auto& entry : std::filesystem::recursive_directory_iterator(top)) {
                    add(entry.path());
                }
            }
        }
        lines.sort();
        return lines;
    }
    // An export of the root, with its real device and inode, holding entries (JSON items).
    QString WriteExport(const QByteArray& entries) const {
        struct stat root {};
        ::stat(QFile::encodeName(Root()).constData(), &root);
        const QString strFile = m_files.filePath("hostile.json");
        WriteText(strFile,
                  "[1,2,{\"progname\":\"test\",\"progver\":\"1\",\"timestamp\":1766000000},\n"
                  "[{\"name\":\"" +
                      QFile::encodeName(Root()) +
                      "\",\"dev\":" + QByteArray::number(quint64(root.st_dev)) +
                      ",\"ino\":" + QByteArray::number(quint64(root.st_ino)) + "}" +
                      (entries.isEmpty() ? "" : ",\n" + entries) + "]]\n");
        return strFile;
    }
    QString Refused(const QString& strItem, const QString& strWhy) const {
        return CResString::Load(IDS_ITEM_REFUSED).arg(InRoot(strItem), strWhy);
    }
    // Shows the export, goes into strFolder (below the root) as a double-click does.
    void ShowExport(const QByteArray& entries, const QString& strFolder) {
        ShowWindow(WriteExport(entries));
        QVERIFY(Document()->AreItemsOnDisk());
        for (const QString& strName : strFolder.split('/', Qt::SkipEmptyParts)) {
            QRect rect;
            QVERIFY2(List().GetItemRect(RowOf(strName), rect, LVIR_LABEL), qPrintable(strName));
            View()->OnLButtonDblClk(rect.center());
            List().CommitRows();
        }
        QCOMPARE(Document()->GetFolder(),
                 InRoot(strFolder).chopped(strFolder.isEmpty() ? 1 : 0).toStdString());
    }
    // Chooses nID in the item menu of the row strName.
    void ChooseFromMenu(const QString& strName, UINT nID) {
        QRect rect;
        QVERIFY2(List().GetItemRect(RowOf(strName), rect, LVIR_LABEL), qPrintable(strName));
        m_dialogs.m_nChooseID = nID;
        View()->OnRButtonDown(rect.center());
        List().CommitRows();
    }

    QTemporaryDir m_base;  // the root, where its link leads, and the home
    QTemporaryDir m_files;
    QTemporaryDir m_settings;
    CFakeDialogs m_dialogs;
    bool m_bOtherOwner = false;  // the file behind the link is nobody's
    uid_t m_nNobody = 0;

private slots:
    void initTestCase() {
        Isolate(m_settings.path(), m_dialogs);
        qputenv("HOME", QFile::encodeName(m_base.filePath("home")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_base.filePath("home/data")));
        QVERIFY(QDir().mkpath(m_base.filePath("home/data")));
        WriteFile(InRoot("dir/in.txt"), 10);
        WriteFile(InRoot("folder/inner"), 100);
        WriteFile(InRoot("plain"), 6);
        WriteFile(InRoot("hl"), 4);
        QCOMPARE(::link(QFile::encodeName(InRoot("hl")).constData(),
                        QFile::encodeName(m_base.filePath("hl-elsewhere")).constData()),
                 0);
        const QString strSecret = m_base.filePath("outside/secret");
        WriteFile(strSecret, 6);
        const QByteArray secret = QFile::encodeName(strSecret);
        QCOMPARE(::chmod(secret.constData(), 0600), 0);
        // Another user's file, as the harm was: root, who runs the tests in CI, could move it.
        const passwd* pNobody = ::getpwnam("nobody");
        m_bOtherOwner = ::geteuid() == 0 && pNobody != nullptr &&
                        ::chown(secret.constData(), pNobody->pw_uid, pNobody->pw_gid) == 0;
        m_nNobody = pNobody != nullptr ? pNobody->pw_uid : 0;
        QVERIFY(QFile::link(m_base.filePath("outside"), InRoot("link")));
    }
    void init() { m_dialogs = CFakeDialogs(); }
    void cleanup() { theApp.ExitInstance(); }

    void everyCommandRefusesWithItsReasonAndNothingChanges_data() {
        QTest::addColumn<QByteArray>("entries");
        QTest::addColumn<QString>("folder");  // below the root, where the row is
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("folderRow");
        QTest::addColumn<QString>("message");
        const QByteArray linkAsFolder = R"([{"name":"link"},{"name":"secret","asize":6}])";
        QTest::newRow("a link called a folder")
            << linkAsFolder << QString() << "link" << true
            << Refused("link", CResString::Load(IDS_ITEM_KIND_DIFFERS)
                                   .arg(Kind(IDS_ITEM_KIND_FOLDER), Kind(IDS_ITEM_KIND_LINK)));
        QTest::newRow("another user's file behind a link called a folder")
            << linkAsFolder << "link"
            << "secret" << false
            << Refused("link/secret", CResString::Load(IDS_ITEM_NOT_FOLDER_ON_WAY)
                                          .arg(InRoot("link"), Kind(IDS_ITEM_KIND_LINK)));
        QTest::newRow("a folder called a 6-byte file")
            << QByteArray(R"({"name":"folder","asize":6})") << QString() << "folder" << false
            << Refused("folder", CResString::Load(IDS_ITEM_KIND_DIFFERS)
                                     .arg(Kind(IDS_ITEM_KIND_FILE), Kind(IDS_ITEM_KIND_FOLDER)));
        const QByteArray fileAsFolder = R"([{"name":"plain"},{"name":"x","asize":1}])";
        QTest::newRow("a file called a folder")
            << fileAsFolder << QString() << "plain" << true
            << Refused("plain", CResString::Load(IDS_ITEM_KIND_DIFFERS)
                                    .arg(Kind(IDS_ITEM_KIND_FOLDER), Kind(IDS_ITEM_KIND_FILE)));
        QTest::newRow("below a file called a folder")
            << fileAsFolder << "plain"
            << "x" << false
            << Refused("plain/x", CResString::Load(IDS_ITEM_NOT_FOLDER_ON_WAY)
                                      .arg(InRoot("plain"), Kind(IDS_ITEM_KIND_FILE)));
        const QByteArray otherFolder = R"([{"name":"dir","ino":1},{"name":"in.txt","asize":10}])";
        QTest::newRow("a folder of another inode")
            << otherFolder << QString() << "dir" << true
            << Refused("dir", CResString::Load(IDS_ITEM_OBJECT_DIFFERS).arg(InRoot("dir")));
        QTest::newRow("in a folder of another inode")
            << otherFolder << "dir"
            << "in.txt" << false
            << Refused("dir/in.txt", CResString::Load(IDS_ITEM_OBJECT_DIFFERS).arg(InRoot("dir")));
        QTest::newRow("a file of another inode")
            << QByteArray(R"({"name":"hl","asize":4,"ino":1,"hlnkc":true,"nlink":2})") << QString()
            << "hl" << false
            << Refused("hl", CResString::Load(IDS_ITEM_OBJECT_DIFFERS).arg(InRoot("hl")));
    }
    void everyCommandRefusesWithItsReasonAndNothingChanges() {
        QFETCH(QByteArray, entries);
        QFETCH(QString, folder);
        QFETCH(QString, row);
        QFETCH(bool, folderRow);
        QFETCH(QString, message);
        const QStringList before = Listing();
        CFakeLauncher launcher;
        ShowExport(entries, folder);
        for (const CCommand& command : s_commands) {
            if (!(folderRow ? command.m_bFolders : command.m_bFiles)) {
                continue;
            }
            m_dialogs.m_messages.clear();
            m_dialogs.m_answers = {QMessageBox::Yes};
            ChooseFromMenu(row, command.m_nID);
            QCOMPARE(m_dialogs.m_messages, QStringList{message});
        }
        QVERIFY(launcher.m_started.empty());
        QVERIFY(m_dialogs.m_dialogTitles.isEmpty());
        QVERIFY(RowOf(row) >= 0);
        QCOMPARE(Listing(), before);
        if (m_bOtherOwner) {
            QCOMPARE(Listing()
                         .filter(QStringLiteral("/outside/secret 100600 %1 ").arg(m_nNobody))
                         .size(),
                     1);
        }
    }

    // Names that would leave the folder are refused with the export, so that nothing of it
    // is shown; a row whose path leaves it all the same (".." in it) is refused by every
    // command.
    void pathsThatLeaveTheRootAreRefused() {
        const QStringList before = Listing();
        CFakeLauncher launcher;
        ShowExport({}, {});
        for (const QByteArray& entry : {QByteArray(R"({"name":"..","asize":6})"),
                                        QByteArray(R"({"name":"link/secret","asize":6})")}) {
            m_dialogs.m_messages.clear();
            m_dialogs.m_openFiles = {WriteExport(entry).toStdString()};
            Frame()->RouteCommand(ID_FILE_OPEN);
            QCOMPARE(m_dialogs.m_messages.size(), 1);
            QVERIFY2(m_dialogs.m_messages[0].contains(QStringLiteral("読めませんでした")),
                     qPrintable(m_dialogs.m_messages[0]));
            QCOMPARE(List().GetItemCount(), 0);
        }
        const QString strLeaving = InRoot("../outside/secret");
        View()->GetItemCommands()->SetEntry(
            CUsageEntry{.m_strName = strLeaving.toStdString(), .m_bWholePath = true});
        const QString strWhy =
            CResString::Load(IDS_ITEM_REFUSED)
                .arg(strLeaving, CResString::Load(IDS_ITEM_OUTSIDE_ROOT).arg(Root()));
        for (const CCommand& command : s_commands) {
            m_dialogs.m_messages.clear();
            m_dialogs.m_answers = {QMessageBox::Yes};
            Frame()->RouteCommand(command.m_nID);
            QCOMPARE(m_dialogs.m_messages, QStringList{strWhy});
        }
        QVERIFY(launcher.m_started.empty());
        QVERIFY(m_dialogs.m_dialogTitles.isEmpty());
        QCOMPARE(Listing(), before);
    }

    // The export's folder moved after the export was opened, with another folder made at its
    // path: nothing the rows name is there any more.
    void aRootMovedSinceTheExportOpenedIsRefused() {
        CFakeLauncher launcher;
        ShowExport(R"({"name":"plain","asize":6})", {});
        const QString strMoved = m_base.filePath("root-was");
        QVERIFY(QDir().rename(Root(), strMoved));
        WriteFile(InRoot("plain"), 6);
        const QStringList before = Listing();
        for (const UINT nID : {ID_ITEM_OPEN, ID_ITEM_PROPERTIES, ID_ITEM_TRASH}) {
            m_dialogs.m_messages.clear();
            m_dialogs.m_answers = {QMessageBox::Yes};
            ChooseFromMenu("plain", nID);
            QCOMPARE(m_dialogs.m_messages,
                     QStringList{
                         Refused("plain", CResString::Load(IDS_ITEM_ROOT_REPLACED).arg(Root()))});
        }
        QVERIFY(launcher.m_started.empty());
        QCOMPARE(Listing(), before);
        QDir(Root()).removeRecursively();
        QVERIFY(QDir().rename(strMoved, Root()));
    }

    // The control: rows that are what the disk has are acted on, by the path they name.
    void anExportThatMatchesTheDiskIsActedOn() {
        struct stat dir {};
        ::stat(QFile::encodeName(InRoot("dir")).constData(), &dir);
        CFakeLauncher launcher;
        ShowExport("[{\"name\":\"dir\",\"ino\":" + QByteArray::number(quint64(dir.st_ino)) +
                       R"(},{"name":"in.txt","asize":10}])",
                   "dir");
        ChooseFromMenu("in.txt", ID_ITEM_OPEN);
        QCOMPARE(launcher.m_started, (std::vector<std::vector<std::string>>{
                                         {"xdg-open", InRoot("dir/in.txt").toStdString()}}));
        ChooseFromMenu("in.txt", ID_ITEM_PROPERTIES);
        QCOMPARE(m_dialogs.m_dialogTitles.size(), 1);
        QVERIFY(m_dialogs.m_messages.isEmpty());
        const QStringList before = Listing();
        m_dialogs.m_answers = {QMessageBox::Yes};
        ChooseFromMenu("in.txt", ID_ITEM_TRASH);
        QCOMPARE(m_dialogs.m_messages.size(), 1);  // the question alone
        QVERIFY(Listing() != before);  // the listing that the refusals compare shows a move
        QVERIFY(!QFileInfo::exists(InRoot("dir/in.txt")));
        const QString strTrashed = m_base.filePath("home/data/Trash/files/in.txt");
        QVERIFY(QFileInfo::exists(strTrashed));
        QVERIFY(QFile::rename(strTrashed, InRoot("dir/in.txt")));
        QDir(m_base.filePath("home/data/Trash")).removeRecursively();
    }
};

QTEST_MAIN(HostileExportTest)
#include "hostileexport_test.moc"

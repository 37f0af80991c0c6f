// SPDX-License-Identifier: MIT
// Moving a row's item to the trash from the list: the confirmation, where the item lands, how
// the rows and the title follow, and that a failure or a refusal leaves everything as it was.
#include <sys/mount.h>

#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <QLabel>

#include "app/support/appharness.h"
#include "app/support/fakedialogs.h"
#include "app/support/fakelauncher.h"
#include "app/support/testfiles.h"
#include "fw/resstring.h"
#include "itemcommands/itemcommands.h"

namespace {

QByteArray ReadFile(const QString& strPath) {
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class ItemTrashTest : public QObject, private CAppHarness {
    Q_OBJECT

private:
    void FocusRow(int nRow) const {
        List().SetItemState(nRow, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
    }
    // Chooses "ゴミ箱に移動" in the item menu of row strName.
    void TrashFromMenu(const QString& strName) {
        QRect rect;
        QVERIFY(List().GetItemRect(RowOf(strName), rect, LVIR_BOUNDS));
        m_dialogs.m_nChooseID = ID_ITEM_TRASH;
        View()->OnRButtonDown(rect.center());
        List().CommitRows();
    }
    QString Title(const QString& strFolder, const char* pszTotal) const {
        return strFolder + " - " + pszTotal + " Bytes - BRASK";
    }
    QString Trashed(const QString& strName) const { return m_trash + "/files/" + strName; }

    QTemporaryDir m_settings;
    QTemporaryDir m_home;  // the trash lies here, outside the folders shown
    std::unique_ptr<QTemporaryDir> m_pTree;
    QString m_trash;
    CFakeDialogs m_dialogs;

private slots:
    void initTestCase() {
        Isolate(m_settings.path(), m_dialogs);
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath("data")));
        m_trash = m_home.filePath("data/Trash");
    }
    void init() {
        m_dialogs = CFakeDialogs();
        QDir(m_trash).removeRecursively();
        m_pTree = std::make_unique<QTemporaryDir>();
        WriteFile(m_pTree->filePath("file"), 1000);
        WriteFile(m_pTree->filePath("folder/inner"), 3000);
        WriteFile(m_pTree->filePath("other"), 500);
    }
    void cleanup() { theApp.ExitInstance(); }

    void deleteAndTheMenuMoveFileAndFolderToTheTrash() {
        const QString strTree = m_pTree->path();
        ShowWindow(strTree);
        QCOMPARE(Frame()->windowTitle(), Title(strTree, "4,500"));

        FocusRow(RowOf("file"));
        m_dialogs.m_answers = {QMessageBox::Yes};
        QTest::keyClick(&List(), Qt::Key_Delete);
        List().CommitRows();
        QCOMPARE(m_dialogs.m_messages.size(), 1);
        QVERIFY(m_dialogs.m_messages[0].contains(strTree + "/file"));
        QVERIFY(m_dialogs.m_messages[0].contains("1,000 Bytes"));
        QCOMPARE(RowOf("file"), -1);
        QCOMPARE(List().GetItemCount(), 2);
        QCOMPARE(Frame()->windowTitle(), Title(strTree, "3,500"));
        QVERIFY(!QFileInfo::exists(m_pTree->filePath("file")));
        QCOMPARE(ReadFile(Trashed("file")).size(), 1000);
        QVERIFY(ReadFile(m_trash + "/info/file.trashinfo")
                    .startsWith("[Trash Info]\nPath=" + QFile::encodeName(strTree) + "/file\n"));

        m_dialogs.m_answers = {QMessageBox::Yes};
        TrashFromMenu("folder");
        QVERIFY(m_dialogs.m_messages[1].contains(strTree + "/folder"));
        QVERIFY(m_dialogs.m_messages[1].contains("3,000 Bytes"));
        QCOMPARE(RowOf("folder"), -1);
        QCOMPARE(List().GetItemCount(), 1);
        QCOMPARE(Frame()->windowTitle(), Title(strTree, "500"));
        QCOMPARE(ReadFile(Trashed("folder/inner")).size(), 3000);
        QVERIFY(ReadFile(m_trash + "/info/folder.trashinfo")
                    .contains("Path=" + QFile::encodeName(strTree) + "/folder\n"));
        QCOMPARE(m_dialogs.m_messages.size(), 2);  // no message after a move that worked
        // The folder's size as the list had it, under its name in the trash; the file has none.
        const QFileInfo info(m_trash + "/info/folder.trashinfo");
        QCOMPARE(
            ReadFile(m_trash + "/directorysizes"),
            "3000 " + QByteArray::number(info.lastModified().toSecsSinceEpoch()) + " folder\n");
    }

    void noOrEscapeChangesNothing_data() {
        QTest::addColumn<bool>("bAnswerNo");
        QTest::newRow("いいえ") << true;
        QTest::newRow("Esc") << false;  // the fake's answer once its script has run out
    }
    void noOrEscapeChangesNothing() {
        QFETCH(bool, bAnswerNo);
        ShowWindow(m_pTree->path());
        const QString strTitle = Frame()->windowTitle();
        if (bAnswerNo) {
            m_dialogs.m_answers = {QMessageBox::No};
        }
        FocusRow(RowOf("folder"));
        QTest::keyClick(&List(), Qt::Key_Delete);
        QCOMPARE(m_dialogs.m_messages.size(), 1);
        QCOMPARE(List().GetItemCount(), 3);
        QVERIFY(RowOf("folder") >= 0);
        QCOMPARE(Frame()->windowTitle(), strTitle);
        QCOMPARE(ReadFile(m_pTree->filePath("folder/inner")).size(), 3000);
        QVERIFY(!QFileInfo::exists(m_trash + "/files"));
    }

    // The same name again keeps the first in the trash.
    void aSecondItemOfTheSameNameKeepsTheFirst() {
        ShowWindow(m_pTree->path());
        m_dialogs.m_answers = {QMessageBox::Yes, QMessageBox::Yes};
        TrashFromMenu("file");
        WriteFile(m_pTree->filePath("file"), 7);
        Document()->UpdateAllViews(nullptr);
        List().CommitRows();
        TrashFromMenu("file");
        QCOMPARE(ReadFile(Trashed("file")).size(), 1000);
        QCOMPARE(ReadFile(Trashed("file.2")).size(), 7);
    }

    // An item gone since the list was read: its path and the system's text, and the rows
    // stay as they were.
    void anItemThatCannotBeMovedIsNamedWithTheSystemsText() {
        ShowWindow(m_pTree->path());
        QVERIFY(QFile::remove(m_pTree->filePath("other")));
        m_dialogs.m_answers = {QMessageBox::Yes};
        TrashFromMenu("other");
        QCOMPARE(m_dialogs.m_messages.size(), 2);
        QCOMPARE(m_dialogs.m_messages[1],
                 CResString::Load(IDS_TRASH_FAILED)
                     .arg(m_pTree->filePath("other"), QString::fromUtf8(std::strerror(ENOENT))));
        QCOMPARE(List().GetItemCount(), 3);
    }

    // A read-only mount: no trash takes the item, the message says so and the bytes stay.
    void anItemOnAReadOnlyMountStays() {
        const QString strMount = m_pTree->filePath("ro");
        QDir().mkpath(strMount);
        const QByteArray mount = QFile::encodeName(strMount);
        if (::mount("tmpfs", mount.constData(), "tmpfs", 0, "size=1m") != 0) {
            QSKIP(qPrintable("no tmpfs can be mounted here: " + QString(std::strerror(errno))));
        }
        WriteFile(strMount + "/kept", 2000);
        const bool bReadOnly =
            ::mount(nullptr, mount.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
        const int nError = errno;
        if (bReadOnly) {
            ShowWindow(strMount);
            m_dialogs.m_answers = {QMessageBox::Yes};
            TrashFromMenu("kept");
        }
        const QStringList messages = m_dialogs.m_messages;
        const int nRows = bReadOnly ? List().GetItemCount() : 0;
        const QByteArray kept = ReadFile(strMount + "/kept");
        ::umount2(mount.constData(), MNT_DETACH);
        if (!bReadOnly) {
            QSKIP(qPrintable("the tmpfs cannot be made read-only: " +
                             QString(std::strerror(nError))));
        }
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages[1],
                 CResString::Load(IDS_TRASH_NO_TRASH)
                     .arg(strMount + "/kept", QString::fromUtf8(std::strerror(EROFS))));
        QCOMPARE(nRows, 1);
        QCOMPARE(kept.size(), 2000);
    }

    // A home trash that is a link could hand the item to whoever owns where it leads: the item
    // stays, and the message names the link.
    void aTrashThatIsALinkIsRefusedAndNamed() {
        QTemporaryDir stranger;
        QVERIFY(QDir().mkpath(stranger.filePath("files")) &&
                QDir().mkpath(stranger.filePath("info")));
        QVERIFY(QDir().mkpath(QFileInfo(m_trash).path()));
        QVERIFY(QFile::link(stranger.path(), m_trash));
        ShowWindow(m_pTree->path());
        m_dialogs.m_answers = {QMessageBox::Yes};
        TrashFromMenu("file");
        QFile::remove(m_trash);  // before any check, so that no later test meets the link
        QCOMPARE(m_dialogs.m_messages.size(), 2);
        QCOMPARE(
            m_dialogs.m_messages[1],
            CResString::Load(IDS_TRASH_NO_TRASH)
                .arg(m_pTree->filePath("file"), CResString::Load(IDS_TRASH_IS_LINK).arg(m_trash)));
        QCOMPARE(List().GetItemCount(), 3);
        QCOMPARE(ReadFile(m_pTree->filePath("file")).size(), 1000);
        QVERIFY(QDir(stranger.filePath("files")).isEmpty());
        QVERIFY(QDir(stranger.filePath("info")).isEmpty());
    }

    // The tree was read at p/top; p went elsewhere and a new p/top was made with a file of the
    // same name. Delete names the old file's figures: it must not move the new one.
    void aRenameAboveTheKeptRootMakesDeleteRefuse() {
        const QString strTop = m_pTree->filePath("p/top");
        WriteFile(strTop + "/g", 3000);
        ShowWindow(strTop);
        QVERIFY(QDir().rename(m_pTree->filePath("p"), m_pTree->filePath("p2")));
        WriteText(strTop + "/g", "NEW");
        FocusRow(RowOf("g"));
        m_dialogs.m_answers = {QMessageBox::Yes};
        QTest::keyClick(&List(), Qt::Key_Delete);
        QCOMPARE(m_dialogs.m_messages,
                 QStringList{CResString::Load(IDS_ITEM_REFUSED)
                                 .arg(strTop + "/g",
                                      CResString::Load(IDS_ITEM_ROOT_REPLACED).arg(strTop))});
        QCOMPARE(ReadFile(strTop + "/g"), QByteArray("NEW"));
        QCOMPARE(ReadFile(m_pTree->filePath("p2/top/g")).size(), 3000);
        QVERIFY(!QFileInfo::exists(m_trash + "/files"));
    }

    // The item is resolved again once the question is answered: a folder put in the file's
    // place meanwhile is not moved, and neither is the file.
    void anItemSwappedWhileTheQuestionStandsIsNotMoved() {
        ShowWindow(m_pTree->path());
        const QString strFile = m_pTree->filePath("file");
        m_dialogs.m_onQuestion = [&] {
            QVERIFY(QDir().rename(strFile, m_pTree->filePath("file-was")));
            WriteFile(strFile + "/inside", 77);
        };
        m_dialogs.m_answers = {QMessageBox::Yes};
        TrashFromMenu("file");
        QCOMPARE(m_dialogs.m_messages.size(), 2);
        QVERIFY(m_dialogs.m_messages[0].contains("1,000 Bytes"));
        QCOMPARE(m_dialogs.m_messages[1],
                 CResString::Load(IDS_ITEM_REFUSED)
                     .arg(strFile, CResString::Load(IDS_ITEM_KIND_DIFFERS)
                                       .arg(CResString::Load(IDS_ITEM_KIND_FILE),
                                            CResString::Load(IDS_ITEM_KIND_FOLDER))));
        QCOMPARE(ReadFile(strFile + "/inside").size(), 77);
        QCOMPARE(ReadFile(m_pTree->filePath("file-was")).size(), 1000);
        QVERIFY(!QFileInfo::exists(m_trash + "/files"));
        QVERIFY(RowOf("file") >= 0);
    }

    // A folder shown whose children's paths pass PATH_MAX: the trash and the properties reach
    // them through descriptors, and a helper, which only takes a path, is not started: the
    // message says the path is too long for it.
    void anItemBeyondPathMaxIsTrashedButNotHandedToAHelper() {
        QString strFolder = m_pTree->path();
        const QString strLevel(200, QLatin1Char('d'));
        while (strFolder.size() + 1 + 2 * 201 < PATH_MAX) {
            strFolder += "/" + strLevel;
        }
        const QString strName(250, QLatin1Char('f'));
        const QString strItem = strFolder + "/" + strName;
        WriteFile(strFolder + "/short", 1);
        {
            const int nFolder = ::open(QFile::encodeName(strFolder).constData(), O_PATH);
            const int nFile =
                ::openat(nFolder, QFile::encodeName(strName).constData(), O_WRONLY | O_CREAT, 0644);
            QVERIFY(nFile >= 0 && ::write(nFile, "12345", 5) == 5);
            ::close(nFile);
            ::close(nFolder);
        }
        QVERIFY(strItem.toUtf8().size() >= PATH_MAX);
        ShowWindow(strFolder);
        CFakeLauncher launcher;
        m_dialogs.m_nChooseID = ID_ITEM_OPEN;
        QRect rect;
        QVERIFY(List().GetItemRect(RowOf(strName), rect, LVIR_BOUNDS));
        View()->OnRButtonDown(rect.center());
        QVERIFY(launcher.m_started.empty());
        QCOMPARE(m_dialogs.m_messages.size(), 1);
        QVERIFY2(m_dialogs.m_messages[0].contains("ENAMETOOLONG"),
                 qPrintable(m_dialogs.m_messages[0]));
        QString strSize;
        m_dialogs.m_onDialog = [&](QDialog& dialog) {
            strSize = dialog.findChild<QLabel*>("size")->text();
        };
        m_dialogs.m_nChooseID = ID_ITEM_PROPERTIES;
        View()->OnRButtonDown(rect.center());
        QCOMPARE(strSize, QStringLiteral("5 バイト"));
        m_dialogs.m_answers = {QMessageBox::Yes};
        TrashFromMenu(strName);
        QCOMPARE(m_dialogs.m_messages.size(), 2);  // the question alone
        QCOMPARE(ReadFile(m_trash + "/files/" + strName.left(245)), QByteArray("12345"));
        QVERIFY(ReadFile(m_trash + "/info/" + strName.left(245) + ".trashinfo")
                    .contains("Path=" + QFile::encodeName(strItem) + "\n"));
        QCOMPARE(RowOf(strName), -1);
    }

    // Entering a folder after a click on its row leaves it the entry clicked: the command is
    // greyed, and refused with a message if it comes all the same.
    void theShownFolderAndThoseAboveCannotBeTrashed() {
        const QString strTree = m_pTree->path();
        ShowWindow(strTree);
        QVERIFY(View()->GetItemCommands()->CanTrash((strTree + "/file").toStdString()));
        for (const QString& strPath : {strTree, QFileInfo(strTree).path(), QString("/")}) {
            QVERIFY2(!View()->GetItemCommands()->CanTrash(strPath.toStdString()),
                     qPrintable(strPath));
        }

        QRect rect;
        QVERIFY(List().GetItemRect(RowOf("folder"), rect, LVIR_BOUNDS));
        View()->OnRButtonDown(rect.center());  // the menu closes without a choice
        View()->OnLButtonDblClk(rect.center());
        QCOMPARE(Document()->GetFolder(), (strTree + "/folder").toStdString());
        // A name that only begins like the folder shown is no folder above it.
        QVERIFY(View()->GetItemCommands()->CanTrash((strTree + "/fold").toStdString()));
        CCmdUI state(ID_ITEM_TRASH);
        QVERIFY(Frame()->OnCmdMsg(ID_ITEM_TRASH, &state));
        QVERIFY(!state.m_bEnabled);
        m_dialogs.m_answers = {QMessageBox::Yes};
        View()->OnCmdMsg(ID_ITEM_TRASH, nullptr);
        QCOMPARE(m_dialogs.m_messages, QStringList{CResString::Load(IDS_TRASH_SHOWN_FOLDER)});
        QCOMPARE(ReadFile(m_pTree->filePath("folder/inner")).size(), 3000);
        QVERIFY(!QFileInfo::exists(m_trash + "/files"));
    }
};

QTEST_MAIN(ItemTrashTest)
#include "itemtrash_test.moc"

// SPDX-License-Identifier: MIT
// The properties of an item, as the item menu and the "properties" verb show them.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <clocale>
#include <ctime>
#include <map>
#include <memory>
#include <optional>

#include "document/braskdoc.h"
#include "fw/dialogservice.h"
#include "fw/processlauncher.h"
#include "fw/resstring.h"
#include "fw/shellexecute.h"
#include "fw/winapp.h"
#include "itemcommands/itemcommands.h"
#include "itemcommands/propertiesdialog.h"
#include "res/brasktables.h"
#include "res/resource.h"
#include "settings/brasksettings.h"

namespace {

using Argv = std::vector<std::string>;

// Records what would be started and starts nothing.
class CRecordingLauncher : public CProcessLauncher {
public:
    // Returning 0 without calling the handler lets a start look successful to its caller, so a
    // program launched by mistake shows up in m_started, which the properties test requires to be
    // empty.
    int Start(const Argv& argv, CProgramWatch::FailureHandler) override {
        m_started.push_back(argv);
        return 0;
    }
    std::optional<std::string> Capture(const Argv&) override { return std::nullopt; }

    std::vector<Argv> m_started;
};

// Keeps the dialog's value labels instead of showing it: once a folder's figures are
// counted, as a user who waits for them sees them, or at once when it is closed at once.
class CRecordingDialogs : public CDialogService {
public:
    // Returns without running the dialog's own loop, so what the tests look at is copied out here:
    // the caller may destroy the dialog and its labels once this returns.
    int RunModal(QDialog& dialog) override {
        ++m_nRuns;
        m_pOwner = dialog.parentWidget();
        auto* pProperties = dynamic_cast<CPropertiesDialog*>(&dialog);
        // qWaitFor runs the event loop, which lets the figures of a count reach the dialog. After
        // 10 s it gives up with a warning, and the labels are kept as they stand for the test's
        // comparisons to judge. A dialog of another class is null after the cast and is not waited
        // for.
        if (pProperties != nullptr && !m_bCloseAtOnce &&
            !QTest::qWaitFor([&] { return !pProperties->IsCounting(); }, 10000)) {
            qWarning("The folder is still being counted");
        }
        for (const QLabel* pLabel : dialog.findChildren<QLabel*>()) {
            // The object name is the key the tests look up, such as "size"; a label without one is
            // skipped.
            if (!pLabel->objectName().isEmpty()) {
                m_labels[pLabel->objectName()] = pLabel->text();
                m_formats[pLabel->objectName()] = pLabel->textFormat();
            }
        }
        return QDialog::Rejected;
    }
    QMessageBox::StandardButton ShowMessage(QWidget*, const QString& strText, QMessageBox::Icon,
                                            QMessageBox::StandardButtons) override {
        m_messages << strText;
        return QMessageBox::Ok;
    }

    // Has to be set in the test itself, since init() replaces the whole fake before each one.
    bool m_bCloseAtOnce = false;
    int m_nRuns = 0;
    QStringList m_messages;
    // Kept for comparing the address: a test's owner is a local widget, so this dangles once that
    // test has returned.
    QWidget* m_pOwner = nullptr;
    // Looking up a missing key with [] inserts an empty string, so whether a label was there at
    // all can be told only by count().
    std::map<QString, QString> m_labels;
    std::map<QString, Qt::TextFormat> m_formats;
};

// Creates a file with exactly these name bytes (QFile would go through a QString).
void MakeFile(const std::string& strPath, const std::string& strContent = {}) {
    // O_TRUNC lets init() write file.txt afresh before each test. The umask may narrow 0644, so a
    // test that compares permissions sets them with chmod.
    const int fd = ::open(strPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A failed check returns from this helper alone: the test is marked as failed, but its caller
    // runs on.
    QVERIFY2(fd >= 0, strPath.c_str());
    QCOMPARE(::write(fd, strContent.data(), strContent.size()),
             static_cast<ssize_t>(strContent.size()));
    ::close(fd);
}

std::string Bytes(const QString& str) {
    return QFile::encodeName(str).toStdString();
}

}  // namespace

class PropertiesTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    CRecordingLauncher m_launcher;
    CRecordingDialogs m_dialogs;
    // Both scoped objects hold the address of a fake declared above them, so they are destroyed
    // before the fakes. init() assigns to the fakes in place for the same reason: the addresses
    // must stay valid for the whole run.
    CScopedLauncher m_launcherInForce{&m_launcher};
    CScopedDialogService m_dialogsInForce{&m_dialogs};
    CBraskTables m_tables;
    // A settings store of the test's own.
    std::unique_ptr<QSettings> m_pStore;
    std::unique_ptr<CBraskSettings> m_pSettings;
    std::unique_ptr<CBraskDoc> m_pDocument;
    std::unique_ptr<CWinApp> m_pApp;
    QWidget m_commandsOwner;
    std::unique_ptr<CItemCommands> m_pCommands;

    std::string Path(const char* pszName) const { return Bytes(m_dir.path()) + "/" + pszName; }

private slots:
    void initTestCase() {
        // The dialog's times are compared in UTC.
        qputenv("TZ", "UTC");
        // Makes the C library take up the new TZ; without it local times could still be worked out
        // in the zone it had read before.
        tzset();
        QVERIFY(m_dir.isValid());
        m_pStore = std::make_unique<QSettings>(m_dir.filePath(QStringLiteral("settings.ini")),
                                               QSettings::IniFormat);
        m_pSettings = std::make_unique<CBraskSettings>(*m_pStore);
        m_pDocument = std::make_unique<CBraskDoc>(*m_pSettings);
        m_pApp = std::make_unique<CWinApp>(&m_tables);
        // The app has to exist by now: building the commands makes them its properties provider,
        // which is how the "properties" verb finds them. The next line checks that.
        m_pCommands = std::make_unique<CItemCommands>(*m_pDocument, m_commandsOwner);
        QCOMPARE(m_pApp->GetPropertiesProvider(), m_pCommands.get());
    }

    void cleanupTestCase() {
        // Taken down in the reverse order of building. The commands go first, while the app is
        // still there to show that they have withdrawn as its provider.
        m_pCommands.reset();
        QCOMPARE(m_pApp->GetPropertiesProvider(), nullptr);
        m_pApp.reset();
        m_pDocument.reset();
        m_pSettings.reset();
        m_pStore.reset();
    }

    void init() {
        m_launcher = CRecordingLauncher();
        m_dialogs = CRecordingDialogs();
        MakeFile(Path("file.txt"), "text");
    }

    // A folder shows what lies below it, as the list sums it: its own size on disk is no
    // guide. Every kind shows its owner, group and permissions.
    void propertiesShowsPathSizeTypeOwnerPermissionsAndTimes_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("permissions");
        QTest::addColumn<QString>("contents");  // a folder's
        // The <b> in the name would vanish as markup if the path label took rich text.
        QTest::newRow("file") << QByteArray("big <b>file.bin") << QStringLiteral("1,234,567 バイト")
                              << QStringLiteral("ファイル") << QStringLiteral("-rw-r----- (0640)")
                              << QString();
        // 1000 + 234 + 11 = 1,245 bytes. The three files are "one", "two" and the link, which
        // counts as a file; the one folder is "deeper", as the folder shown does not count itself.
        QTest::newRow("folder") << QByteArray("full folder") << QStringLiteral("1,245 バイト")
                                << QStringLiteral("フォルダ") << QStringLiteral("drwxr-x--- (0750)")
                                << QStringLiteral("3 個のファイル、1 個のフォルダ");
        // The size is the length of the target text "file.txt", 8 bytes; following the link would
        // give the 4 bytes of that file.
        QTest::newRow("symbolic link") << QByteArray("link") << QStringLiteral("8 バイト")
                                       << QStringLiteral("シンボリック リンク")
                                       << QStringLiteral("lrwxrwxrwx (0777)") << QString();
        QTest::newRow("pipe") << QByteArray("pipe") << QStringLiteral("0 バイト")
                              << QStringLiteral("その他") << QStringLiteral("prw------- (0600)")
                              << QString();
    }
    void propertiesShowsPathSizeTypeOwnerPermissionsAndTimes() {
        QFETCH(QByteArray, name);
        QFETCH(QString, size);
        QFETCH(QString, type);
        QFETCH(QString, permissions);
        QFETCH(QString, contents);
        const std::string strPath = Path(name.constData());
        // The type expected also picks what is made at strPath, so a new row needs one of these
        // four texts or nothing is created for it.
        if (type == QStringLiteral("ファイル")) {
            MakeFile(strPath);
            // Growing the empty file sets its length without writing 1,234,567 bytes.
            QVERIFY(QFile::resize(QFile::decodeName(strPath.c_str()), 1234567));
            QCOMPARE(::chmod(strPath.c_str(), 0640), 0);
        } else if (type == QStringLiteral("フォルダ")) {
            // 1000 + 234 bytes of files and a link of 11 below it.
            QVERIFY(QDir().mkpath(QFile::decodeName((strPath + "/deeper").c_str())));
            MakeFile(strPath + "/one", std::string(1000, 'x'));
            MakeFile(strPath + "/deeper/two", std::string(234, 'y'));
            // Seen from "deeper" the target would be "full folder/file.txt", which does not exist.
            // The link dangles, and its 11 bytes can come only from the link itself.
            QCOMPARE(::symlink("../file.txt", (strPath + "/deeper/link").c_str()), 0);
            QCOMPARE(::chmod(strPath.c_str(), 0750), 0);
        } else if (type == QStringLiteral("シンボリック リンク")) {
            QCOMPARE(::symlink("file.txt", strPath.c_str()), 0);  // 8 bytes of target
        } else if (type == QStringLiteral("その他")) {
            QCOMPARE(::mkfifo(strPath.c_str(), 0600), 0);
        }
        // 1000000000 s after the epoch: 2001-09-09 01:46:40 UTC; 2000000000 s: 2033-05-18.
        const timespec times[2] = {{2000000000, 0}, {1000000000, 0}};
        // times[0] is the access time and times[1] the modification time. This comes last because
        // adding entries to a folder would renew its modification time, and NOFOLLOW stamps the
        // link instead of file.txt. An access time ahead of the others also keeps a relatime mount
        // from renewing it when the folder is read.
        QCOMPARE(::utimensat(AT_FDCWD, strPath.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);

        QWidget owner;
        const CShellResult result = CShellExecute::Execute(strPath, "properties", &owner);
        // Removed before the checks, since a failed check leaves the function at once. This call
        // deals with the folder and does nothing for the other kinds, which the unlink after it
        // removes.
        QDir(QFile::decodeName(strPath.c_str())).removeRecursively();
        ::unlink(strPath.c_str());
        QVERIFY(result.m_bStarted);
        QCOMPARE(m_dialogs.m_nRuns, 1);
        QCOMPARE(m_dialogs.m_pOwner, &owner);
        QVERIFY(m_launcher.m_started.empty());
        QCOMPARE(m_dialogs.m_labels[QStringLiteral("path")], QFile::decodeName(strPath.c_str()));
        QCOMPARE(m_dialogs.m_formats[QStringLiteral("path")], Qt::PlainText);
        QCOMPARE(m_dialogs.m_labels[QStringLiteral("size")], size);
        // Counted before any lookup of "contents" with [], which would add the key and make the
        // count 1 for a file too.
        QCOMPARE(m_dialogs.m_labels.count(QStringLiteral("contents")),
                 contents.isEmpty() ? 0u : 1u);
        if (!contents.isEmpty()) {
            QCOMPARE(m_dialogs.m_labels[QStringLiteral("contents")], contents);
        }
        QCOMPARE(m_dialogs.m_labels[QStringLiteral("type")], type);
        QCOMPARE(m_dialogs.m_labels[QStringLiteral("permissions")], permissions);
        // What the test creates belongs to its effective user, so the expected name and number are
        // asked of the system and not fixed here.
        const passwd* pUser = ::getpwuid(::geteuid());
        QVERIFY(pUser != nullptr);
        QCOMPARE(
            m_dialogs.m_labels[QStringLiteral("owner")],
            QStringLiteral("%1 (%2)").arg(QString::fromLocal8Bit(pUser->pw_name)).arg(::geteuid()));
        const group* pGroup = ::getgrgid(::getegid());
        QVERIFY(pGroup != nullptr);
        QCOMPARE(m_dialogs.m_labels[QStringLiteral("group")],
                 QStringLiteral("%1 (%2)")
                     .arg(QString::fromLocal8Bit(pGroup->gr_name))
                     .arg(::getegid()));
        QCOMPARE(m_dialogs.m_labels[QStringLiteral("modified")],
                 QStringLiteral("2001-09-09 01:46:40"));
        QCOMPARE(m_dialogs.m_labels[QStringLiteral("accessed")],
                 QStringLiteral("2033-05-18 03:33:20"));
        // The change time cannot be set through utimensat, so there is no fixed value to compare.
        QVERIFY(!m_dialogs.m_labels[QStringLiteral("changed")].isEmpty());
    }

    // Through a descriptor the dialog shows the object opened, whatever took its path since,
    // and a folder's contents are walked from it: a path only names it.
    void propertiesReadTheItemThroughItsDescriptor() {
        const std::string strPath = Path("opened");
        QVERIFY(QDir().mkpath(QFile::decodeName((strPath + "/inner").c_str())));
        MakeFile(strPath + "/inner/one", std::string(300, 'x'));
        // An O_PATH descriptor stays with the folder itself: the rename below does not detach it,
        // while strPath comes to mean the new file.
        const int nItem = ::open(strPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(nItem >= 0);
        QCOMPARE(::rename(strPath.c_str(), Path("opened-was").c_str()), 0);
        MakeFile(strPath, "a file now");
        QWidget owner;
        const CShellResult result = CShellExecute::Properties(nItem, strPath, &owner);
        ::close(nItem);
        ::unlink(strPath.c_str());
        QDir(QFile::decodeName(Path("opened-was").c_str())).removeRecursively();
        QVERIFY(result.m_bStarted);
        QCOMPARE(m_dialogs.m_nRuns, 1);
        QCOMPARE(m_dialogs.m_labels[QStringLiteral("path")], QFile::decodeName(strPath.c_str()));
        QCOMPARE(m_dialogs.m_labels[QStringLiteral("type")], QStringLiteral("フォルダ"));
        // 300 bytes is inner/one, reached through the descriptor; the file now at strPath holds
        // 10.
        QCOMPARE(m_dialogs.m_labels[QStringLiteral("size")], QStringLiteral("300 バイト"));
        QCOMPARE(m_dialogs.m_labels[QStringLiteral("contents")],
                 QStringLiteral("1 個のファイル、1 個のフォルダ"));
        // strPath is gone by now as well, so EBADF rather than ENOENT shows that the descriptor is
        // what gets judged.
        QCOMPARE(CShellExecute::Properties(-1, strPath, &owner).m_nError, EBADF);
    }

    // Closed before its count ends, the dialog is gone when the count would have reached it:
    // nothing is written to it, and the folder's size said that it was being counted.
    void aDialogClosedWhileItCountsIsNotWrittenTo() {
        const std::string strPath = Path("counted");
        // 200 folders with a file in each give the count enough to walk that it can still be
        // running when the dialog closes.
        for (int n = 0; n < 200; ++n) {
            QVERIFY(QDir().mkpath(QFile::decodeName((strPath + "/d" + std::to_string(n)).c_str())));
            MakeFile(strPath + "/d" + std::to_string(n) + "/f", std::string(10, 'x'));
        }
        m_dialogs.m_bCloseAtOnce = true;
        QWidget owner;
        QVERIFY(CShellExecute::Execute(strPath, "properties", &owner).m_bStarted);
        QTest::qWait(200);  // time for a count that outlived the dialog to hand over its figures
        QDir(QFile::decodeName(strPath.c_str())).removeRecursively();
        QCOMPARE(m_dialogs.m_nRuns, 1);
        // With m_bCloseAtOnce set RunModal handles no events before it reads the labels, so this
        // is the text the dialog was built with.
        QCOMPARE(m_dialogs.m_labels[QStringLiteral("size")], CResString::Load(IDS_PROP_COUNTING));
        QCOMPARE(m_dialogs.m_labels[QStringLiteral("contents")], QString());
    }

    void permissionsReadAsLsWritesThem_data() {
        QTest::addColumn<uint>("mode");
        QTest::addColumn<QString>("text");
        // The set-user-id bit takes the place of the owner's x: "s" where execute is set, as in
        // 4755, and "S" where it is not, as in 4644. The sticky bit does the same with t and T in
        // the last place.
        QTest::newRow("set-user-id") << uint(S_IFREG | 04755) << "-rwsr-xr-x (4755)";
        QTest::newRow("set-user-id, no execute") << uint(S_IFREG | 04644) << "-rwSr--r-- (4644)";
        QTest::newRow("set-group-id") << uint(S_IFREG | 02750) << "-rwxr-s--- (2750)";
        QTest::newRow("sticky") << uint(S_IFDIR | 01777) << "drwxrwxrwt (1777)";
        QTest::newRow("sticky, no execute") << uint(S_IFDIR | 01776) << "drwxrwxrwT (1776)";
        // Without permission bits the number is still padded to four digits.
        QTest::newRow("nothing") << uint(S_IFREG) << "---------- (0000)";
        QTest::newRow("character device") << uint(S_IFCHR | 0666) << "crw-rw-rw- (0666)";
        QTest::newRow("block device") << uint(S_IFBLK | 0660) << "brw-rw---- (0660)";
        QTest::newRow("socket") << uint(S_IFSOCK | 0755) << "srwxr-xr-x (0755)";
    }
    void permissionsReadAsLsWritesThem() {
        QFETCH(uint, mode);
        QFETCH(QString, text);
        QCOMPARE(CPropertiesDialog::PermissionsText(mode), text);
    }

    void anOwnerWithoutANameShowsItsNumber() {
        QCOMPARE(CPropertiesDialog::OwnerText(0), QStringLiteral("root (0)"));
        // 4000000000 lies above 2147483647, so an id passed through a signed 32-bit int would read
        // -294967296. The test counts on no account or group having this number.
        QCOMPARE(CPropertiesDialog::OwnerText(4000000000u), QStringLiteral("4000000000"));
        QCOMPARE(CPropertiesDialog::GroupText(4000000000u), QStringLiteral("4000000000"));
    }
};

// Creates the QApplication before the test object, which the QWidget member needs in order to be
// constructed.
QTEST_MAIN(PropertiesTest)
#include "properties_test.moc"

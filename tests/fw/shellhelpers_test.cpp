// SPDX-License-Identifier: MIT
// The helper programs behind the shell verbs when they cannot do their job: an application
// that needs a terminal, a helper that fails at once, the help page without a browser, and
// the file manager on the session bus that shows a file in its folder.
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <csignal>
#include <map>
#include <memory>
#include <optional>

#include "app/support/fakedialogs.h"
#include "fw/dialogservice.h"
#include "fw/filemanager.h"
#include "fw/processlauncher.h"
#include "fw/programwatch.h"
#include "fw/resourcetables.h"
#include "fw/resstring.h"
#include "fw/shellexecute.h"
#include "fw/winapp.h"
#include "res/brasktables.h"
#include "testscripts.h"

namespace {

using Argv = std::vector<std::string>;

// Records what would be started and starts nothing; Capture answers as xdg-mime would.
class CRecordingLauncher : public CProcessLauncher {
public:
    int Start(const Argv& argv, CProgramWatch::FailureHandler) override {
        m_started.push_back(argv);
        const auto it = m_programErrors.find(argv.at(0));
        return it != m_programErrors.end() ? it->second : 0;
    }
    std::optional<std::string> Capture(const Argv&) override { return m_strCaptureOutput; }

    std::vector<Argv> m_started;
    std::map<std::string, int> m_programErrors;     // program -> errno value of its start
    std::optional<std::string> m_strCaptureOutput;  // what the queried program "prints"
};

// Takes the calls a file manager takes, and answers with an error when told to.
class CFakeFileManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QList<QStringList> m_calls;  // the URIs of each ShowItems
    bool m_bRefuse = false;

public slots:
    void ShowItems(const QStringList& uris, const QString&) {
        m_calls << uris;
        if (m_bRefuse) {
            sendErrorReply(QDBusError::Failed, QStringLiteral("cannot show it"));
        }
    }
};

std::string Bytes(const QString& str) {
    return QFile::encodeName(str).toStdString();
}

// A script that writes its arguments, each ended by a NUL byte, to "name.args" next to it;
// the rename makes the file appear only once it is whole.
std::string ArgumentWriter() {
    return "#!/bin/sh\nprintf '%s\\0' \"$@\" > \"$0.args.tmp\" && mv \"$0.args.tmp\" \"$0.args\"\n";
}

// The arguments such a script wrote, once it has; nothing after 20 s.
std::optional<Argv> WrittenArguments(const std::string& strScript) {
    QFile file(QFile::decodeName(QByteArray::fromStdString(strScript + ".args")));
    for (QDeadlineTimer deadline(20000); !file.exists() && !deadline.hasExpired();) {
        QTest::qWait(20);
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    Argv argv;
    for (const QByteArray& arg : file.readAll().split('\0')) {
        argv.push_back(arg.toStdString());
    }
    argv.pop_back();  // after the last NUL
    return argv;
}

// Removes a file by its bytes when it goes: QTemporaryDir cannot remove one whose name is not
// UTF-8.
class CRemovedAtEnd {
public:
    explicit CRemovedAtEnd(std::string strPath) : m_strPath(std::move(strPath)) {}
    ~CRemovedAtEnd() { ::unlink(m_strPath.c_str()); }
    CRemovedAtEnd(const CRemovedAtEnd&) = delete;
    CRemovedAtEnd& operator=(const CRemovedAtEnd&) = delete;

private:
    std::string m_strPath;
};

// A session bus of the test's own: nothing of the machine's answers on it, and it ends with
// the test, even one that crashes.
class CPrivateBus {
public:
    explicit CPrivateBus(const QString& strFolder) {
        const QString strConfig = strFolder + QStringLiteral("/bus.conf");
        QFile config(strConfig);
        if (config.open(QIODevice::WriteOnly)) {
            config.write(
                "<busconfig><type>session</type><listen>unix:dir=" + QFile::encodeName(strFolder) +
                "</listen><policy context=\"default\"><allow send_destination=\"*\" "
                "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                "<allow own=\"*\"/></policy></busconfig>");
        }
        config.close();
        m_daemon.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + strConfig, QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")});
        while (m_daemon.waitForReadyRead(20000) && !m_daemon.canReadLine()) {
        }
        m_address = m_daemon.readLine().trimmed();
    }
    ~CPrivateBus() {
        m_daemon.terminate();
        m_daemon.waitForFinished();
    }
    CPrivateBus(const CPrivateBus&) = delete;
    CPrivateBus& operator=(const CPrivateBus&) = delete;

    const QByteArray& Address() const { return m_address; }

private:
    QProcess m_daemon;
    QByteArray m_address;
};

// The fake file manager on a bus for as long as it lives, on a connection of its own.
class CServedFileManager {
public:
    explicit CServedFileManager(const QByteArray& address)
        : m_connection(QDBusConnection::connectToBus(QString::fromLatin1(address), kName)) {
        m_bServed = m_connection.registerObject(QStringLiteral("/org/freedesktop/FileManager1"),
                                                &m_fileManager, QDBusConnection::ExportAllSlots) &&
                    m_connection.registerService(QStringLiteral("org.freedesktop.FileManager1"));
    }
    ~CServedFileManager() {
        m_connection.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
        m_connection.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
        QDBusConnection::disconnectFromBus(kName);
    }
    CServedFileManager(const CServedFileManager&) = delete;
    CServedFileManager& operator=(const CServedFileManager&) = delete;

    bool IsServed() const { return m_bServed; }
    CFakeFileManager& FileManager() { return m_fileManager; }

private:
    static inline const QString kName = QStringLiteral("brask-test-file-manager");
    CFakeFileManager m_fileManager;
    QDBusConnection m_connection;
    bool m_bServed = false;
};

const char* const kEnvNames[] = {"PATH",
                                 "XDG_DATA_HOME",
                                 "XDG_DATA_DIRS",
                                 "XDG_CONFIG_HOME",
                                 "XDG_CONFIG_DIRS",
                                 "XDG_CURRENT_DESKTOP"};

QString ExitText(const char* pszProgram, int nCode) {
    return QStringLiteral("プログラム %1 がエラーで終了しました (終了コード %2)。")
        .arg(QLatin1String(pszProgram))
        .arg(nCode);
}

}  // namespace

class ShellHelpersTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // The program's texts, which the messages are compared with.
    CBraskTables m_tables;
    CScopedResourceTables m_tablesInForce{m_tables};
    std::unique_ptr<CPrivateBus> m_pBus;
    CFakeDialogs m_dialogs;
    CRecordingLauncher m_launcher;
    CScopedDialogService m_dialogsInForce{&m_dialogs};
    CScopedLauncher m_launcherInForce{&m_launcher};
    std::map<std::string, std::optional<QByteArray>> m_savedEnv;
    std::string m_strBin;  // a folder of stand-ins, first in PATH

    std::string Path(const std::string& strName) const {
        return Bytes(m_dir.path()) + "/" + strName;
    }

    // PATH: the stand-ins, then, when bSystem, the machine's own programs.
    void SetPath(bool bSystem) {
        QByteArray path = QByteArray::fromStdString(m_strBin);
        if (bSystem) {
            path += ":" + m_savedEnv["PATH"].value_or("/usr/bin:/bin");
        }
        qputenv("PATH", path);
    }

    // brask-term-ed.desktop, which runs the stand-in brask-term-ed in a terminal, the default
    // for text/plain as the desktop's mimeapps.list says.
    void InstallTerminalHandler() {
        MakeExecutable(m_strBin + "/brask-term-ed", ArgumentWriter());
        MakeFile(Path("data/applications/brask-term-ed.desktop"),
                 "[Desktop Entry]\nType=Application\nName=Term Ed\nExec=brask-term-ed --x %f\n"
                 "Terminal=true\nMimeType=text/plain;\n");
        MakeFile(Path("data/applications/mimeapps.list"),
                 "[Default Applications]\ntext/plain=brask-term-ed.desktop\n");
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        for (const char* pszName : kEnvNames) {
            m_savedEnv[pszName] =
                qEnvironmentVariableIsSet(pszName) ? std::optional(qgetenv(pszName)) : std::nullopt;
        }
        // Before anything asks for the session bus: the connection is made once.
        m_pBus = std::make_unique<CPrivateBus>(m_dir.path());
        QVERIFY2(!m_pBus->Address().isEmpty(), "dbus-daemon did not start");
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_pBus->Address());
        // A loaded machine may take seconds to run even a script that fails at once.
        CProgramWatch::SetWatchTime(std::chrono::minutes(1));
        m_strBin = Path("bin");
    }

    void cleanupTestCase() {
        CProgramWatch::SetWatchTime(std::chrono::seconds(5));
        m_pBus.reset();
    }

    void init() {
        m_dialogs = CFakeDialogs();
        m_launcher = CRecordingLauncher();
        // Only the test's own applications, and no desktop that answers for itself.
        for (const char* pszDir : {"bin", "data/applications", "dirs", "config", "config-dirs"}) {
            QDir(Path(pszDir).c_str()).removeRecursively();
            QVERIFY(QDir().mkpath(QFile::decodeName(Path(pszDir).c_str())));
        }
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(Path("data")));
        qputenv("XDG_DATA_DIRS", QByteArray::fromStdString(Path("dirs")));
        // The shared MIME database, which tells a file's type, without the machine's
        // applications.
        QVERIFY(QFile::link(QStringLiteral("/usr/share/mime"),
                            QFile::decodeName(Path("dirs/mime").c_str())));
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(Path("config")));
        qputenv("XDG_CONFIG_DIRS", QByteArray::fromStdString(Path("config-dirs")));
        qputenv("XDG_CURRENT_DESKTOP", "X-Generic");
        SetPath(true);
        MakeFile(Path("notes.txt"), "some text\n");
    }

    void cleanup() {
        for (const auto& [strName, value] : m_savedEnv) {
            if (value) {
                qputenv(strName.c_str(), *value);
            } else {
                qunsetenv(strName.c_str());
            }
        }
    }

    void aHelperThatFailsAtOnceIsNamedWithWhatItWrote_data() {
        QTest::addColumn<QByteArray>("script");  // the stand-in xdg-open's body
        QTest::addColumn<QString>("message");
        QTest::newRow("exit status and standard error")
            << QByteArray("echo 'xdg-open: no method available for opening' >&2\nexit 3")
            << ExitText("xdg-open", 3) +
                   "\nxdg-open のエラー出力:\nxdg-open: no method available for opening";
        QTest::newRow("only the last lines")
            << QByteArray(
                   "for n in 1 2 3 4 5 6 7; do echo \"line $n\" >&2; echo >&2; done\n"
                   "exit 1")
            << ExitText("xdg-open", 1) +
                   "\nxdg-open のエラー出力:\nline 3\nline 4\nline 5\nline 6\nline 7";
        QTest::newRow("nothing on standard error")
            << QByteArray("echo 'not an error' \nexit 2") << ExitText("xdg-open", 2);
        QTest::newRow("a signal")
            << QByteArray("echo dying >&2\nkill -TERM $$")
            << QStringLiteral(
                   "プログラム xdg-open が異常終了しました (シグナル SIGTERM)。\n"
                   "xdg-open のエラー出力:\ndying");
    }
    void aHelperThatFailsAtOnceIsNamedWithWhatItWrote() {
        QFETCH(QByteArray, script);
        QFETCH(QString, message);
        const CScopedLauncher realLauncher(nullptr);
        MakeExecutable(m_strBin + "/xdg-open", "#!/bin/sh\n" + script.toStdString() + "\n");
        SetPath(false);
        QVERIFY(CShellExecute::Open(Path("notes.txt")).m_bStarted);
        QVERIFY(m_dialogs.m_messages.isEmpty());  // not before it has failed
        QTRY_COMPARE_WITH_TIMEOUT(m_dialogs.m_messages, QStringList{message}, 20000);
    }

    // What a message keeps of a long standard error.
    void theFailureTextKeepsTheEndOfStandardError_data() {
        QTest::addColumn<QByteArray>("error");
        QTest::addColumn<QString>("shown");  // after the heading line
        QTest::newRow("carriage returns and blank lines")
            << QByteArray("a\r\n\r\n  \n\tb\r\n") << QStringLiteral("a\n\tb");
        const QByteArray longLine(1500, 'x');
        QTest::newRow("a last line too long alone")
            << "first\n" + longLine + "END\n"
            << QStringLiteral("…") + QString(996, QLatin1Char('x')) + QStringLiteral("END");
        QTest::newRow("lines beyond the bound left out")
            << "gone\n" + QByteArray(600, 'y') + "\n" + QByteArray(399, 'z') + "\n"
            << QString(600, QLatin1Char('y')) + "\n" + QString(399, QLatin1Char('z'));
        QTest::newRow("not UTF-8")
            << QByteArray("bad \xff byte\n") << QStringLiteral("bad \uFFFD byte");
    }
    void theFailureTextKeepsTheEndOfStandardError() {
        QFETCH(QByteArray, error);
        QFETCH(QString, shown);
        const QString strText =
            CShellExecute::ProgramFailureText({"lp", 1, 0, error.toStdString()});
        QCOMPARE(strText, ExitText("lp", 1) + "\nlp のエラー出力:\n" + shown);
    }

    void onlyAFailureWithinTheWatchTimeIsReported_data() {
        QTest::addColumn<int>("status");  // as waitpid gives it
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("reported");
        QTest::newRow("exit 0 at once") << 0 << 0 << false;
        QTest::newRow("exit 3 at once") << (3 << 8) << 0 << true;
        QTest::newRow("a signal at once") << SIGSEGV << 0 << true;
        QTest::newRow("exit 3 after the watch time") << (3 << 8) << 61 << false;
        QTest::newRow("a signal after the watch time") << SIGKILL << 61 << false;
    }
    void onlyAFailureWithinTheWatchTimeIsReported() {
        QFETCH(int, status);
        QFETCH(int, seconds);
        QFETCH(bool, reported);
        QCOMPARE(CProgramWatch::IsEarlyFailure(status, std::chrono::seconds(seconds)), reported);
    }

    // F1 with a browser helper that gives up: the help's own failure, then the helper's.
    void helpSaysWhyTheBrowserDidNotOpen() {
        const CScopedLauncher realLauncher(nullptr);
        const std::string strPage = Path("help.html");
        MakeFile(strPage, "<html></html>");
        MakeExecutable(m_strBin + "/xdg-open",
                       "#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\n"
                       "exit 3\n");
        SetPath(false);
        CWinApp app;
        app.SetHelpFileCandidates({strPage});
        app.ShowHelp();
        const QString strPage16 = QString::fromStdString(strPage);
        QTRY_COMPARE_WITH_TIMEOUT(
            m_dialogs.m_messages,
            QStringList{CResString::Load(AFX_IDP_FAILED_TO_LAUNCH_HELP) + "\n" + strPage16 + "\n" +
                        ExitText("xdg-open", 3) +
                        "\nxdg-open のエラー出力:\nxdg-open: no method available for opening '" +
                        strPage16 + "'"},
            20000);
    }

    // The real xdg-mime reads the mimeapps.list; the terminal gets the handler and the path,
    // each as one argument; xdg-open is not asked.
    void openRunsATerminalApplicationInTheTerminalEmulator() {
        const CScopedLauncher realLauncher(nullptr);
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty(),
                 "xdg-mime (xdg-utils) is needed");
        InstallTerminalHandler();
        MakeExecutable(m_strBin + "/x-terminal-emulator", ArgumentWriter());
        MakeExecutable(m_strBin + "/xdg-open", ArgumentWriter());
        const std::string strPath = Path("it's a \"note\"; $(touch pwned) \xe9.txt");
        const CRemovedAtEnd removed(strPath);
        MakeFile(strPath, "some text\n");

        const CShellResult result = CShellExecute::Open(strPath);
        QVERIFY(result.m_bStarted);
        QCOMPARE(WrittenArguments(m_strBin + "/x-terminal-emulator"),
                 std::optional(Argv{"-e", "brask-term-ed", "--x", strPath}));
        QVERIFY(!QFile::exists(QFile::decodeName((m_strBin + "/xdg-open.args").c_str())));
        QVERIFY(m_dialogs.m_messages.isEmpty());
    }

    // The message names the application and says what it lacks; nothing else is tried.
    void withoutATerminalEmulatorTheMessageSaysSo() {
        const CScopedLauncher realLauncher(nullptr);
        InstallTerminalHandler();
        // xdg-mime as the mimeapps.list makes it answer; PATH holds no terminal emulator.
        MakeExecutable(m_strBin + "/xdg-mime",
                       "#!/bin/sh\n[ \"$*\" = 'query default text/plain' ] && "
                       "echo brask-term-ed.desktop\n");
        MakeExecutable(m_strBin + "/xdg-open", ArgumentWriter());
        SetPath(false);

        for (const CShellResult& result :
             {CShellExecute::Open(Path("notes.txt")), CShellExecute::Edit(Path("notes.txt"))}) {
            QVERIFY(!result.m_bStarted);
            QCOMPARE(result.m_nError, ENOENT);
            QCOMPARE(result.m_strProgram, std::string("x-terminal-emulator"));
            QCOMPARE(result.m_strTerminalFor, std::string("brask-term-ed"));
            QCOMPARE(
                CShellExecute::ProgramErrorText(result),
                QStringLiteral("brask-term-ed は端末の中で動くプログラムですが、端末エミュレータ "
                               "(x-terminal-emulator) がインストールされていないため、起動できま"
                               "せんでした。\nxterm などの端末エミュレータをインストールしてく"
                               "ださい。"));
        }
        QVERIFY(!QFile::exists(QFile::decodeName((m_strBin + "/xdg-open.args").c_str())));
    }

    void editRunsATerminalEditorInTheTerminalEmulator_data() {
        QTest::addColumn<QByteArray>("entry");         // after [Desktop Entry]
        QTest::addColumn<QByteArrayList>("failing");   // programs whose start fails (ENOENT)
        QTest::addColumn<QByteArrayList>("expected");  // "PATH": the item's path
        QTest::addColumn<bool>("started");
        const QByteArray terminal = "Exec=brask-term-ed %f\nTerminal=true\n";
        QTest::newRow("terminal editor")
            << terminal << QByteArrayList()
            << QByteArrayList{"x-terminal-emulator", "-e", "brask-term-ed", "PATH"} << true;
        QTest::newRow("no terminal emulator")
            << terminal << QByteArrayList{"x-terminal-emulator"}
            << QByteArrayList{"x-terminal-emulator", "-e", "brask-term-ed", "PATH"} << false;
        QTest::newRow("terminal editor not installed")
            << QByteArray("Exec=brask-gone-ed %f\nTerminal=true\n") << QByteArrayList()
            << QByteArrayList{"xdg-open", "PATH"} << true;
        QTest::newRow("Terminal=false")
            << QByteArray("Exec=brask-term-ed %f\nTerminal=false\n") << QByteArrayList()
            << QByteArrayList{"brask-term-ed", "PATH"} << true;
        QTest::newRow("Terminal in another group")
            << QByteArray("Exec=brask-term-ed %f\n[Desktop Action x]\nTerminal=true\n")
            << QByteArrayList() << QByteArrayList{"brask-term-ed", "PATH"} << true;
    }
    void editRunsATerminalEditorInTheTerminalEmulator() {
        QFETCH(QByteArray, entry);
        QFETCH(QByteArrayList, failing);
        QFETCH(QByteArrayList, expected);
        QFETCH(bool, started);
        MakeExecutable(m_strBin + "/brask-term-ed", ArgumentWriter());
        MakeFile(Path("data/applications/brask-ed.desktop"),
                 "[Desktop Entry]\nType=Application\n" + entry.toStdString());
        m_launcher.m_strCaptureOutput = "brask-ed.desktop\n";
        for (const QByteArray& program : failing) {
            m_launcher.m_programErrors[program.toStdString()] = ENOENT;
        }
        const std::string strPath = Path("notes.txt");
        const CShellResult result = CShellExecute::Edit(strPath);
        QCOMPARE(result.m_bStarted, started);
        Argv argv;
        for (const QByteArray& arg : expected) {
            argv.push_back(arg == "PATH" ? strPath : arg.toStdString());
        }
        QCOMPARE(m_launcher.m_started, std::vector<Argv>{argv});
    }

    void fileUrisKeepEveryByte_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("uri");
        QTest::newRow("plain") << QByteArray("/home/a/b.txt") << "file:///home/a/b.txt";
        QTest::newRow("blanks and signs")
            << QByteArray("/a b/#1?%;x.txt") << "file:///a%20b/%231%3F%25%3Bx.txt";
        QTest::newRow("UTF-8") << QByteArray("/写真") << "file:///%E5%86%99%E7%9C%9F";
        QTest::newRow("not UTF-8") << QByteArray("/latin\xe9") << "file:///latin%E9";
        QTest::newRow("unreserved") << QByteArray("/-._~") << "file:///-._~";
    }
    void fileUrisKeepEveryByte() {
        QFETCH(QByteArray, path);
        QFETCH(QString, uri);
        QCOMPARE(CFileManager::FileUri(path.toStdString()), uri);
    }

    // The file manager gets the file's URI and nothing else is started; a refusal opens the
    // folder after all. Its answers come in order: when the second call's fallback has run,
    // the first call's answer has been taken too.
    void exploreShowsAFileSelectedThroughTheFileManager() {
        CServedFileManager served(m_pBus->Address());
        QVERIFY(served.IsServed());
        QVERIFY(QDBusConnection::sessionBus().interface()->isServiceRegistered(
            QStringLiteral("org.freedesktop.FileManager1")));
        QVERIFY(QDir().mkpath(QFile::decodeName(Path("sub folder").c_str())));
        const std::string strFile = Path("sub folder/a b \xe9.txt");
        const CRemovedAtEnd removed(strFile);
        MakeFile(strFile, "x");
        // The temporary folder's name needs no escapes.
        const QString strUri = "file://" + m_dir.path() + "/sub%20folder/a%20b%20%E9.txt";

        QVERIFY(CShellExecute::Explore(strFile).m_bStarted);
        QTRY_COMPARE_WITH_TIMEOUT(served.FileManager().m_calls, QList<QStringList>{{strUri}},
                                  20000);
        served.FileManager().m_bRefuse = true;
        QVERIFY(CShellExecute::Explore(strFile).m_bStarted);
        QTRY_COMPARE_WITH_TIMEOUT(m_launcher.m_started,
                                  (std::vector<Argv>{{"xdg-open", Path("sub folder")}}), 20000);
        QCOMPARE(served.FileManager().m_calls.size(), 2);
        QVERIFY(m_dialogs.m_messages.isEmpty());
    }

    // No file manager on the bus: the folder through xdg-open, or the message when that is
    // missing too. A folder is opened as before, without the bus.
    void withoutAFileManagerTheFolderIsOpened_data() {
        QTest::addColumn<bool>("xdgOpenMissing");
        QTest::newRow("xdg-open") << false;
        QTest::newRow("xdg-open missing") << true;
    }
    void withoutAFileManagerTheFolderIsOpened() {
        QFETCH(bool, xdgOpenMissing);
        QVERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(
            QStringLiteral("org.freedesktop.FileManager1")));
        if (xdgOpenMissing) {
            m_launcher.m_programErrors["xdg-open"] = ENOENT;
        }
        QVERIFY(CShellExecute::Explore(Path("notes.txt")).m_bStarted);
        const std::vector<Argv> expected = {{"xdg-open", Bytes(m_dir.path())}};
        QTRY_COMPARE_WITH_TIMEOUT(m_launcher.m_started, expected, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(
            m_dialogs.m_messages,
            xdgOpenMissing
                ? QStringList{"プログラム xdg-open が見つからないため、起動できませんでした。\n"
                              "xdg-open は xdg-utils パッケージに入っています。インストールして"
                              "ください。"}
                : QStringList(),
            20000);

        m_launcher.m_started.clear();
        QVERIFY(QDir().mkpath(QFile::decodeName(Path("folder").c_str())));
        CShellExecute::Explore(Path("folder"));
        QCOMPARE(m_launcher.m_started, (std::vector<Argv>{{"xdg-open", Path("folder")}}));
    }
};

QTEST_MAIN(ShellHelpersTest)
#include "shellhelpers_test.moc"

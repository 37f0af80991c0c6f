// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cerrno>
#include <clocale>
#include <map>
#include <optional>
#include <string_view>

#include "fw/desktopentry.h"
#include "fw/dialogservice.h"
#include "fw/processlauncher.h"
#include "fw/propertiesprovider.h"
#include "fw/shellexecute.h"
#include "fw/winapp.h"
#include "res/brasktables.h"
#include "testscripts.h"

namespace {

using Argv = std::vector<std::string>;

// Records what would be started and starts nothing.
class CRecordingLauncher : public CProcessLauncher {
public:
    int Start(const Argv& argv, CProgramWatch::FailureHandler) override {
        m_started.push_back(argv);
        const auto it = m_programErrors.find(argv.at(0));
        return it != m_programErrors.end() ? it->second : m_nStartError;
    }
    std::optional<std::string> Capture(const Argv& argv) override {
        m_captured.push_back(argv);
        return m_strCaptureOutput;
    }

    std::vector<Argv> m_started;
    std::vector<Argv> m_captured;
    int m_nStartError = 0;                          // what Start fails with, 0 for success
    std::map<std::string, int> m_programErrors;     // the same for single programs
    std::optional<std::string> m_strCaptureOutput;  // what the queried program "prints"
};

// Counts the dialogs instead of showing them.
class CRecordingDialogs : public CDialogService {
public:
    int RunModal(QDialog&) override {
        ++m_nRuns;
        return QDialog::Rejected;
    }
    // A helper started by a test that fails later must not block the test on a message box.
    QMessageBox::StandardButton ShowMessage(QWidget*, const QString& strText, QMessageBox::Icon,
                                            QMessageBox::StandardButtons) override {
        m_messages << strText;
        return QMessageBox::Ok;
    }

    int m_nRuns = 0;
    QStringList m_messages;
};

// Records what the properties verb hands over instead of showing anything.
class CCountingProperties : public CPropertiesProvider {
public:
    void ShowProperties(const std::string& strPath, const struct stat& status, QWidget* pOwner,
                        int nItem) override {
        ++m_nShown;
        m_strPath = strPath;
        m_nMode = status.st_mode;
        m_pOwner = pOwner;
        m_nItem = nItem;
    }
    int m_nShown = 0;
    std::string m_strPath;
    mode_t m_nMode = 0;
    QWidget* m_pOwner = nullptr;
    int m_nItem = 0;
};

std::string Bytes(const QString& str) {
    return QFile::encodeName(str).toStdString();
}

Argv ToArgv(const QByteArrayList& list) {
    Argv argv;
    for (const QByteArray& arg : list) {
        argv.push_back(arg.toStdString());
    }
    return argv;
}

// A script that writes its arguments, one a line, to the file "name.args" next to it; the
// rename makes the file appear only once it is whole.
std::string ArgumentWriter() {
    return "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args.tmp\" && mv \"$0.args.tmp\" \"$0.args\"\n";
}

QByteArray ReadAll(const std::string& strPath) {
    QFile file(QFile::decodeName(QByteArray::fromStdString(strPath)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Names that a shell, an option parser or a text decoder would get wrong.
const std::vector<std::pair<const char*, std::string>>& AwkwardNames() {
    static const std::vector<std::pair<const char*, std::string>> names = {
        {"spaces", "my file  with spaces.txt"},
        {"quotes", "it's \"quoted\".txt"},
        {"semicolon", "a;rm -rf x.txt"},
        {"command substitution", "$(touch pwned) `id`.txt"},
        {"leading dash", "-rf.txt"},
        {"not UTF-8", "latin\xe9\xff.txt"},
        {"percent codes", "100%f %U %%.txt"},
        {"backquotes", "`touch pwned`.txt"},
        {"leading semicolon", ";rm -f x;touch pwned"},
        {"quote breakers", "x';touch pwned;'\";touch pwned;\".txt"},
        {"newline", "two\nlines;touch pwned"},
        {"backslashes", "back\\slash\\\\ \\\".txt"},
    };
    return names;
}

// An Exec value as a desktop file holds it (string escapes and all) and the command Edit
// starts for it, "PATH" standing for the path; a refused value gives xdg-open.
struct CExecCase {
    const char* m_pszRow;
    const char* m_pszExec;
    Argv m_expected;
};

const std::vector<CExecCase>& HostileExecLines() {
    static const Argv xdgOpen = {"xdg-open", "PATH"};
    static const std::vector<CExecCase> cases = {
        {"plain", "ed %f", {"ed", "PATH"}},
        {"field code in a quoted shell command", "sh -c \"ed %f\"", xdgOpen},
        {"quoted field code", "ed \"%f\"", xdgOpen},
        {"escaped quotes",
         R"(ed "--title=\"a\" \$b \`c\` \\\\" %f)",
         {"ed", "--title=\"a\" $b `c` \\", "PATH"}},
        {"percent signs", "ed --zoom=100%% \"50%%\" %f", {"ed", "--zoom=100%", "50%", "PATH"}},
        {"%F", "ed --new %F", {"ed", "--new", "PATH"}},
        {"%U", "ed %U", {"ed", "PATH"}},
        {"code glued to text", "ed --file=%f", {"ed", "--file=PATH"}},
        {"unbalanced quotes", "ed \"--title=x %f", xdgOpen},
        {"unquoted reserved characters", "ed --x;touch pwned %f", xdgOpen},
        {"no field code", "ed --new-window", {"ed", "--new-window", "PATH"}},
    };
    return cases;
}

// argv with every "PATH" in it replaced by strPath.
Argv WithPath(Argv argv, const std::string& strPath) {
    for (std::string& strArg : argv) {
        for (std::size_t nAt = strArg.find("PATH"); nAt != std::string::npos;
             nAt = strArg.find("PATH", nAt + strPath.size())) {
            strArg.replace(nAt, 4, strPath);
        }
    }
    return argv;
}

// A script that writes its arguments, each ended by a NUL byte, to "name.args" next to it.
std::string NulArgumentWriter() {
    return "#!/bin/sh\nprintf '%s\\0' \"$@\" > \"$0.args.tmp\" && mv \"$0.args.tmp\" \"$0.args\"\n";
}

Argv SplitAtNul(const QByteArray& bytes) {
    Argv argv;
    for (qsizetype nStart = 0; nStart < bytes.size();) {
        const qsizetype nEnd = bytes.indexOf('\0', nStart);
        if (nEnd < 0) {
            break;
        }
        argv.push_back(bytes.mid(nStart, nEnd - nStart).toStdString());
        nStart = nEnd + 1;
    }
    return argv;
}

// Makes a folder the current one for as long as it lives.
class CCurrentFolder {
public:
    explicit CCurrentFolder(const QString& strFolder) : m_strOld(QDir::currentPath()) {
        QDir::setCurrent(strFolder);
    }
    ~CCurrentFolder() { QDir::setCurrent(m_strOld); }
    CCurrentFolder(const CCurrentFolder&) = delete;
    CCurrentFolder& operator=(const CCurrentFolder&) = delete;

private:
    QString m_strOld;
};

const char* const kEnvNames[] = {"XDG_DATA_HOME", "XDG_DATA_DIRS", "HOME", "PATH"};

// An argument list as C would write it, bytes outside printable ASCII escaped.
QByteArray Quoted(const Argv& argv) {
    QByteArray text = "{";
    for (const std::string& strArg : argv) {
        text += text.size() > 1 ? ", \"" : "\"";
        for (const unsigned char c : strArg) {
            text += c >= 0x20 && c < 0x7f && c != '"' && c != '\\'
                        ? QByteArray(1, static_cast<char>(c))
                        : "\\x" + QByteArray::number(c, 16).rightJustified(2, '0');
        }
        text += '"';
    }
    return text + "}";
}

}  // namespace

// Failures show the argument lists themselves.
namespace QTest {
template <>
char* toString(const Argv& argv) {
    return qstrdup(Quoted(argv).constData());
}
template <>
char* toString(const std::vector<Argv>& commands) {
    QByteArray text;
    for (const Argv& argv : commands) {
        text += (text.isEmpty() ? "" : " ") + Quoted(argv);
    }
    return qstrdup(("[" + text + "]").constData());
}
}  // namespace QTest

class ShellTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    CRecordingLauncher m_launcher;
    CRecordingDialogs m_dialogs;
    CScopedLauncher m_launcherInForce{&m_launcher};
    CScopedDialogService m_dialogsInForce{&m_dialogs};
    // The program's texts, and a provider for the properties verb.
    CBraskTables m_tables;
    CWinApp m_app{&m_tables};
    CCountingProperties m_properties;
    std::map<std::string, std::optional<QByteArray>> m_savedEnv;

    std::string Path(const char* pszName) const { return Bytes(m_dir.path()) + "/" + pszName; }

    // Names brask-test-editor.desktop, with this Exec value, the text editor.
    void InstallEditor(const std::string& strExec) {
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("xdg-home/applications")));
        MakeFile(Path("xdg-home/applications/brask-test-editor.desktop"),
                 "[Desktop Entry]\nType=Application\nExec=" + strExec + "\n");
        m_launcher.m_strCaptureOutput = "brask-test-editor.desktop\n";
    }

    // Stand-ins in strBin for xdg-mime (naming brask-test-editor.desktop), ed and xdg-open,
    // put first in PATH.
    void InstallStubs(const std::string& strBin) {
        MakeExecutable(strBin + "/xdg-mime",
                       "#!/bin/sh\n[ \"$*\" = 'query default text/plain' ] && "
                       "echo brask-test-editor.desktop\n");
        MakeExecutable(strBin + "/ed", NulArgumentWriter());
        MakeExecutable(strBin + "/xdg-open", NulArgumentWriter());
        qputenv("PATH", QByteArray::fromStdString(strBin + ":") + m_savedEnv["PATH"].value_or(""));
    }

    // Every Exec value times every awkward name.
    static void HostileEditTable() {
        QTest::addColumn<QByteArray>("exec");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArrayList>("expected");  // "PATH": the item's path
        for (const CExecCase& execCase : HostileExecLines()) {
            QByteArrayList expected;
            for (const std::string& strArg : execCase.m_expected) {
                expected << QByteArray::fromStdString(strArg);
            }
            for (const auto& [pszName, strName] : AwkwardNames()) {
                QTest::addRow("%s / %s", execCase.m_pszRow, pszName)
                    << QByteArray(execCase.m_pszExec) << QByteArray::fromStdString(strName)
                    << expected;
            }
        }
    }

private slots:
    void initTestCase() {
        // The system's texts are compared in English.
        std::setlocale(LC_MESSAGES, "C");
        QVERIFY(m_dir.isValid());
        for (const char* pszName : kEnvNames) {
            m_savedEnv[pszName] =
                qEnvironmentVariableIsSet(pszName) ? std::optional(qgetenv(pszName)) : std::nullopt;
        }
    }

    void init() {
        m_launcher = CRecordingLauncher();
        m_dialogs = CRecordingDialogs();
        m_properties = CCountingProperties();
        m_app.SetPropertiesProvider(&m_properties);
        // Never the machine's own applications: empty data folders unless a test fills them.
        QDir(m_dir.path()).mkpath(QStringLiteral("xdg-home"));
        QDir(m_dir.path()).mkpath(QStringLiteral("xdg-dirs"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("xdg-home"))));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(m_dir.filePath(QStringLiteral("xdg-dirs"))));
        MakeFile(Path("file.txt"), "text");
        QDir(m_dir.path()).mkpath(QStringLiteral("folder"));
    }

    void cleanup() {
        m_app.SetPropertiesProvider(nullptr);
        for (const auto& [strName, value] : m_savedEnv) {
            if (value) {
                qputenv(strName.c_str(), *value);
            } else {
                qunsetenv(strName.c_str());
            }
        }
    }

    void eachVerbStartsExactlyItsCommand_data() {
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArrayList>("expected");  // "PATH" stands for the item's path
        QTest::newRow("Open a file")
            << QByteArray("Open") << QByteArray("file.txt") << QByteArrayList{"xdg-open", "PATH"};
        QTest::newRow("Open a folder")
            << QByteArray("Open") << QByteArray("folder") << QByteArrayList{"xdg-open", "PATH"};
        QTest::newRow("Edit without an editor")
            << QByteArray("Edit") << QByteArray("file.txt") << QByteArrayList{"xdg-open", "PATH"};
        QTest::newRow("explore a folder")
            << QByteArray("explore") << QByteArray("folder") << QByteArrayList{"xdg-open", "PATH"};
        QTest::newRow("print a file")
            << QByteArray("print") << QByteArray("file.txt") << QByteArrayList{"lp", "--", "PATH"};
    }
    void eachVerbStartsExactlyItsCommand() {
        QFETCH(QByteArray, verb);
        QFETCH(QByteArray, name);
        QFETCH(QByteArrayList, expected);
        const std::string strPath = Path(name.constData());
        const CShellResult result = CShellExecute::Execute(strPath, verb.toStdString());
        QVERIFY(result.m_bStarted);
        QCOMPARE(result.m_nError, 0);
        Argv argv = ToArgv(expected);
        std::replace(argv.begin(), argv.end(), std::string("PATH"), strPath);
        QCOMPARE(m_launcher.m_started, std::vector<Argv>{argv});
    }

    void verbsThatDoNotFitTheItemStartNothing_data() {
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("error");
        QTest::newRow("print a folder") << QByteArray("print") << QByteArray("folder") << EISDIR;
        QTest::newRow("Edit a folder") << QByteArray("Edit") << QByteArray("folder") << EISDIR;
        QTest::newRow("lower-case open") << QByteArray("open") << QByteArray("file.txt") << EINVAL;
        QTest::newRow("upper-case Print")
            << QByteArray("Print") << QByteArray("file.txt") << EINVAL;
    }
    void verbsThatDoNotFitTheItemStartNothing() {
        QFETCH(QByteArray, verb);
        QFETCH(QByteArray, name);
        QFETCH(int, error);
        const CShellResult result =
            CShellExecute::Execute(Path(name.constData()), verb.toStdString());
        QVERIFY(!result.m_bStarted);
        QCOMPARE(result.m_nError, error);
        QVERIFY(m_launcher.m_started.empty());
        QCOMPARE(m_dialogs.m_nRuns, 0);
    }

    void theLinkToAFolderCanBeExplored() {
        const std::string strLink = Path("link-to-folder");
        QCOMPARE(::symlink(Path("folder").c_str(), strLink.c_str()), 0);
        const CShellResult result = CShellExecute::Explore(strLink);
        ::unlink(strLink.c_str());
        QVERIFY(result.m_bStarted);
        QCOMPARE(m_launcher.m_started, (std::vector<Argv>{{"xdg-open", strLink}}));
    }

    void aMissingPathFailsWithENOENTAndStartsNothing_data() {
        QTest::addColumn<QByteArray>("verb");
        for (const char* pszVerb : {"Open", "Edit", "explore", "print", "properties"}) {
            QTest::newRow(pszVerb) << QByteArray(pszVerb);
        }
    }
    void aMissingPathFailsWithENOENTAndStartsNothing() {
        QFETCH(QByteArray, verb);
        const CShellResult result =
            CShellExecute::Execute(Path("no such file"), verb.toStdString(), nullptr);
        QVERIFY(!result.m_bStarted);
        QCOMPARE(result.m_nError, 2);
        QCOMPARE(CShellExecute::ErrorText(result.m_nError),
                 QStringLiteral("No such file or directory"));
        QVERIFY(m_launcher.m_started.empty());
        QVERIFY(m_launcher.m_captured.empty());
        QCOMPARE(m_dialogs.m_nRuns, 0);
        QCOMPARE(m_properties.m_nShown, 0);
    }

    // The framework only checks that the item is there; the program's provider shows it, and
    // without one nothing is shown.
    void propertiesGoToTheApplicationsProvider() {
        QWidget owner;
        const CShellResult result = CShellExecute::Execute(Path("folder"), "properties", &owner);
        QVERIFY(result.m_bStarted);
        QCOMPARE(m_properties.m_nShown, 1);
        QCOMPARE(m_properties.m_strPath, Path("folder"));
        QVERIFY(S_ISDIR(m_properties.m_nMode));
        QCOMPARE(m_properties.m_pOwner, &owner);
        QCOMPARE(m_properties.m_nItem, -1);

        const int nItem = ::open(Path("file.txt").c_str(), O_PATH | O_CLOEXEC);
        QVERIFY(nItem >= 0);
        const CShellResult byItem = CShellExecute::Properties(nItem, "shown name", &owner);
        ::close(nItem);
        QVERIFY(byItem.m_bStarted);
        QCOMPARE(m_properties.m_nShown, 2);
        QCOMPARE(m_properties.m_strPath, std::string("shown name"));
        QVERIFY(S_ISREG(m_properties.m_nMode));
        QCOMPARE(m_properties.m_nItem, nItem);
        QCOMPARE(CShellExecute::Properties(-1, Path("file.txt"), &owner).m_nError, EBADF);
        QCOMPARE(m_properties.m_nShown, 2);

        m_app.SetPropertiesProvider(nullptr);
        const CShellResult none = CShellExecute::Execute(Path("file.txt"), "properties", &owner);
        QVERIFY(!none.m_bStarted);
        QCOMPARE(none.m_nError, ENOTSUP);
        QCOMPARE(m_properties.m_nShown, 2);
        QCOMPARE(m_dialogs.m_nRuns, 0);
    }

    void aFailedStartGivesTheLaunchersError() {
        m_launcher.m_nStartError = ENOENT;
        const CShellResult result = CShellExecute::Print(Path("file.txt"));
        QVERIFY(!result.m_bStarted);
        QCOMPARE(result.m_nError, ENOENT);
        QCOMPARE(m_launcher.m_started.size(), std::size_t(1));
    }

    // A helper that does not start is named; a missing item names none.
    void aHelperThatFailsToStartIsNamed_data() {
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("program");
        QTest::newRow("Open") << QByteArray("Open") << QByteArray("file.txt")
                              << QByteArray("xdg-open");
        QTest::newRow("Edit") << QByteArray("Edit") << QByteArray("file.txt")
                              << QByteArray("xdg-open");
        QTest::newRow("explore") << QByteArray("explore") << QByteArray("folder")
                                 << QByteArray("xdg-open");
        QTest::newRow("print") << QByteArray("print") << QByteArray("file.txt") << QByteArray("lp");
        QTest::newRow("missing item")
            << QByteArray("Open") << QByteArray("gone.txt") << QByteArray();
    }
    void aHelperThatFailsToStartIsNamed() {
        QFETCH(QByteArray, verb);
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, program);
        m_launcher.m_nStartError = ENOENT;
        const CShellResult result =
            CShellExecute::Execute(Path(name.constData()), verb.toStdString());
        QVERIFY(!result.m_bStarted);
        QCOMPARE(result.m_nError, ENOENT);
        QCOMPARE(result.m_strProgram, program.toStdString());
    }

    void theHelpersErrorTextNamesItAndItsPackage_data() {
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("text");
        QTest::newRow("xdg-open missing")
            << QByteArray("xdg-open") << ENOENT
            << QStringLiteral(
                   "プログラム xdg-open が見つからないため、起動できませんでした。\n"
                   "xdg-open は xdg-utils パッケージに入っています。インストールしてください。");
        QTest::newRow("lp missing")
            << QByteArray("lp") << ENOENT
            << QStringLiteral(
                   "プログラム lp が見つからないため、起動できませんでした。\n"
                   "lp は cups-client パッケージに入っています。インストールしてください。");
        QTest::newRow("an editor refused")
            << QByteArray("/opt/editor") << EACCES
            << QStringLiteral("プログラム /opt/editor を起動できませんでした: Permission denied");
        QTest::newRow("no helper") << QByteArray() << ENOENT << QString();
    }
    void theHelpersErrorTextNamesItAndItsPackage() {
        QFETCH(QByteArray, program);
        QFETCH(int, error);
        QFETCH(QString, text);
        QCOMPARE(CShellExecute::ProgramErrorText({false, error, program.toStdString(), {}}), text);
        QCOMPARE(CShellExecute::ProgramErrorText({true, 0, program.toStdString(), {}}), QString());
    }

    void errorTextIsTheSystemsText_data() {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("text");
        QTest::newRow("2") << 2 << QStringLiteral("No such file or directory");
        QTest::newRow("13") << 13 << QStringLiteral("Permission denied");
        QTest::newRow("21") << 21 << QStringLiteral("Is a directory");
        QTest::newRow("unknown") << 99999 << QStringLiteral("Unknown error 99999");
    }
    void errorTextIsTheSystemsText() {
        QFETCH(int, error);
        QFETCH(QString, text);
        QCOMPARE(CShellExecute::ErrorText(error), text);
    }

    void thePathIsOneUnchangedArgument_data() {
        QTest::addColumn<QByteArray>("name");
        for (const auto& [pszRow, strName] : AwkwardNames()) {
            QTest::newRow(pszRow) << QByteArray::fromStdString(strName);
        }
    }
    void thePathIsOneUnchangedArgument() {
        QFETCH(QByteArray, name);
        const std::string strPath = Path(name.constData());
        MakeFile(strPath);
        QVERIFY(CShellExecute::Open(strPath).m_bStarted);
        QVERIFY(CShellExecute::Edit(strPath).m_bStarted);
        QVERIFY(CShellExecute::Print(strPath).m_bStarted);
        ::unlink(strPath.c_str());
        const std::vector<Argv> expected = {
            {"xdg-open", strPath}, {"xdg-open", strPath}, {"lp", "--", strPath}};
        QCOMPARE(m_launcher.m_started, expected);
    }

    void aRelativePathNeverPassesForAnOption() {
        const QString strOld = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_dir.path()));
        MakeFile("-n.txt");
        const bool bOpened = CShellExecute::Open("-n.txt").m_bStarted;
        const bool bPrinted = CShellExecute::Print("-n.txt").m_bStarted;
        ::unlink("-n.txt");
        QDir::setCurrent(strOld);
        QVERIFY(bOpened);
        QVERIFY(bPrinted);
        QCOMPARE(m_launcher.m_started,
                 (std::vector<Argv>{{"xdg-open", "./-n.txt"}, {"lp", "--", "-n.txt"}}));
    }

    void execLinesExpandForOneFile_data() {
        QTest::addColumn<QByteArray>("exec");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArrayList>("expected");
        const QByteArray p = "/home/a/notes.txt";
        QTest::newRow("%U") << QByteArray("gedit %U") << p << QByteArrayList{"gedit", p};
        QTest::newRow("%f with options")
            << QByteArray("kate -b\t--new %f") << p << QByteArrayList{"kate", "-b", "--new", p};
        QTest::newRow("%F") << QByteArray("ed %F") << p << QByteArrayList{"ed", p};
        QTest::newRow("%u") << QByteArray("ed %u") << p << QByteArrayList{"ed", p};
        QTest::newRow("quoted program") << QByteArray("\"/opt/My Editor/bin/ed\" --x %f") << p
                                        << QByteArrayList{"/opt/My Editor/bin/ed", "--x", p};
        QTest::newRow("escapes in quotes")
            << QByteArray("ed \"say \\\"hi\\\"\" \"\\$HOME\" \"a\\\\b\" \"\\`id\\`\" %f") << p
            << QByteArrayList{"ed", "say \"hi\"", "$HOME", "a\\b", "`id`", p};
        QTest::newRow("empty quoted argument")
            << QByteArray("ed \"\" %f") << p << QByteArrayList{"ed", "", p};
        QTest::newRow("%% is a percent sign")
            << QByteArray("ed --zoom=100%% %f") << p << QByteArrayList{"ed", "--zoom=100%", p};
        QTest::newRow("dropped codes")
            << QByteArray("ed %i %c %k %d %D %n %N %v %m %f") << p << QByteArrayList{"ed", p};
        QTest::newRow("code inside an argument")
            << QByteArray("ed --file=%f") << p << QByteArrayList{"ed", "--file=" + p};
        QTest::newRow("no file code: path added")
            << QByteArray("ed --new-window") << p << QByteArrayList{"ed", "--new-window", p};
        QTest::newRow("blanks between")
            << QByteArray("  ed   %f  ") << p << QByteArrayList{"ed", p};
        const QByteArray awkward = "/t/a \"b\" %f $(x);`y` \\ %%";
        QTest::newRow("path never looked into")
            << QByteArray("ed %f") << awkward << QByteArrayList{"ed", awkward};
        QTest::newRow("unclosed quote") << QByteArray("ed \"a %f") << p << QByteArrayList{};
        QTest::newRow("nothing") << QByteArray("   ") << p << QByteArrayList{};
        QTest::newRow("program from the path") << QByteArray("%f --x") << p << QByteArrayList{};
        QTest::newRow("program from the path after a dropped code")
            << QByteArray("%i %U") << p << QByteArrayList{};
        QTest::newRow("field code in a quoted argument")
            << QByteArray("sh -c \"ed %f\"") << p << QByteArrayList{};
        QTest::newRow("quoted field code alone")
            << QByteArray("ed \"%u\"") << p << QByteArrayList{};
        QTest::newRow("%% in a quoted argument")
            << QByteArray("ed \"100%%\" %f") << p << QByteArrayList{"ed", "100%", p};
        QTest::newRow("the path as a shell's parameter")
            << QByteArray("sh -c \"ed \\\"\\$1\\\"\" sh %f") << p
            << QByteArrayList{"sh", "-c", "ed \"$1\"", "sh", p};
        QTest::newRow("quote inside an argument")
            << QByteArray("ed --title=\"a b\" %f") << p << QByteArrayList{};
        QTest::newRow("text after a closing quote")
            << QByteArray("ed \"a\"b %f") << p << QByteArrayList{};
        QTest::newRow("unescaped $ in quotes")
            << QByteArray("ed \"$HOME\" %f") << p << QByteArrayList{};
        QTest::newRow("unescaped ` in quotes")
            << QByteArray("ed \"`id`\" %f") << p << QByteArrayList{};
        QTest::newRow("backslash before another character in quotes")
            << QByteArray("ed \"a\\b\" %f") << p << QByteArrayList{};
        QTest::newRow("backslash ending the value")
            << QByteArray("ed \"a\\") << p << QByteArrayList{};
        QTest::newRow("%F glued to text") << QByteArray("ed --files=%F") << p << QByteArrayList{};
        QTest::newRow("%U glued to text") << QByteArray("ed x%U") << p << QByteArrayList{};
        QTest::newRow("two file codes") << QByteArray("ed %f %u") << p << QByteArrayList{};
        QTest::newRow("unknown field code") << QByteArray("ed %z %f") << p << QByteArrayList{};
        QTest::newRow("lone % at the end") << QByteArray("ed %f %") << p << QByteArrayList{};
        QTest::newRow("= in the program") << QByteArray("A=1 ed %f") << p << QByteArrayList{};
        QTest::newRow("empty program") << QByteArray("\"\" %f") << p << QByteArrayList{};
        // Each reserved character is refused outside quotes and kept inside them, where
        // only " ` $ and \ need a backslash.
        for (const char c : std::string_view("'><~|&;*?#()\n")) {
            QTest::addRow("reserved 0x%02x unquoted", c)
                << "ed a" + QByteArray(1, c) + "b %f" << p << QByteArrayList{};
            QTest::addRow("reserved 0x%02x quoted", c)
                << "ed \"a" + QByteArray(1, c) + "b\" %f" << p
                << QByteArrayList{"ed", "a" + QByteArray(1, c) + "b", p};
        }
        for (const char c : std::string_view("\"`$\\")) {
            QTest::addRow("reserved 0x%02x unquoted", c)
                << "ed a" + QByteArray(1, c) + "b %f" << p << QByteArrayList{};
            QTest::addRow("reserved 0x%02x escaped in quotes", c)
                << "ed \"a\\" + QByteArray(1, c) + "b\" %f" << p
                << QByteArrayList{"ed", "a" + QByteArray(1, c) + "b", p};
        }
    }
    void execLinesExpandForOneFile() {
        QFETCH(QByteArray, exec);
        QFETCH(QByteArray, path);
        QFETCH(QByteArrayList, expected);
        QCOMPARE(CDesktopEntry::ExpandExec(exec.toStdString(), path.toStdString()),
                 ToArgv(expected));
    }

    // A relative name, so that one with a leading "-" is tried too; a shell that saw the name
    // would leave a file "pwned" in the current folder.
    void editNeverHandsANameToAShell_data() { HostileEditTable(); }
    void editNeverHandsANameToAShell() {
        QFETCH(QByteArray, exec);
        QFETCH(QByteArray, name);
        QFETCH(QByteArrayList, expected);
        InstallEditor(exec.toStdString());
        QTemporaryDir work;
        const CCurrentFolder current(work.path());
        MakeFile(name.toStdString());
        const CShellResult result = CShellExecute::Edit(name.toStdString());
        QVERIFY(result.m_bStarted);
        QCOMPARE(m_launcher.m_started,
                 std::vector<Argv>{WithPath(ToArgv(expected), "./" + name.toStdString())});
    }

    void realLauncherNeverHandsANameToAShell_data() { HostileEditTable(); }
    void realLauncherNeverHandsANameToAShell() {
        QFETCH(QByteArray, exec);
        QFETCH(QByteArray, name);
        QFETCH(QByteArrayList, expected);
        const CScopedLauncher realLauncher(nullptr);
        QTemporaryDir bin;
        InstallStubs(Bytes(bin.path()));
        InstallEditor(exec.toStdString());
        QTemporaryDir work;
        const CCurrentFolder current(work.path());
        MakeFile(name.toStdString());

        QVERIFY(CShellExecute::Edit(name.toStdString()).m_bStarted);
        const Argv argv = WithPath(ToArgv(expected), "./" + name.toStdString());
        const QDir binFolder(bin.path());
        QTRY_VERIFY_WITH_TIMEOUT(!binFolder.entryList({QStringLiteral("*.args")}).isEmpty(), 20000);
        QVERIFY(!QFile::exists(QStringLiteral("pwned")));
        QCOMPARE(binFolder.entryList({QStringLiteral("*.args")}),
                 QStringList{QString::fromStdString(argv[0] + ".args")});
        QCOMPARE(SplitAtNul(ReadAll(Bytes(bin.path()) + "/" + argv[0] + ".args")),
                 Argv(argv.begin() + 1, argv.end()));
    }

    // A desktop that names an editor it does not have still opens the file.
    void editFallsBackToXdgOpenOnlyWhenTheEditorIsMissing_data() {
        QTest::addColumn<int>("editorError");
        QTest::addColumn<int>("xdgOpenError");
        QTest::addColumn<int>("error");  // the result's
        QTest::addColumn<bool>("fallback");
        QTest::newRow("editor missing") << ENOENT << 0 << 0 << true;
        QTest::newRow("editor and xdg-open missing") << ENOENT << ENOENT << ENOENT << true;
        QTest::newRow("editor not executable") << EACCES << 0 << EACCES << false;
        QTest::newRow("editor started") << 0 << ENOENT << 0 << false;
    }
    void editFallsBackToXdgOpenOnlyWhenTheEditorIsMissing() {
        QFETCH(int, editorError);
        QFETCH(int, xdgOpenError);
        QFETCH(int, error);
        QFETCH(bool, fallback);
        InstallEditor("gone-editor --new %f");
        m_launcher.m_programErrors = {{"gone-editor", editorError}, {"xdg-open", xdgOpenError}};
        const std::string strPath = Path("file.txt");
        const CShellResult result = CShellExecute::Edit(strPath);
        QCOMPARE(result.m_bStarted, error == 0);
        QCOMPARE(result.m_nError, error);
        std::vector<Argv> expected = {{"gone-editor", "--new", strPath}};
        if (fallback) {
            expected.push_back({"xdg-open", strPath});
        }
        QCOMPARE(m_launcher.m_started, expected);
    }

    void realLauncherFallsBackToXdgOpenForAMissingEditor() {
        const CScopedLauncher realLauncher(nullptr);
        QTemporaryDir bin;
        InstallStubs(Bytes(bin.path()));
        InstallEditor("brask-no-such-editor %f");
        const std::string strPath = Path("file.txt");
        const CShellResult result = CShellExecute::Edit(strPath);
        QVERIFY(result.m_bStarted);
        QCOMPARE(result.m_nError, 0);
        const std::string strArgs = Bytes(bin.path()) + "/xdg-open.args";
        QTRY_VERIFY_WITH_TIMEOUT(::access(strArgs.c_str(), F_OK) == 0, 20000);
        QCOMPARE(SplitAtNul(ReadAll(strArgs)), Argv{strPath});
    }

    void readsTheExecOfTheDesktopEntryGroupOnly() {
        const std::string strFile = Path("entry.desktop");
        MakeFile(strFile,
                 "[Desktop Action new-window]\nExec=other %f\n"
                 "# Exec=commented %f\n"
                 "[Desktop Entry]\nName=Editor\nExec[de]=localised %f\nTryExec=ed\n"
                 "Exec = ed\\s--x \"a\\\\\\\\b\" %f\n"
                 "[Desktop Action private]\nExec=private %f\n");
        QCOMPARE(CDesktopEntry::ReadExec(strFile),
                 std::optional<std::string>("ed --x \"a\\\\b\" %f"));
        QCOMPARE(CDesktopEntry::ExpandExec(*CDesktopEntry::ReadExec(strFile), "/p"),
                 (Argv{"ed", "--x", "a\\b", "/p"}));

        MakeFile(strFile, "[Desktop Action x]\nExec=other %f\n[Desktop Entry]\nName=None\n");
        QCOMPARE(CDesktopEntry::ReadExec(strFile), std::nullopt);
        QCOMPARE(CDesktopEntry::ReadExec(Path("missing.desktop")), std::nullopt);
    }

    void editFindsTheTextEditorThroughTheDataFolders_data() {
        QTest::addColumn<QByteArray>("answer");        // xdg-mime's output
        QTest::addColumn<QByteArray>("homeEntry");     // Exec in XDG_DATA_HOME
        QTest::addColumn<QByteArray>("dirsEntry");     // Exec in the 2nd data dir
        QTest::addColumn<QByteArrayList>("expected");  // "PATH": the item's path
        QTest::newRow("in a data dir")
            << QByteArray("brask-editor.desktop\n") << QByteArray() << QByteArray("dirs-ed %U")
            << QByteArrayList{"dirs-ed", "PATH"};
        QTest::newRow("the home folder first")
            << QByteArray("brask-editor.desktop\n") << QByteArray("home-ed --new %f")
            << QByteArray("dirs-ed %U") << QByteArrayList{"home-ed", "--new", "PATH"};
        QTest::newRow("no answer") << QByteArray() << QByteArray() << QByteArray("dirs-ed %U")
                                   << QByteArrayList{"xdg-open", "PATH"};
        QTest::newRow("unknown id")
            << QByteArray("other.desktop\n") << QByteArray() << QByteArray("dirs-ed %U")
            << QByteArrayList{"xdg-open", "PATH"};
        QTest::newRow("id leading out of the folder")
            << QByteArray("../xdg-dirs2/applications/brask-editor.desktop\n") << QByteArray()
            << QByteArray("dirs-ed %U") << QByteArrayList{"xdg-open", "PATH"};
        QTest::newRow("entry without a valid Exec")
            << QByteArray("brask-editor.desktop\n") << QByteArray() << QByteArray("\"dirs-ed %U")
            << QByteArrayList{"xdg-open", "PATH"};
    }
    void editFindsTheTextEditorThroughTheDataFolders() {
        QFETCH(QByteArray, answer);
        QFETCH(QByteArray, homeEntry);
        QFETCH(QByteArray, dirsEntry);
        QFETCH(QByteArrayList, expected);
        QTemporaryDir data;
        for (const char* pszDir :
             {"home/applications", "dirs1/applications", "dirs2/applications"}) {
            QVERIFY(QDir(data.path()).mkpath(QString::fromLatin1(pszDir)));
        }
        const std::string strData = Bytes(data.path());
        const auto writeEntry = [&](const char* pszDir, const QByteArray& exec) {
            if (!exec.isEmpty()) {
                MakeFile(strData + "/" + pszDir + "/applications/brask-editor.desktop",
                         "[Desktop Entry]\nType=Application\nExec=" + exec.toStdString() + "\n");
            }
        };
        writeEntry("home", homeEntry);
        writeEntry("dirs2", dirsEntry);
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(strData + "/home"));
        qputenv("XDG_DATA_DIRS",
                QByteArray::fromStdString(strData + "/dirs1:" + strData + "/dirs2"));
        if (!answer.isEmpty()) {
            m_launcher.m_strCaptureOutput = answer.toStdString();
        }

        const std::string strPath = Path("file.txt");
        QVERIFY(CShellExecute::Edit(strPath).m_bStarted);
        Argv argv = ToArgv(expected);
        std::replace(argv.begin(), argv.end(), std::string("PATH"), strPath);
        QCOMPARE(m_launcher.m_captured,
                 (std::vector<Argv>{{"xdg-mime", "query", "default", "text/plain"}}));
        QCOMPARE(m_launcher.m_started, std::vector<Argv>{argv});
    }

    void withoutXdgDataHomeTheHomeFolderIsSearched() {
        QTemporaryDir home;
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral(".local/share/applications")));
        MakeFile(Bytes(home.path()) + "/.local/share/applications/brask-editor.desktop",
                 "[Desktop Entry]\nExec=home-ed %f\n");
        qunsetenv("XDG_DATA_HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        m_launcher.m_strCaptureOutput = "brask-editor.desktop\n";
        const std::string strPath = Path("file.txt");
        QVERIFY(CShellExecute::Edit(strPath).m_bStarted);
        QCOMPARE(m_launcher.m_started, (std::vector<Argv>{{"home-ed", strPath}}));
    }

    // The real launcher, with stand-ins for the desktop's programs first in PATH.
    void realLauncherHandsTheProgramExactlyThePath() {
        const CScopedLauncher realLauncher(nullptr);
        const std::string strBin = Path("bin");
        QVERIFY(QDir().mkpath(QFile::decodeName(strBin.c_str())));
        MakeExecutable(strBin + "/xdg-open", ArgumentWriter());
        qputenv("PATH", QByteArray::fromStdString(strBin + ":") + m_savedEnv["PATH"].value_or(""));

        const std::string strPath = Path("it's a \"file\"; $(touch x) \xe9.txt");
        MakeFile(strPath);
        const CShellResult result = CShellExecute::Open(strPath);
        QVERIFY(result.m_bStarted);
        QCOMPARE(result.m_nError, 0);
        const std::string strArgs = strBin + "/xdg-open.args";
        QTRY_VERIFY_WITH_TIMEOUT(::access(strArgs.c_str(), F_OK) == 0, 20000);
        QCOMPARE(ReadAll(strArgs), QByteArray::fromStdString(strPath + "\n"));
        ::unlink(strPath.c_str());
    }

    void realLauncherRunsTheEditorTheDesktopNames() {
        const CScopedLauncher realLauncher(nullptr);
        const std::string strBin = Path("bin-edit");
        QVERIFY(QDir().mkpath(QFile::decodeName(strBin.c_str())));
        MakeExecutable(strBin + "/xdg-mime",
                       "#!/bin/sh\n[ \"$*\" = 'query default text/plain' ] && "
                       "echo brask-test-editor.desktop\n");
        MakeExecutable(strBin + "/editor", ArgumentWriter());
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("xdg-home/applications")));
        MakeFile(Path("xdg-home/applications/brask-test-editor.desktop"),
                 "[Desktop Entry]\nExec=\"" + strBin + "/editor\" --new %U\n");
        qputenv("PATH", QByteArray::fromStdString(strBin + ":") + m_savedEnv["PATH"].value_or(""));

        const std::string strPath = Path("a; b \xff.txt");
        MakeFile(strPath);
        QVERIFY(CShellExecute::Edit(strPath).m_bStarted);
        const std::string strArgs = strBin + "/editor.args";
        QTRY_VERIFY_WITH_TIMEOUT(::access(strArgs.c_str(), F_OK) == 0, 20000);
        QCOMPARE(ReadAll(strArgs), QByteArray::fromStdString("--new\n" + strPath + "\n"));
        ::unlink(strPath.c_str());
    }

    void realLauncherReportsAMissingProgramAsENOENT() {
        const CScopedLauncher realLauncher(nullptr);
        QTemporaryDir emptyBin;
        qputenv("PATH", QFile::encodeName(emptyBin.path()));
        const CShellResult result = CShellExecute::Print(Path("file.txt"));
        QVERIFY(!result.m_bStarted);
        QCOMPARE(result.m_nError, ENOENT);
        QCOMPARE(CShellExecute::ErrorText(result.m_nError),
                 QStringLiteral("No such file or directory"));
        // Without xdg-mime the editor falls back to xdg-open, missing as well.
        QCOMPARE(CShellExecute::Edit(Path("file.txt")).m_nError, ENOENT);
    }
};

QTEST_MAIN(ShellTest)
#include "shell_test.moc"

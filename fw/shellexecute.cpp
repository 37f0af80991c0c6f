// SPDX-License-Identifier: MIT
#include "fw/shellexecute.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include <QFile>
#include <QMimeDatabase>
#include <QStandardPaths>

#include "base/path.h"
#include "fw/desktopentry.h"
#include "fw/dialogservice.h"
#include "fw/filemanager.h"
#include "fw/processlauncher.h"
#include "fw/propertiesprovider.h"
#include "fw/resstring.h"
#include "fw/winapp.h"

namespace {

CShellResult Started() {
    return {true, 0, {}, {}};
}

CShellResult Failed(int nError) {
    return {false, nError, {}, {}};
}

// Tells the user, through the message box, what a helper that failed at once left.
CProgramWatch::FailureHandler ReportFailure(const QString& strHeading) {
    return [strHeading](const CProgramFailure& failure) {
        QStringList lines;
        if (!strHeading.isEmpty()) {
            lines << strHeading;
        }
        lines << CShellExecute::ProgramFailureText(failure);
        AfxMessageBox(lines.join(QLatin1Char('\n')));
    };
}

// A failure here is the program's, not the item's: it is named.
CShellResult Launch(const std::vector<std::string>& argv, const QString& strHeading = {}) {
    const int nError = CProcessLauncher::Get().Start(argv, ReportFailure(strHeading));
    if (nError == 0) {
        return Started();
    }
    return {false, nError, argv.at(0), {}};
}

// xdg-open and the applications read an argument beginning with "-" as an option and
// xdg-open one like "https:x" as an address; "./" keeps a relative path a path. xdg-open
// knows no "--", so this is the only safe way to hand it such a name. Absolute paths, the
// ones the program has, go as they are.
std::string PathArgument(const std::string& strPath) {
    return strPath.starts_with('/') ? strPath : "./" + strPath;
}

// The item's own status (a link as itself), or nothing with nError set to lstat's errno
// value: ENOENT for a missing item.
std::optional<struct stat> Status(const std::string& strPath, int& nError) {
    struct stat status;
    if (lstat(strPath.c_str(), &status) != 0) {
        nError = errno;
        return std::nullopt;
    }
    return status;
}

// The item's properties from the application's provider, the program's to show.
CShellResult ShowProperties(const std::string& strPath, const struct stat& status, QWidget* pOwner,
                            int nItem) {
    CWinApp* pApp = AfxGetApp();
    CPropertiesProvider* pProvider = pApp != nullptr ? pApp->GetPropertiesProvider() : nullptr;
    if (pProvider == nullptr) {
        return Failed(ENOTSUP);
    }
    pProvider->ShowProperties(strPath, status, pOwner, nItem);
    return Started();
}

bool IsFolder(const std::string& strPath) {
    struct stat status;
    return stat(strPath.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

enum class EItemKind { kAny, kFile };

// 0 when strPath exists and is of the kind a verb takes (a link to a folder counts as a
// folder), else the error to report.
int CheckItem(const std::string& strPath, EItemKind eKind) {
    int nError = 0;
    if (!Status(strPath, nError)) {
        return nError;
    }
    if (eKind == EItemKind::kFile && IsFolder(strPath)) {
        return EISDIR;
    }
    return 0;
}

// The application the desktop names for a type, ready to start on one item.
struct CHandler {
    std::vector<std::string> m_argv;
    bool m_bTerminal = false;  // its desktop entry says Terminal=true
};

// The default application for strType with strArgument as its item, or nothing when the
// desktop names none we can start.
std::optional<CHandler> DefaultHandler(const std::string& strType, const std::string& strArgument) {
    if (strType.empty()) {
        return std::nullopt;
    }
    const std::optional<std::string> strAnswer =
        CProcessLauncher::Get().Capture({"xdg-mime", "query", "default", strType});
    if (!strAnswer) {
        return std::nullopt;
    }
    // The answer is the desktop file id on a line of its own.
    std::string strId = strAnswer->substr(0, strAnswer->find('\n'));
    while (!strId.empty() && (strId.back() == '\r' || strId.back() == ' ')) {
        strId.pop_back();
    }
    const std::optional<std::string> strFile = CDesktopEntry::FindApplication(strId);
    const std::optional<std::string> strExec =
        strFile ? CDesktopEntry::ReadExec(*strFile) : std::nullopt;
    std::vector<std::string> argv =
        strExec ? CDesktopEntry::ExpandExec(*strExec, strArgument) : std::vector<std::string>();
    if (argv.empty()) {
        return std::nullopt;
    }
    return CHandler{std::move(argv), CDesktopEntry::ReadTerminal(*strFile)};
}

// The item's type as the shared MIME database tells it, by name and content; empty when the
// database cannot be found in the data folders.
std::string MimeTypeOf(const std::string& strPath) {
    return QMimeDatabase()
        .mimeTypeForFile(QFile::decodeName(QByteArray::fromStdString(strPath)))
        .name()
        .toStdString();
}

bool IsInstalled(const std::string& strProgram) {
    if (strProgram.find('/') != std::string::npos) {
        return access(strProgram.c_str(), X_OK) == 0;
    }
    return !QStandardPaths::findExecutable(QFile::decodeName(QByteArray::fromStdString(strProgram)))
                .isEmpty();
}

// Starts the handler, in the terminal emulator when it needs one. A handler that is not
// installed fails with ENOENT under its own name, before any terminal opens to say so.
CShellResult StartHandler(const CHandler& handler, const QString& strHeading = {}) {
    if (!handler.m_bTerminal) {
        return Launch(handler.m_argv, strHeading);
    }
    const std::string& strProgram = handler.m_argv.front();
    if (!IsInstalled(strProgram)) {
        return {false, ENOENT, strProgram, {}};
    }
    // Debian's name for the desktop's terminal; -e takes the program and its arguments as
    // they are, never through a shell.
    std::vector<std::string> argv = {"x-terminal-emulator", "-e"};
    argv.insert(argv.end(), handler.m_argv.begin(), handler.m_argv.end());
    CShellResult result = Launch(argv, strHeading);
    if (!result.m_bStarted) {
        result.m_strTerminalFor = strProgram;
    }
    return result;
}

// Whether a failed start was that of the handler itself, missing: the desktop still names
// an application that was removed, as good as none.
bool HandlerMissing(const CShellResult& result, const CHandler& handler) {
    return !result.m_bStarted && result.m_nError == ENOENT &&
           result.m_strProgram == handler.m_argv.front() && result.m_strTerminalFor.empty();
}

// When the file manager does not answer: the item's folder through xdg-open, and a failure
// to start that said in the message box, since the verb itself has returned by then.
void OpenFolderInstead(const std::string& strFolder) {
    const CShellResult result = Launch({"xdg-open", strFolder});
    if (!result.m_bStarted) {
        AfxMessageBox(CShellExecute::ProgramErrorText(result));
    }
}

QString ProgramName(const std::string& strProgram) {
    return QFile::decodeName(QByteArray::fromStdString(strProgram));
}

// The last lines of what a program wrote to standard error, as a message shows them: blank
// lines and carriage returns left out, kErrorLines lines and kMaxErrorChars characters at
// most: whole lines, but for a last line too long alone, which keeps its end behind "…".
QStringList LastLines(const std::string& strError) {
    QStringList lines = QString::fromLocal8Bit(strError)
                            .remove(QLatin1Char('\r'))
                            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines.removeIf([](const QString& strLine) { return strLine.trimmed().isEmpty(); });
    QStringList shown;
    qsizetype nLeft = CShellExecute::kMaxErrorChars;
    for (auto it = lines.crbegin();
         it != lines.crend() && shown.size() < CShellExecute::kErrorLines; ++it) {
        if (it->size() > nLeft) {
            if (shown.isEmpty()) {
                shown.prepend(QStringLiteral("…") + it->right(nLeft - 1));
            }
            break;
        }
        shown.prepend(*it);
        nLeft -= it->size();
    }
    return shown;
}

// The text glibc's strerror_r gives, whichever of its two forms the headers declare.
[[maybe_unused]] const char* StrErrorResult(int nResult, const char* pszBuffer) {
    return nResult == 0 ? pszBuffer : nullptr;
}
[[maybe_unused]] const char* StrErrorResult(const char* pszText, const char*) {
    return pszText;
}

}  // namespace

CShellResult CShellExecute::Execute(const std::string& strPath, std::string_view strVerb,
                                    QWidget* pOwner) {
    if (strVerb == "Open") {
        return Open(strPath);
    }
    if (strVerb == "Edit") {
        return Edit(strPath);
    }
    if (strVerb == "explore") {
        return Explore(strPath);
    }
    if (strVerb == "print") {
        return Print(strPath);
    }
    if (strVerb == "properties") {
        return Properties(strPath, pOwner);
    }
    return Failed(EINVAL);
}

CShellResult CShellExecute::Open(const std::string& strPath, const QString& strHeading) {
    if (const int nError = CheckItem(strPath, EItemKind::kAny)) {
        return Failed(nError);
    }
    const std::string strArgument = PathArgument(strPath);
    // xdg-open hands a terminal application to a terminal only in some desktops, and says
    // nothing useful when there is none: those are started here.
    const std::optional<CHandler> handler = DefaultHandler(MimeTypeOf(strPath), strArgument);
    if (handler && handler->m_bTerminal) {
        const CShellResult result = StartHandler(*handler, strHeading);
        if (!HandlerMissing(result, *handler)) {
            return result;
        }
    }
    return Launch({"xdg-open", strArgument}, strHeading);
}

CShellResult CShellExecute::Edit(const std::string& strPath) {
    if (const int nError = CheckItem(strPath, EItemKind::kFile)) {
        return Failed(nError);
    }
    const std::string strArgument = PathArgument(strPath);
    const std::optional<CHandler> editor = DefaultHandler("text/plain", strArgument);
    if (editor) {
        const CShellResult result = StartHandler(*editor);
        if (!HandlerMissing(result, *editor)) {
            return result;
        }
    }
    return Launch({"xdg-open", strArgument});
}

CShellResult CShellExecute::Explore(const std::string& strPath) {
    if (const int nError = CheckItem(strPath, EItemKind::kAny)) {
        return Failed(nError);
    }
    if (IsFolder(strPath)) {
        return Launch({"xdg-open", PathArgument(strPath)});
    }
    const std::string strItem = AbsolutePath(strPath);
    const std::string strFolder(ParentPath(strItem));
    if (CFileManager::ShowItem(strItem, [strFolder] { OpenFolderInstead(strFolder); })) {
        return Started();
    }
    return Launch({"xdg-open", strFolder});
}

CShellResult CShellExecute::Print(const std::string& strPath) {
    if (const int nError = CheckItem(strPath, EItemKind::kFile)) {
        return Failed(nError);
    }
    return Launch({"lp", "--", strPath});
}

CShellResult CShellExecute::Properties(const std::string& strPath, QWidget* pOwner) {
    int nError = 0;
    const std::optional<struct stat> status = Status(strPath, nError);
    if (!status) {
        return Failed(nError);
    }
    return ShowProperties(strPath, *status, pOwner, -1);
}

CShellResult CShellExecute::Properties(int nItem, const std::string& strPath, QWidget* pOwner) {
    struct stat status;
    if (fstat(nItem, &status) != 0) {
        return Failed(errno);
    }
    return ShowProperties(strPath, status, pOwner, nItem);
}

std::string CShellExecute::PackageOf(const std::string& strProgram) {
    const std::string_view name = LastComponent(strProgram);
    if (name == "xdg-open" || name == "xdg-mime") {
        return "xdg-utils";
    }
    if (name == "lp") {
        return "cups-client";
    }
    return {};
}

QString CShellExecute::ProgramErrorText(const CShellResult& result) {
    if (result.m_bStarted || result.m_strProgram.empty()) {
        return {};
    }
    const QString strProgram = ProgramName(result.m_strProgram);
    if (!result.m_strTerminalFor.empty() && result.m_nError == ENOENT) {
        return CResString::Load(IDS_TERMINAL_MISSING)
            .arg(ProgramName(result.m_strTerminalFor), strProgram);
    }
    QString strText =
        result.m_nError == ENOENT
            ? CResString::Load(IDS_PROGRAM_MISSING).arg(strProgram)
            : CResString::Load(IDS_PROGRAM_FAILED).arg(strProgram, ErrorText(result.m_nError));
    const std::string strPackage = PackageOf(result.m_strProgram);
    if (!strPackage.empty()) {
        strText += QLatin1Char('\n') + CResString::Load(IDS_PROGRAM_PACKAGE)
                                           .arg(strProgram, QString::fromStdString(strPackage));
    }
    return strText;
}

QString CShellExecute::ProgramFailureText(const CProgramFailure& failure) {
    const QString strProgram = ProgramName(failure.m_strProgram);
    QStringList lines;
    if (failure.m_nSignal != 0) {
        const char* pszName = sigabbrev_np(failure.m_nSignal);
        lines << CResString::Load(IDS_PROGRAM_SIGNALED)
                     .arg(strProgram, pszName ? QStringLiteral("SIG") + QLatin1String(pszName)
                                              : QString::number(failure.m_nSignal));
    } else {
        lines << CResString::Load(IDS_PROGRAM_EXITED)
                     .arg(strProgram, QString::number(failure.m_nExitCode));
    }
    const QStringList errorLines = LastLines(failure.m_strError);
    if (!errorLines.isEmpty()) {
        lines << CResString::Load(IDS_PROGRAM_STDERR).arg(strProgram) << errorLines;
    }
    return lines.join(QLatin1Char('\n'));
}

QString CShellExecute::ErrorText(int nError) {
    char buffer[256] = "";
    const char* pszText = StrErrorResult(strerror_r(nError, buffer, sizeof buffer), buffer);
    return QString::fromLocal8Bit(pszText ? pszText : buffer);
}

// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <string>
#include <string_view>

class QWidget;
struct CProgramFailure;

// How a shell verb went: started, or the errno value of why not, and when it was a helper
// program that could not be started (not the item), which one.
struct CShellResult {
    bool m_bStarted = false;
    int m_nError = 0;          // 0 when started
    std::string m_strProgram;  // the helper that failed to start, or empty
    // When m_strProgram is the terminal emulator: the program that was to run in it.
    std::string m_strTerminalFor;
};

// The desktop's actions on an item, never through a shell: every program is started with
// the path as one argument of its own, byte for byte (a relative one behind "./", so that it
// never passes for an option), through CProcessLauncher, and is not waited for. Before anything
// starts the item must be there (lstat); when it is not, the verb fails with lstat's errno value,
// ENOENT for a missing one. A helper that was started but fails at once is reported later in
// the message box (AfxMessageBox) with ProgramFailureText.
//
// An application whose desktop entry says Terminal=true runs in the desktop's terminal
// emulator: x-terminal-emulator -e PROGRAM ARGUMENTS..., each one argument of its own. When
// there is none, the verb fails with ENOENT for x-terminal-emulator and m_strTerminalFor set.
class CShellExecute {
public:
    // Carries out a verb, written exactly so: "Open", "Edit", "explore", "print" or
    // "properties" (the one that uses pOwner). Any other verb fails with EINVAL.
    static CShellResult Execute(const std::string& strPath, std::string_view strVerb,
                                QWidget* pOwner = nullptr);

    // The default application for the item: xdg-open PATH, unless the application that
    // xdg-mime names for the item's type (as QMimeDatabase tells it) runs in a terminal, which
    // xdg-open cannot be relied on to give it. strHeading, when given, goes before the message
    // of a helper that fails at once.
    static CShellResult Open(const std::string& strPath, const QString& strHeading = {});
    // The default application for text/plain, as xdg-mime names it and its desktop entry's
    // Exec line gives it (see CDesktopEntry::ExpandExec); xdg-open PATH when there is none,
    // when the Exec line is malformed, or when its program is missing (ENOENT). A folder
    // fails with EISDIR.
    static CShellResult Edit(const std::string& strPath);
    // A folder in the file manager: xdg-open FOLDER. Anything else (a link to a folder counts
    // as a folder) is shown selected in its folder by the file manager on the session bus
    // (CFileManager); when there is no bus or no file manager answers, its folder is opened
    // with xdg-open, and should that fail later, the message box says so.
    static CShellResult Explore(const std::string& strPath);
    // The file to the print spooler: lp -- PATH. A folder fails with EISDIR.
    static CShellResult Print(const std::string& strPath);
    // The item's properties, owned by pOwner, as the application's CPropertiesProvider shows
    // them; without one the verb fails with ENOTSUP.
    static CShellResult Properties(const std::string& strPath, QWidget* pOwner);
    // The same for the item open at nItem (an O_PATH descriptor will do), read through it
    // (fstat, and the provider reads it through nItem too), so that strPath only names it: an
    // item deeper than PATH_MAX has properties too.
    static CShellResult Properties(int nItem, const std::string& strPath, QWidget* pOwner);

    // The system's text for an errno value: 2 -> "No such file or directory".
    // Safe to call from any thread.
    static QString ErrorText(int nError);
    // The Debian package that provides a helper program ("xdg-open" -> "xdg-utils", "lp" ->
    // "cups-client"), or "" for one the program does not know.
    static std::string PackageOf(const std::string& strProgram);
    // What to tell the user when result.m_strProgram could not be started: the program by
    // name (missing, or the system's text for why not), then on a line of its own the
    // package that provides it where that is known; for a missing terminal emulator, that
    // the program in m_strTerminalFor needs one. Empty when no helper failed.
    static QString ProgramErrorText(const CShellResult& result);
    // What to tell the user when a helper failed at once: the program by name and its exit
    // status or signal, then what it wrote to standard error, its last kErrorLines lines and
    // kMaxErrorChars characters at most, each line as it was written.
    static QString ProgramFailureText(const CProgramFailure& failure);

    static constexpr int kErrorLines = 5;
    static constexpr int kMaxErrorChars = 1000;
};

// SPDX-License-Identifier: MIT
#pragma once

#include <QSettings>
#include <QString>
#include <atomic>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "fw/cmdtarget.h"
#include "fw/commandlineinfo.h"
#include "fw/memoryreserve.h"
#include "fw/recentfilelist.h"

class CDocument;
class CFrameWnd;
class CPropertiesProvider;
class CResourceTables;
class CSingleDocTemplate;
class QLocale;
class QTranslator;

// The application object: the settings store, the recent-file list, the document template,
// the command line, and the commands New, Open, the recent files and Exit.
class CWinApp : public CCmdTarget {
public:
    // pTables: the program's strings, menus and bars, read by the framework for as long as
    // the application lives (see CResourceTables::InForce); nullptr for none.
    explicit CWinApp(const CResourceTables* pTables = nullptr);
    ~CWinApp() override;
    const CResourceTables* GetResourceTables() const { return m_pTables; }

    // Sets up the program; false ends it.
    virtual bool InitInstance() { return true; }
    // Writes the recent-file list back, unless the command line asked otherwise.
    virtual int ExitInstance();
    // InitInstance, the event loop, ExitInstance; returns the exit status: 1 when memory or
    // a system resource ran out on the way (see OnResourceFailure), and then without the
    // event loop if that happened while starting; without the event loop, too, when
    // InitInstance fails, with the status it left in m_nExitCode.
    int Run();

    // Called when an exception for want of memory or of a system resource (std::bad_alloc,
    // std::system_error) reached the top of the window: gives up the memory that Run held
    // back for this, reports it (ReportResourceFailure, the message box only for the first)
    // and ends the event loop with status 1. Never throws.
    void OnResourceFailure(const std::exception& e) noexcept;
    // Writes "brask: " and the message about e to standard error and, when bShowMessage and a
    // QApplication can still show it, puts the message in the message box. Should building
    // the message fail in turn, the line holds e.what() alone. Never throws; returns 1, the
    // status to exit with.
    static int ReportResourceFailure(const std::exception& e, bool bShowMessage = true) noexcept;

    // Qt's own texts (the buttons and dialogs of the framework) in the language of locale,
    // from the translations Qt installs (Debian's qt6-translations-l10n); once loaded they
    // stay. False when none are there: Qt's texts stay in English.
    bool LoadQtTranslations(const QLocale& locale);

    // The settings store: organisation "COMPANY/brask", application "Brask".
    void SetRegistryKey(const QString& strCompany);
    QSettings& GetSettings();
    // Reads a recent-file list of nMaxRecent entries from the settings store.
    void LoadStdProfileSettings(int nMaxRecent);
    // Adds strPathName, made absolute: the list is read from other folders later.
    void AddToRecentFileList(const std::string& strPathName);
    const CRecentFileList& GetRecentFileList() const { return m_recentFiles; }

    void AddDocTemplate(std::unique_ptr<CSingleDocTemplate> pTemplate);
    CSingleDocTemplate* GetDocTemplate() const { return m_pDocTemplate.get(); }

    void ParseCommandLine(CCommandLineInfo& info, const std::vector<std::string>& args);
    // Carries out the command line; false ends the program. A result file that cannot be
    // opened is named in the message on a line of its own, and ends it with status 1 (with 0
    // and no message when the user stopped its reading); an unknown option is named on standard
    // error, and ends it with status 2.
    virtual bool ProcessShellCommand(CCommandLineInfo& info);

    // New: a new document in the one template.
    void OnFileNew();
    // Open: asks for a result file and opens it.
    void OnFileOpen();
    CDocument* OpenDocumentFile(const std::string& strPathName);

    // The help page: the first of the candidates that exists.
    void SetHelpFileCandidates(std::vector<std::string> candidates) {
        m_helpFiles = std::move(candidates);
    }
    std::string GetHelpFilePath() const;
    // Opens the help page in the desktop's browser; a failure is reported in the message box
    // with the page's path (the first candidate when none exists) and the helper program
    // that did not start, or that started and failed at once with what it wrote.
    void ShowHelp();

    // Who shows an item's properties for the "properties" verb (see CShellExecute); not
    // owned, nullptr for none. A provider that goes away takes itself off first.
    void SetPropertiesProvider(CPropertiesProvider* pProvider) { m_pProperties = pProvider; }
    CPropertiesProvider* GetPropertiesProvider() const { return m_pProperties; }

    CFrameWnd* m_pMainWnd = nullptr;

protected:
    // Removes the settings store: the application's section, then the "brask" folder if
    // nothing else is left in it.
    void Unregister();

    bool m_bWriteRecentList = true;
    int m_nExitCode = 0;  // the status to exit with when InitInstance ends the program

private:
    void OnOpenRecentFile(UINT nID);
    void OnAppExit();

    const CResourceTables* m_pTables;
    CPropertiesProvider* m_pProperties = nullptr;
    std::vector<std::string> m_helpFiles;
    std::atomic<bool> m_bResourceFailure = false;  // since Run began
    CMemoryReserve m_messageMemory;                // room for the message about it
    QString m_strCompany;
    std::unique_ptr<QSettings> m_pSettings;
    std::unique_ptr<QTranslator> m_pQtTranslator;
    CRecentFileList m_recentFiles;
    std::unique_ptr<CSingleDocTemplate> m_pDocTemplate;
};

// The one application object.
CWinApp* AfxGetApp();

// Hands e, a want of memory or of a system resource, to the application object's
// OnResourceFailure; without one, reports it and ends the event loop with status 1.
void AfxResourceFailure(const std::exception& e) noexcept;

// Runs fn; should memory or a system resource run out in it (std::bad_alloc,
// std::system_error), the exception goes to AfxResourceFailure here instead of on through
// Qt, which is not made for exceptions. Returns whether fn ran to its end.
template <typename Fn>
bool AfxGuardResources(Fn&& fn) {
    try {
        fn();
        return true;
    } catch (const std::bad_alloc& e) {
        AfxResourceFailure(e);
    } catch (const std::system_error& e) {
        AfxResourceFailure(e);
    }
    return false;
}

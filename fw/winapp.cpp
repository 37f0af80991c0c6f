// SPDX-License-Identifier: MIT
#include "fw/winapp.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QThread>
#include <QTranslator>
#include <cstdio>

#include "base/path.h"
#include "fw/dialogservice.h"
#include "fw/doctemplate.h"
#include "fw/document.h"
#include "fw/elidemiddle.h"
#include "fw/framewnd.h"
#include "fw/resstring.h"
#include "fw/shellexecute.h"

namespace {

CWinApp* s_pApp = nullptr;

// What a message box takes to build and show (its window, icon, fonts), with room to spare.
constexpr std::size_t kMessageMemoryBytes = std::size_t{16} << 20;

// Whether a message box can be shown from here: a QApplication, and its thread.
bool CanShowMessage() {
    const QCoreApplication* pApp = QCoreApplication::instance();
    return qobject_cast<const QApplication*>(pApp) && QThread::currentThread() == pApp->thread();
}

}  // namespace

CWinApp* AfxGetApp() {
    return s_pApp;
}

CWinApp::CWinApp(const CResourceTables* pTables)
    : m_pTables(pTables),
      m_recentFiles(4, QStringLiteral("Recent File List"), QStringLiteral("File%1")) {
    s_pApp = this;
    OnCommandRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE4,
                   [this](UINT nID) { OnOpenRecentFile(nID); });
    OnUpdateCommand(ID_FILE_MRU_FILE1,
                    [this](CCmdUI* pCmdUI) { pCmdUI->Enable(m_recentFiles.GetSize() > 0); });
    OnCommand(ID_APP_EXIT, [this] { OnAppExit(); });
}

CWinApp::~CWinApp() {
    m_pDocTemplate.reset();
    if (s_pApp == this) {
        s_pApp = nullptr;
    }
}

void AfxResourceFailure(const std::exception& e) noexcept {
    if (s_pApp) {
        s_pApp->OnResourceFailure(e);
        return;
    }
    CWinApp::ReportResourceFailure(e);
    try {
        QCoreApplication::exit(1);
    } catch (...) {
        // Nothing more can be done; the report is out.
    }
}

int CWinApp::Run() {
    m_bResourceFailure = false;
    m_messageMemory.Take(kMessageMemoryBytes);
    int nStatus = 0;
    m_nExitCode = 0;
    AfxGuardResources([this, &nStatus] {
        // A failure while starting ends the program here: the event loop would not see it.
        nStatus = InitInstance() && !m_bResourceFailure ? QApplication::exec() : m_nExitCode;
    });
    AfxGuardResources([this] { ExitInstance(); });
    // The windows go while the QApplication they need is still there, also when
    // ExitInstance did not get as far.
    m_pDocTemplate.reset();
    m_messageMemory.Release();
    return m_bResourceFailure ? 1 : nStatus;
}

void CWinApp::OnResourceFailure(const std::exception& e) noexcept {
    // Only the first failure is news to the user; later ones come on the way out.
    const bool bFirst = !m_bResourceFailure.exchange(true);
    if (bFirst) {
        m_messageMemory.Release();
    }
    ReportResourceFailure(e, bFirst);
    try {
        QCoreApplication::exit(1);
    } catch (...) {
        // Run still returns 1: it looks at m_bResourceFailure.
    }
}

int CWinApp::ReportResourceFailure(const std::exception& e, bool bShowMessage) noexcept {
    const char* pszWhat = e.what();
    bool bWritten = false;
    try {
        const QString strText =
            CResString::Load(AFX_IDP_OUT_OF_RESOURCES).arg(QString::fromLocal8Bit(pszWhat));
        std::fprintf(stderr, "brask: %s\n", strText.toUtf8().constData());
        bWritten = true;
        if (bShowMessage && CanShowMessage()) {
            AfxMessageBox(strText);
        }
    } catch (...) {
        // Out of memory again, most likely: what needs no more of it.
        if (!bWritten) {
            std::fprintf(stderr, "brask: %s\n", pszWhat);
        }
    }
    return 1;
}

int CWinApp::ExitInstance() {
    if (m_bWriteRecentList && m_pSettings) {
        m_recentFiles.WriteList(*m_pSettings);
        m_pSettings->sync();
    }
    m_pDocTemplate.reset();
    return 0;
}

bool CWinApp::LoadQtTranslations(const QLocale& locale) {
    if (m_pQtTranslator) {
        return true;
    }
    auto pTranslator = std::make_unique<QTranslator>();
    if (!pTranslator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(pTranslator.get())) {
        return false;
    }
    m_pQtTranslator = std::move(pTranslator);
    return true;
}

void CWinApp::SetRegistryKey(const QString& strCompany) {
    m_strCompany = strCompany;
    m_pSettings = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                              strCompany + QStringLiteral("/brask"),
                                              CResString::Load(AFX_IDS_APP_TITLE));
}

QSettings& CWinApp::GetSettings() {
    if (!m_pSettings) {
        SetRegistryKey(QStringLiteral("Brask"));
    }
    return *m_pSettings;
}

void CWinApp::LoadStdProfileSettings(int nMaxRecent) {
    m_recentFiles =
        CRecentFileList(nMaxRecent, QStringLiteral("Recent File List"), QStringLiteral("File%1"));
    m_recentFiles.ReadList(GetSettings());
}

void CWinApp::AddToRecentFileList(const std::string& strPathName) {
    m_recentFiles.Add(AbsolutePath(strPathName));
}

void CWinApp::AddDocTemplate(std::unique_ptr<CSingleDocTemplate> pTemplate) {
    m_pDocTemplate = std::move(pTemplate);
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info, const std::vector<std::string>& args) {
    info.ParseCommandLine(args);
}

bool CWinApp::ProcessShellCommand(CCommandLineInfo& info) {
    m_bWriteRecentList = true;  // unless this command line says otherwise
    if (!info.m_strUnknownOption.empty()) {
        // Refused as the report's options are: before any window, on standard error.
        m_bWriteRecentList = false;
        std::fputs(info.UnknownOptionMessage().c_str(), stderr);
        m_nExitCode = 2;
        return false;
    }
    switch (info.m_nShellCommand) {
        case CCommandLineInfo::FileNew:
            return m_pDocTemplate->OpenDocumentFile(std::nullopt) != nullptr;
        case CCommandLineInfo::FileOpen: {
            const CMessageNote note(ShownPath(AbsolutePath(info.m_strFileName)));
            if (OpenDocumentFile(info.m_strFileName) != nullptr) {
                return true;
            }
            // Stopped by the user, it ends as a first folder picker that was cancelled.
            m_nExitCode = m_pDocTemplate->WasOpenStopped() ? 0 : 1;
            return false;
        }
        case CCommandLineInfo::AppRegister:
            m_bWriteRecentList = false;
            return false;
        case CCommandLineInfo::AppUnregister:
            m_bWriteRecentList = false;
            Unregister();
            AfxMessageBox(AFX_IDS_UNREGISTERED);
            return false;
    }
    return false;
}

void CWinApp::Unregister() {
    QSettings& settings = GetSettings();
    const QString strFile = settings.fileName();
    settings.clear();
    settings.sync();
    QFile::remove(strFile);
    QDir().rmdir(QFileInfo(strFile).absolutePath());  // only when empty
}

void CWinApp::OnFileNew() {
    m_pDocTemplate->OpenDocumentFile(std::nullopt);
}

void CWinApp::OnFileOpen() {
    const auto strFile = CDialogService::Get().ChooseOpenFile(
        m_pMainWnd, CResString::Load(AFX_IDS_OPENFILE), m_pDocTemplate->GetOpenFilters());
    if (strFile) {
        OpenDocumentFile(*strFile);
    }
}

CDocument* CWinApp::OpenDocumentFile(const std::string& strPathName) {
    return m_pDocTemplate->OpenDocumentFile(strPathName);
}

void CWinApp::OnOpenRecentFile(UINT nID) {
    const int nIndex = static_cast<int>(nID - ID_FILE_MRU_FILE1);
    if (nIndex >= m_recentFiles.GetSize()) {
        return;
    }
    const std::string strPath = m_recentFiles[nIndex];
    if (OpenDocumentFile(strPath) == nullptr && !m_pDocTemplate->WasOpenStopped()) {
        m_recentFiles.Remove(nIndex);  // it could not be read: do not offer it again
    }
}

void CWinApp::OnAppExit() {
    if (m_pMainWnd) {
        m_pMainWnd->close();
    } else {
        QApplication::quit();
    }
}

std::string CWinApp::GetHelpFilePath() const {
    for (const std::string& strPath : m_helpFiles) {
        if (QFile::exists(QFile::decodeName(QByteArray::fromStdString(strPath)))) {
            return strPath;
        }
    }
    return {};
}

void CWinApp::ShowHelp() {
    const std::string strPath = GetHelpFilePath();
    QStringList lines(CResString::Load(AFX_IDP_FAILED_TO_LAUNCH_HELP));
    lines << ShownPath(strPath.empty() && !m_helpFiles.empty() ? m_helpFiles.front() : strPath);
    CShellResult result;
    if (!strPath.empty()) {
        // A browser that is missing or fails at once is reported under the same lines.
        result = CShellExecute::Open(strPath, lines.join(QLatin1Char('\n')));
    }
    if (result.m_bStarted) {
        return;
    }
    const QString strProgramError = CShellExecute::ProgramErrorText(result);
    if (!strProgramError.isEmpty()) {
        lines << strProgramError;
    }
    AfxMessageBox(lines.join(QLatin1Char('\n')));
}

// SPDX-License-Identifier: MIT
#include "window/brask.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include "base/braskinfo.h"
#include "document/braskdoc.h"
#include "fw/dialogservice.h"
#include "fw/doctemplate.h"
#include "fw/resstring.h"
#include "list/braskview.h"
#include "res/brasktables.h"
#include "res/stringtable.h"
#include "window/mainfrm.h"

#ifndef BRASK_COMPANY
#define BRASK_COMPANY "Brask Project"
#endif

CBraskApp theApp;

namespace {

bool IsFolder(const std::string& strPath) {
    struct stat st;
    return ::stat(strPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The framework reads the program's tables through this for the application's whole life.
const CResourceTables* BraskTables() {
    static const CBraskTables s_tables;
    return &s_tables;
}

}  // namespace

CBraskApp::CBraskApp() : CWinApp(BraskTables()) {
    OnCommand(ID_APP_ABOUT, [this] { OnAppAbout(); });
    OnCommand(ID_FILE_NEW, [this] { OnFileNew(); });
    OnCommand(ID_FILE_OPEN, [this] { OnFileOpen(); });
}

bool CBraskApp::InitInstance() {
    // The desktop matches the window to its entry, and so to its name and icon, by this.
    QGuiApplication::setDesktopFileName(QStringLiteral(BRASK_APP_ID));
    // Beside the program's folder, where the package puts it and the build tree links it.
    SetHelpFileCandidates(
        {QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/brask/help/index.html")
             .toStdString()});
    // The window speaks Japanese whatever the locale; so do Qt's own buttons and dialogs.
    LoadQtTranslations(QLocale(QLocale::Japanese));
    SetRegistryKey(QStringLiteral(BRASK_COMPANY));
    m_pBraskSettings = std::make_unique<CBraskSettings>(GetSettings());
    LoadStdProfileSettings(4);
    CCommandLineInfo info;
    ParseCommandLine(info, m_args);
    // A folder on the command line is scanned as if chosen in the folder picker.
    std::string strStartFolder;
    if (info.m_nShellCommand == CCommandLineInfo::FileOpen && IsFolder(info.m_strFileName)) {
        info.m_nShellCommand = CCommandLineInfo::FileNew;
        strStartFolder = info.m_strFileName;
    }
    AddDocTemplate(std::make_unique<CSingleDocTemplate>(
        IDR_MAINFRAME,
        [this, strStartFolder] {
            auto pDocument = std::make_unique<CBraskDoc>(*m_pBraskSettings);
            pDocument->SetStartFolder(strStartFolder);
            return pDocument;
        },
        [this] { return std::make_unique<CMainFrame>(*m_pBraskSettings); },
        [this] { return std::make_unique<CBraskView>(*m_pBraskSettings); }));
    GetDocTemplate()->AddOpenFilters({CResString::Load(IDS_EXPORT_OPEN_FILTER)});

    if (!ProcessShellCommand(info)) {
        return false;
    }
    m_pMainWnd->show();
    return true;
}

void CBraskApp::OnAppAbout() {
    CAboutBox dialog(m_pMainWnd);
    CDialogService::Get().RunModal(dialog);
}

CAboutBox::CAboutBox(QWidget* pParent) : QDialog(pParent) {
    setWindowTitle(QStringLiteral("バージョン情報 Brask"));
    auto* pIcon = new QLabel(this);
    pIcon->setPixmap(QIcon(QStringLiteral(":/images/brask-32.png")).pixmap(32, 32));
    auto* pText = new QVBoxLayout;
    pText->addWidget(new QLabel(QStringLiteral("BRASK Version " BRASK_VERSION "."), this));
    pText->addWidget(new QLabel(QStringLiteral("Copyright (C) " BRASK_COPYRIGHT), this));
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok, Qt::Vertical, this);
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* pLayout = new QHBoxLayout(this);
    pLayout->addWidget(pIcon, 0, Qt::AlignTop);
    pLayout->addLayout(pText, 1);
    pLayout->addWidget(pButtons);
}

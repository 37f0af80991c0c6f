// SPDX-License-Identifier: MIT
#include "mainfrm.h"

#include <cerrno>

#include <QCloseEvent>
#include <QDateTime>

#include "braskdoc.h"
#include "braskview.h"
#include "elidemiddle.h"
#include "formatbytecount.h"
#include "menus.h"
#include "resstring.h"
#include "scanwatch.h"
#include "stringtable.h"
#include "winapp.h"

CMainFrame::CMainFrame() {
    OnCommand(ID_HELP_FINDER, [this] { OnHelpFinder(); });
    OnCommand(ID_HELP, [this] { OnHelp(); });
    OnCommand(ID_CONTEXT_HELP, [this] { OnContextHelp(); });
    OnCommand(ID_DEFAULT_HELP, [this] { OnHelpFinder(); });
}

int CMainFrame::OnCreate() {
    if (!m_toolBar.CreateEx(this, ID_VIEW_TOOLBAR) || !m_toolBar.LoadToolBar(IDR_MAINFRAME)) {
        qWarning("ツールバーの作成に失敗しました。");
        return -1;
    }
    if (!m_statusBar.Create(this, ID_VIEW_STATUS_BAR) ||
        !m_statusBar.SetIndicators(StatusBarIndicators())) {
        qWarning("ステータス バーの作成に失敗しました。");
        return -1;
    }
    m_statusBar.setWhatsThis(QString::fromUtf8(LoadWhatsThisString(ID_VIEW_STATUS_BAR)));
    m_bAutoMenuEnable = false;
    if (CWinApp* pApp = AfxGetApp()) {
        RestoreWindowPlacement(pApp->GetSettings());
    }
    return 0;
}

void CMainFrame::closeEvent(QCloseEvent* pEvent) {
    CFrameWnd::closeEvent(pEvent);
    CWinApp* pApp = AfxGetApp();
    if (!pEvent->isAccepted() || pApp == nullptr) {
        return;
    }
    SaveWindowPlacement(pApp->GetSettings());
    if (const auto* pView = dynamic_cast<const CBraskView*>(GetActiveView())) {
        pView->SaveColumnWidths(pApp->GetSettings());
    }
}

void CMainFrame::WaitForScan(CFolderScanner& scanner, const std::string& strFolder) {
    m_strScanning = strFolder;
    OnUpdateFrameTitle(true);
    const auto* pDocument = dynamic_cast<const CBraskDoc*>(GetActiveDocument());
    CScanWatch(scanner, strFolder, &m_statusBar,
               pDocument != nullptr ? pDocument->m_eMeasure : EMeasure::kApparent)
        .Run();
    m_strScanning.clear();
}

void CMainFrame::OnUpdateFrameTitle(bool) {
    const auto* pDocument = dynamic_cast<CBraskDoc*>(GetActiveDocument());
    if (!m_strScanning.empty()) {
        UpdateFrameTitleForDocument(
            CResString::Load(IDS_TITLE_SCANNING).arg(ShownPath(m_strScanning)));
        return;
    }
    // Before its first scan the document has no folder, and no total to show.
    if (pDocument == nullptr || pDocument->m_strFolder.empty()) {
        UpdateFrameTitleForDocument(QString());
        return;
    }
    // A folder that is not there has no figures, not 0 bytes.
    const QString strFigures =
        pDocument->m_nScanError == ENOENT
            ? CResString::Load(IDS_FOLDER_GONE_TITLE)
            : QString::fromLatin1(
                  FormatByteCount(pDocument->GetTotalBytes(pDocument->m_eMeasure)).c_str()) +
                  QStringLiteral(" Bytes");
    UpdateFrameTitleForDocument(ShownPath(pDocument->m_strFolder) + QStringLiteral(" - ") +
                                strFigures);
    m_statusBar.SetIdleText(ScanOutcomeText(*pDocument));
    ShowDocumentPanes(*pDocument);
}

// The figures' measure is named, so that disk usage is never read as file sizes; the result
// file is named by its last component, its full path in the tooltip.
void CMainFrame::ShowDocumentPanes(const CBraskDoc& document) {
    const UINT nMeasure =
        document.m_eMeasure == EMeasure::kDiskUsage ? ID_VIEW_DISK_USAGE : ID_VIEW_APPARENT_SIZE;
    m_statusBar.SetPaneText(ID_INDICATOR_MEASURE, CResString::Tooltip(nMeasure));
    const CResultComparison& comparison = document.m_comparison;
    if (!comparison.IsActive() || comparison.GetFile().empty()) {
        m_statusBar.SetPaneText(ID_INDICATOR_COMPARISON, QString());
        return;
    }
    const QString strSaved = QDateTime::fromSecsSinceEpoch(comparison.GetFileSaved())
                                 .toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    const std::string& strFile = comparison.GetFile();
    m_statusBar.SetPaneText(ID_INDICATOR_COMPARISON,
                            CResString::Load(IDS_COMPARED_FILE)
                                .arg(ShownPath(strFile.substr(strFile.rfind('/') + 1)), strSaved),
                            ShownPath(strFile));
}

// After a stop the unreadable count is no guide: the scan counts the folders it broke off in.
QString CMainFrame::ScanOutcomeText(const CBraskDoc& document) {
    if (document.m_bScanStopped) {
        return CResString::Load(IDS_SCAN_STOPPED);
    }
    if (document.m_nScanError == ENOENT) {
        return CResString::Load(IDS_FOLDER_GONE);
    }
    if (document.m_nUnreadableFolders > 0) {
        return CResString::Load(IDS_UNREADABLE_FOLDERS)
            .arg(QString::fromLatin1(FormatByteCount(document.m_nUnreadableFolders).c_str()));
    }
    if (document.m_unfollowed.m_nAll > 0 && CBraskView::IsFollowDiskChosen()) {
        return UnfollowedText(document);  // read again only while the window follows the disk
    }
    return CResString::Load(AFX_IDS_IDLEMESSAGE);
}

// Folders that no event reaches are read again on a timer: how many, how often, and how to
// follow those that the watches' limit left out.
QString CMainFrame::UnfollowedText(const CBraskDoc& document) {
    auto count = [](std::uint64_t nFolders) {
        return QString::fromLatin1(FormatByteCount(nFolders).c_str());
    };
    QString strText = CResString::Load(IDS_UNFOLLOWED_FOLDERS)
                          .arg(count(document.m_unfollowed.m_nAll))
                          .arg((document.m_nRecheckMs + 999) / 1000);
    if (document.m_unfollowed.m_nBeyondLimit > 0) {
        strText += CResString::Load(IDS_UNFOLLOWED_BEYOND_LIMIT)
                       .arg(count(document.m_unfollowed.m_nBeyondLimit));
    }
    return strText;
}

// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "framewnd.h"

class CBraskDoc;
#include "scanwaiter.h"
#include "statusbar.h"
#include "toolbar.h"

// The main window: tool bar, status bar, the list view, and a title that shows the folder
// with its total, "FOLDER - N Bytes - BRASK", or while it is scanned "FOLDER を走査中 - BRASK". It
// waits for the document's scans: it goes on painting, shows their progress in the status bar and
// lets the user stop them. Until the next scan the status bar's idle text says whether the figures
// are partial: the scan was stopped, or folders could not be read.
class CMainFrame : public CFrameWnd, public CScanWaiter {
public:
    CMainFrame();
    void OnUpdateFrameTitle(bool bAddToTitle) override;
    void WaitForScan(CFolderScanner& scanner, const std::string& strFolder) override;

    CStatusBar& GetStatusBar() { return m_statusBar; }
    // The idle text after a scan of pDocument: what its figures lack, or the plain idle text.
    static QString ScanOutcomeText(const CBraskDoc& document);
    static QString UnfollowedText(const CBraskDoc& document);
    CToolBar& GetToolBar() { return m_toolBar; }

protected:
    int OnCreate() override;
    // The window's placement and the list's column widths go to the settings store.
    void closeEvent(QCloseEvent* pEvent) override;
    // The status bar's panes that say what the figures are: the measure, and the result file
    // that the change column compares with.
    void ShowDocumentPanes(const CBraskDoc& document);

    CStatusBar m_statusBar;
    CToolBar m_toolBar;
    std::string m_strScanning;  // the folder of the scan under way, or empty
};

// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>

#include "fw/framewnd.h"

class CBraskDoc;
class CBraskSettings;
class CBraskView;
class COverviewPane;
class CSpacePanes;
class QSplitter;
#include "base/scanwaiter.h"
#include "fw/statusbar.h"
#include "fw/toolbar.h"

// The main window: tool bar, status bar, the list view, and a title that shows the folder
// with its total, "FOLDER - N Bytes - BRASK", or while it is scanned "FOLDER を走査中 - BRASK". It
// waits for the document's scans: it goes on painting, shows their progress in the status bar and
// lets the user stop them. Until the next scan the status bar's idle text says whether the figures
// are partial: the scan was stopped, or folders could not be read.
class CMainFrame : public CFrameWnd, public CScanWaiter {
public:
    // settings: the program's settings, which outlive the window.
    explicit CMainFrame(CBraskSettings& settings);
    ~CMainFrame() override;
    void OnUpdateFrameTitle(bool bAddToTitle) override;
    void WaitForScan(CFolderScanner& scanner, const std::string& strFolder) override;
    void WaitForReading(CFileReading& reading, const std::string& strFile) override;

    CStatusBar& GetStatusBar() { return m_statusBar; }
    // The idle text after a scan of pDocument: what its figures lack, or the plain idle text.
    QString ScanOutcomeText(const CBraskDoc& document) const;
    static QString UnfollowedText(const CBraskDoc& document);
    CToolBar& GetToolBar() { return m_toolBar; }
    // The overview below the list, made with the client.
    COverviewPane* GetOverview() const { return m_pOverview.get(); }

protected:
    int OnCreate() override;
    // The list above, the overview below it.
    QWidget* OnCreateClient(CView& view, CDocument* pDocument) override;
    // The window's placement and the list's column widths go to the settings store.
    void closeEvent(QCloseEvent* pEvent) override;
    // The mouse's back and forward buttons, anywhere in this window, are Back and Forward.
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    // The status bar's panes that say what the figures are: the measure, and the result file
    // that the change column compares with.
    void ShowDocumentPanes(const CBraskDoc& document);
    // The measure pane's click shows the other measure.
    void OnPaneClicked(UINT nIndicator);

    CBraskView* ListView() const;
    // The View menu's commands that show or hide each part of the overview.
    void AddOverviewCommands();

    CBraskSettings& m_settings;
    CStatusBar m_statusBar;
    CToolBar m_toolBar;
    std::string m_strScanning;  // the folder of the scan under way, or empty
    std::unique_ptr<COverviewPane> m_pOverview;
    std::unique_ptr<CSpacePanes> m_pSpacePanes;
    QSplitter* m_pSplitter = nullptr;  // the client, owned by the window
};

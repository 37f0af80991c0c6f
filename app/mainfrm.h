// SPDX-License-Identifier: MIT
#pragma once

#include "framewnd.h"
#include "statusbar.h"
#include "toolbar.h"

// The main window: tool bar, status bar, the list view, and a title that shows the folder
// with its total: "FOLDER - N Bytes - BRASK".
class CMainFrame : public CFrameWnd {
public:
    CMainFrame();
    void OnUpdateFrameTitle(bool bAddToTitle) override;

    CStatusBar& GetStatusBar() { return m_statusBar; }
    CToolBar& GetToolBar() { return m_toolBar; }

protected:
    int OnCreate() override;

    CStatusBar m_statusBar;
    CToolBar m_toolBar;
};

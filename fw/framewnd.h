// SPDX-License-Identifier: MIT
#pragma once

#include <QMainWindow>
#include <map>
#include <memory>

#include "fw/cmdtarget.h"
#include "fw/menudefs.h"

class CDocument;
class CView;
class QAction;
class QMenu;
class QSettings;

// The main window: menu bar, accelerators, the view as client, and the routing of every
// command to the view, the document, the frame and the application, in that order. Each
// command id is one QAction, made once and shared by menu, tool bar and accelerators.
class CFrameWnd : public QMainWindow, public CCmdTarget {
public:
    CFrameWnd();
    ~CFrameWnd() override;

    // Loads menu, accelerators, title and icon of resource nIDResource, then OnCreate.
    bool LoadFrame(UINT nIDResource);
    // Makes the view's window the client and attaches the view to pDocument.
    void CreateView(std::unique_ptr<CView> pView, CDocument* pDocument);

    CView* GetActiveView() const { return m_pView.get(); }
    CDocument* GetActiveDocument() const;

    // Refreshes the window title; the frame's own title comes last.
    virtual void OnUpdateFrameTitle(bool bAddToTitle);
    // Sets the window text to "DOCNAME - TITLE" when it differs.
    void UpdateFrameTitleForDocument(const QString& strDocName);

    // Carries out nID if whoever handles it has it enabled.
    void RouteCommand(UINT nID);
    bool OnCmdMsg(UINT nID, CCmdUI* pCmdUI) override;
    // Runs every command's update handler and applies the result to its QAction.
    void UpdateCommandUI();
    // The action of command nID, made on first use.
    QAction* GetAction(UINT nID);

    // A tool bar or status bar that command nID shows and hides, with a check mark while
    // it is visible.
    void AddControlBar(UINT nID, QWidget* pBar);

    // The framework's help commands: the help page, and What's This mode, during which the
    // status bar says to pick an object (string 57346).
    void OnHelp();
    void OnHelpFinder();
    void OnContextHelp();

    // The frame's own title ("BRASK").
    const QString& GetTitle() const { return m_strTitle; }

    // The window's size and place as SaveWindowPlacement left them in settings (kept on the
    // screen's free area); without them the first size, made to fit that area.
    void RestoreWindowPlacement(QSettings& settings);
    void SaveWindowPlacement(QSettings& settings) const;
    // 960 by 600, room for the list's columns, or less where the screen has less room.
    static QSize FirstSize();

    // false: menu items whose command nobody handles stay enabled.
    bool m_bAutoMenuEnable = true;

protected:
    // Called by LoadFrame once the menus exist: make the bars. -1 fails the creation.
    virtual int OnCreate() { return 0; }
    // Makes the view's window and the window's client around it, once the view is attached
    // to pDocument: the view's window itself unless the frame shows more beside it.
    virtual QWidget* OnCreateClient(CView& view, CDocument* pDocument);
    // Hears What's This mode begin and end.
    bool event(QEvent* pEvent) override;

private:
    void BuildMenus(UINT nIDResource);
    void FillMenu(QMenu* pMenu, const std::vector<CMenuItemDef>& items);
    void RefreshRecentFiles();
    void LoadAccelerators();
    void SetStatusModeText(const QString& strText);

    std::map<UINT, QAction*> m_actions;
    std::unique_ptr<CView> m_pView;
    QString m_strTitle;
    QMenu* m_pFileMenu = nullptr;  // holds the recent files
    QString m_strRecentPlaceholder;
};

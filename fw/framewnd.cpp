// SPDX-License-Identifier: MIT
#include "fw/framewnd.h"

#include <QAction>
#include <QActionGroup>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QWhatsThis>

#include "fw/document.h"
#include "fw/elidemiddle.h"
#include "fw/recentfilelist.h"
#include "fw/resourcetables.h"
#include "fw/resstring.h"
#include "fw/statusbar.h"
#include "fw/view.h"
#include "fw/winapp.h"

namespace {

// Characters of a recent file's path shown in the File menu.
constexpr int kRecentFileChars = 30;

const QString s_strPlacementKey = QStringLiteral("Window/Geometry");

}  // namespace

CFrameWnd::CFrameWnd() {
    resize(FirstSize());
}

QSize CFrameWnd::FirstSize() {
    QSize size(960, 600);
    // The frame and the desktop's panels need some of the room too; a scale factor of 2
    // halves the room in these units.
    if (const QScreen* pScreen = QGuiApplication::primaryScreen()) {
        size = size.boundedTo(pScreen->availableGeometry().size() * 9 / 10);
    }
    return size;
}

void CFrameWnd::RestoreWindowPlacement(QSettings& settings) {
    const QByteArray geometry = settings.value(s_strPlacementKey).toByteArray();
    if (geometry.isEmpty() || !restoreGeometry(geometry)) {
        resize(FirstSize());
    }
}

void CFrameWnd::SaveWindowPlacement(QSettings& settings) const {
    settings.setValue(s_strPlacementKey, saveGeometry());
}

CFrameWnd::~CFrameWnd() {
    if (m_pView && m_pView->GetDocument()) {
        m_pView->GetDocument()->RemoveView(m_pView.get());
    }
    // The view's window calls back into the view until it is gone: it goes first.
    delete takeCentralWidget();
    m_pView.reset();
}

bool CFrameWnd::LoadFrame(UINT nIDResource) {
    m_strTitle = CResString::Field(nIDResource, 0);
    setWindowTitle(m_strTitle);
    QIcon icon;
    for (int nSize : {16, 32, 48, 256}) {
        icon.addFile(QStringLiteral(":/images/brask-%1.png").arg(nSize));
    }
    setWindowIcon(icon);
    BuildMenus(nIDResource);
    LoadAccelerators();
    return OnCreate() != -1;
}

void CFrameWnd::CreateView(std::unique_ptr<CView> pView, CDocument* pDocument) {
    m_pView = std::move(pView);
    pDocument->AddView(m_pView.get());
    setCentralWidget(OnCreateClient(*m_pView, pDocument));
    m_pView->GetWnd()->setFocus();  // the keys work on the rows from the start
}

QWidget* CFrameWnd::OnCreateClient(CView& view, CDocument*) {
    return view.Create(this);
}

CDocument* CFrameWnd::GetActiveDocument() const {
    return m_pView ? m_pView->GetDocument() : nullptr;
}

void CFrameWnd::OnUpdateFrameTitle(bool) {
    if (CDocument* pDocument = GetActiveDocument()) {
        UpdateFrameTitleForDocument(ShownPath(pDocument->GetTitle()));
    }
}

void CFrameWnd::UpdateFrameTitleForDocument(const QString& strDocName) {
    const QString strText =
        strDocName.isEmpty() ? m_strTitle : strDocName + QStringLiteral(" - ") + m_strTitle;
    if (windowTitle() != strText) {
        setWindowTitle(strText);
    }
}

QAction* CFrameWnd::GetAction(UINT nID) {
    QAction*& pAction = m_actions[nID];
    if (pAction == nullptr) {
        pAction = new QAction(this);
        pAction->setData(nID);
        pAction->setStatusTip(CResString::Prompt(nID));
        pAction->setToolTip(CResString::Tooltip(nID));
        if (const char* pszWhatsThis = CResourceTables::InForce().WhatsThis(nID)) {
            pAction->setWhatsThis(QString::fromUtf8(pszWhatsThis));
        }
        connect(pAction, &QAction::triggered, this, [this, nID] { RouteCommand(nID); });
    }
    return pAction;
}

bool CFrameWnd::OnCmdMsg(UINT nID, CCmdUI* pCmdUI) {
    CView* pView = GetActiveView();
    CDocument* pDocument = GetActiveDocument();
    return (pView && pView->OnCmdMsg(nID, pCmdUI)) ||
           (pDocument && pDocument->OnCmdMsg(nID, pCmdUI)) || CCmdTarget::OnCmdMsg(nID, pCmdUI) ||
           (AfxGetApp() && AfxGetApp()->OnCmdMsg(nID, pCmdUI));
}

// A command runs only while its update handler leaves it enabled, also when it comes from
// an accelerator whose action state is stale.
void CFrameWnd::RouteCommand(UINT nID) {
    CCmdUI state(nID);
    if (OnCmdMsg(nID, &state) && !state.m_bEnabled) {
        return;
    }
    OnCmdMsg(nID, nullptr);
    UpdateCommandUI();
}

void CFrameWnd::UpdateCommandUI() {
    for (const auto& [nID, pAction] : m_actions) {
        CCmdUI state(nID);
        if (OnCmdMsg(nID, &state)) {
            pAction->setEnabled(state.m_bEnabled);
            if (state.m_nCheck >= 0) {
                pAction->setCheckable(true);
                pAction->setChecked(state.m_nCheck != 0);
            }
        } else {
            pAction->setEnabled(!m_bAutoMenuEnable);
        }
    }
}

void CFrameWnd::BuildMenus(UINT nIDResource) {
    const std::vector<CMenuItemDef>& popups = CResourceTables::InForce().Menu(nIDResource);
    for (std::size_t i = 0; i < popups.size(); ++i) {
        QMenu* pMenu = menuBar()->addMenu(QString::fromUtf8(popups[i].m_pszText));
        FillMenu(pMenu, popups[i].m_items);
        connect(pMenu, &QMenu::aboutToShow, this, [this] {
            RefreshRecentFiles();
            UpdateCommandUI();
        });
    }
}

// Radio items next to each other share an exclusive group, which gives them the radio look;
// their update handlers still say which one is checked.
void CFrameWnd::FillMenu(QMenu* pMenu, const std::vector<CMenuItemDef>& items) {
    QActionGroup* pGroup = nullptr;
    for (const CMenuItemDef& item : items) {
        if (item.IsSeparator()) {
            pMenu->addSeparator();
            pGroup = nullptr;
            continue;
        }
        if (!item.m_items.empty()) {
            FillMenu(pMenu->addMenu(QString::fromUtf8(item.m_pszText)), item.m_items);
            pGroup = nullptr;
            continue;
        }
        QAction* pAction = GetAction(item.m_nID);
        pAction->setText(QString::fromUtf8(item.m_pszText));
        if (!item.m_bRadio) {
            pGroup = nullptr;
        } else {
            pGroup = pGroup != nullptr ? pGroup : new QActionGroup(pMenu);
            pAction->setCheckable(true);
            pGroup->addAction(pAction);
        }
        pMenu->addAction(pAction);
        if (item.m_nID == ID_FILE_MRU_FILE1) {
            m_pFileMenu = pMenu;
            m_strRecentPlaceholder = pAction->text();
        }
    }
}

// The first recent-file item stands in for the list: it shows the placeholder text while the
// list is empty and is followed by the other entries when it is not.
void CFrameWnd::RefreshRecentFiles() {
    CWinApp* pApp = AfxGetApp();
    if (m_pFileMenu == nullptr || pApp == nullptr) {
        return;
    }
    const CRecentFileList& recent = pApp->GetRecentFileList();
    QAction* pFirst = GetAction(ID_FILE_MRU_FILE1);
    for (UINT nID = ID_FILE_MRU_FILE1 + 1; nID <= ID_FILE_MRU_FILE4; ++nID) {
        m_pFileMenu->removeAction(GetAction(nID));
    }
    if (recent.GetSize() == 0) {
        pFirst->setText(m_strRecentPlaceholder);
        return;
    }
    QAction* pBefore = m_pFileMenu->actions().value(m_pFileMenu->actions().indexOf(pFirst) + 1);
    for (int i = 0; i < recent.GetSize(); ++i) {
        QAction* pAction = GetAction(ID_FILE_MRU_FILE1 + static_cast<UINT>(i));
        pAction->setText(recent.GetMenuText(i, kRecentFileChars));
        if (i > 0) {
            m_pFileMenu->insertAction(pBefore, pAction);
        }
    }
}

void CFrameWnd::LoadAccelerators() {
    std::map<UINT, QList<QKeySequence>> keys;
    for (const CAcceleratorDef& accelerator : CResourceTables::InForce().Accelerators()) {
        keys[accelerator.m_nID].append(QKeySequence(QString::fromLatin1(accelerator.m_pszKey)));
    }
    for (const auto& [nID, sequences] : keys) {
        QAction* pAction = GetAction(nID);
        pAction->setShortcuts(sequences);
        pAction->setShortcutContext(Qt::WindowShortcut);
        addAction(pAction);  // keys work even for commands that no menu shows
    }
}

void CFrameWnd::AddControlBar(UINT nID, QWidget* pBar) {
    OnCommand(nID, [this, pBar] { pBar->setVisible(!pBar->isVisibleTo(this)); });
    OnUpdateCommand(nID, [this, pBar](CCmdUI* pCmdUI) {
        // isVisible is false while the frame itself is hidden; ask about the bar alone.
        pCmdUI->SetCheck(pBar->isVisibleTo(this) ? 1 : 0);
    });
}

void CFrameWnd::OnHelp() {
    if (AfxGetApp()) {
        AfxGetApp()->ShowHelp();
    }
}

void CFrameWnd::OnHelpFinder() {
    OnHelp();
}

void CFrameWnd::OnContextHelp() {
    QWhatsThis::enterWhatsThisMode();
}

// Qt tells every window when What's This mode begins and ends (a click or Esc).
bool CFrameWnd::event(QEvent* pEvent) {
    if (pEvent->type() == QEvent::EnterWhatsThisMode) {
        SetStatusModeText(CResString::Load(AFX_IDS_HELPMODEMESSAGE));
    } else if (pEvent->type() == QEvent::LeaveWhatsThisMode) {
        SetStatusModeText(QString());
    }
    return QMainWindow::event(pEvent);
}

void CFrameWnd::SetStatusModeText(const QString& strText) {
    if (auto* pStatusBar = dynamic_cast<CStatusBar*>(findChild<QStatusBar*>())) {
        pStatusBar->SetModeText(strText);
    }
}

// SPDX-License-Identifier: MIT
#include "panes/overviewpane.h"

#include <QApplication>
#include <QTabWidget>

#include "base/path.h"
#include "document/braskdoc.h"
#include "fw/resstring.h"
#include "panes/filekindstable.h"
#include "panes/largestfilestable.h"
#include "panes/treemapwidget.h"
#include "res/stringtable.h"
#include "settings/brasksettings.h"

namespace {

// Keeps the overview tabs in step with the document by building snapshots on a worker thread.
// Requests from updates, resizes, tab changes and the kinds filter start a timer, which leads to
// StartBuild; that takes a lease on the tree and hands a request to the pool. The result returns
// as a queued call to OnBuilt, which frees the lease, shows the snapshot and starts over if
// something changed meanwhile. Widgets, flags and the lease are handled on the window's thread;
// the worker shares the stop flag and the leased tree.
struct CPartLook {
    UINT m_nTab;
    bool (CBraskSettings::*m_isShown)() const;
    void (CBraskSettings::*m_setShown)(bool);
};
// Indexed by EPart, so the order must match that enum, m_shown and the widget array in PlaceTabs.
constexpr CPartLook s_parts[COverviewPane::kPartCount] = {
    {IDS_TAB_TREEMAP, &CBraskSettings::IsTreemapShown, &CBraskSettings::SetTreemapShown},
    {IDS_TAB_LARGEST_FILES, &CBraskSettings::AreLargestFilesShown,
     &CBraskSettings::SetLargestFilesShown},
    {IDS_TAB_FILE_KINDS, &CBraskSettings::AreFileKindsShown, &CBraskSettings::SetFileKindsShown},
};

}  // namespace

COverviewPane::COverviewPane(CBraskSettings& settings, CEvents events)
    : m_events(std::move(events)), m_settings(settings) {
    // One thread, so that waitForDone waits for a single build.
    m_pool.setMaxThreadCount(1);
    m_buildTimer.setSingleShot(true);
    // A zero interval fires once the waiting events are handled, and a restart replaces the
    // pending shot: three requests in a row give one build.
    m_buildTimer.setInterval(0);
    QObject::connect(&m_buildTimer, &QTimer::timeout, &m_receiver, [this] { StartBuild(); });
}

COverviewPane::~COverviewPane() {
    // The order matters: the worker reads the tree and m_bStop, so it must have ended before the
    // lease is given back and the view leaves the document.
    m_bStop = true;
    m_pool.waitForDone();
    m_lease.reset();
    if (CBraskDoc* pDocument = Document()) {
        pDocument->RemoveView(this);
    }
}

CBraskDoc* COverviewPane::Document() const {
    return static_cast<CBraskDoc*>(GetDocument());
}

QWidget* COverviewPane::Create(QWidget* pParent) {
    m_pTabs = new QTabWidget(pParent);
    m_pTabs->setAccessibleName(CResString::Load(IDS_ACC_OVERVIEW));
    m_pTabs->setDocumentMode(true);
    m_pTreemap = new CTreemapWidget(TreemapEvents(), m_pTabs);
    m_pLargest = new CLargestFilesTable(LargestFilesEvents(), m_pTabs);
    m_pKinds = new CFileKindsTable(FileKindsEvents(), m_pTabs);
    // The stored choices must be read before PlaceTabs, which goes by m_shown.
    for (int i = 0; i < kPartCount; ++i) {
        m_shown[static_cast<std::size_t>(i)] = (m_settings.*s_parts[i].m_isShown)();
    }
    PlaceTabs();
    m_pWnd = m_pTabs;
    return m_pTabs;
}

CTreemapWidget::CEvents COverviewPane::TreemapEvents() {
    return {
        .m_pickChild = [this](const std::string& strChild) { m_events.m_selectChild(strChild); },
        .m_enterChild = [this](const std::string& strChild) { m_events.m_enterChild(strChild); },
        .m_resized = [this] { RequestBuild(); },
    };
}

CLargestFilesTable::CEvents COverviewPane::LargestFilesEvents() {
    return {
        .m_activate =
            [this](const std::string& strPath) {
                // Row paths are relative to the folder of the overview on show, which can differ
                // from the document's folder while a newer build is under way.
                if (m_pOverview) {
                    m_events.m_showFile(JoinPath(m_pOverview->GetFolder(), strPath));
                }
            },
        .m_showMenu =
            [this](const std::string& strPath, const QPoint& ptScreen) {
                if (!m_pOverview) {
                    return;
                }
                CUsageEntry entry;
                entry.m_strName = JoinPath(m_pOverview->GetFolder(), strPath);
                entry.m_bWholePath = true;
                for (const CLargeFile& file : m_pOverview->GetLargestFiles()) {
                    if (file.m_strPath == strPath) {
                        // The overview knows a size in one measure, so both fields get it and the
                        // entry reads the same under either.
                        entry.m_nBytes = entry.m_nDiskBytes = file.m_nBytes;
                    }
                }
                m_events.m_showItemMenu(entry, ptScreen);
            },
    };
}

CFileKindsTable::CEvents COverviewPane::FileKindsEvents() {
    return {
        .m_select =
            [this](std::optional<EFileKind> eKind, const std::string& strExtension) {
                const CLitFiles lit{eKind, strExtension};
                // Choosing the same filter again costs no build; a change needs one because the
                // lighting is painted into the picture.
                if (lit != m_lit) {
                    m_lit = lit;
                    RequestBuild();
                }
            },
    };
}

// Tabs keep their order whichever are hidden; the pane goes when none is left.
void COverviewPane::PlaceTabs() {
    // Remembered because clear() takes the pages out, without deleting them, and loses the current
    // tab.
    QWidget* pCurrent = m_pTabs->currentWidget();
    const QWidget* parts[kPartCount] = {m_pTreemap, m_pLargest, m_pKinds};
    m_pTabs->clear();
    for (int i = 0; i < kPartCount; ++i) {
        if (m_shown[static_cast<std::size_t>(i)]) {
            m_pTabs->addTab(const_cast<QWidget*>(parts[i]), CResString::Load(s_parts[i].m_nTab));
        }
    }
    // The index is -1 when that part is now hidden or there was no current tab; the tab widget's
    // own choice then stands.
    if (m_pTabs->indexOf(pCurrent) >= 0) {
        m_pTabs->setCurrentWidget(pCurrent);
    }
    m_pTabs->setVisible(m_pTabs->count() > 0);
}

void COverviewPane::ShowPart(EPart ePart, bool bShown) {
    const auto nPart = static_cast<std::size_t>(ePart);
    (m_settings.*s_parts[nPart].m_setShown)(bShown);
    if (m_shown[nPart] != bShown) {
        m_shown[nPart] = bShown;
        PlaceTabs();
        // A part that was hidden may have no current data, and StartBuild does nothing while the
        // whole pane is hidden.
        RequestBuild();
    }
}

void COverviewPane::OnUpdate(CView*, long, void*) {
    RequestBuild();
}

void COverviewPane::SetSelectedChild(const std::string& strChild) {
    m_pTreemap->SetSelectedChild(strChild);
}

void COverviewPane::RequestBuild() {
    m_buildTimer.start();
}

// The overview under way gives up; the one it was to replace stays shown until the next.
// Only the holder of the lease is asked, so a build is under way.
void COverviewPane::StopReading() {
    m_bStop = true;
    m_pool.waitForDone();
    // Cleared after the wait, not before, or the worker could miss the stop. The queued OnBuilt
    // still comes, frees the lease and, through m_bBuildAgain, tries a new build.
    m_bStop = false;
    m_bBuildAgain = true;
}

bool COverviewPane::IsDarkWindow() const {
    return QApplication::palette().color(QPalette::Window).lightness() < 128;
}

// While the tree changes (a scan) no lease is granted: the change's end updates the views
// again.
void COverviewPane::StartBuild() {
    CBraskDoc* pDocument = Document();
    // Tested before asking for a lease, since the running build still holds one; OnBuilt picks the
    // request up.
    if (m_bBuilding) {
        m_bBuildAgain = true;
        return;
    }
    if (pDocument == nullptr || m_pTabs->isHidden()) {
        return;
    }
    std::optional<CKeptTreeLeases::CLease> lease = pDocument->LeaseKeptTree(*this);
    if (!lease) {
        return;
    }
    const CKeptFolder* pFolder = pDocument->KeptFolder(pDocument->GetFolder());
    // The kept tree has no such folder, so the views are emptied; the lease, still local, ends
    // with the return.
    if (pFolder == nullptr) {
        Show(nullptr);
        return;
    }
    // A treemap behind another tab is made when its tab is chosen.
    const bool bTreemap = m_pTreemap->isVisible();
    // Everything but the tree and the stop flag is copied here, so the worker does not have to ask
    // the document or the widgets.
    const COverview::CRequest request{
        .m_pFolder = pFolder,
        .m_strFolder = pDocument->GetFolder(),
        .m_eMeasure = pDocument->GetMeasure(),
        .m_nFolderBytes = pDocument->GetResult().GetTotalBytes(pDocument->GetMeasure()),
        .m_pictureSize = bTreemap ? m_pTreemap->PictureSize() : QSize(),
        .m_bDark = IsDarkWindow(),
        .m_lit = m_lit,
        .m_pStop = &m_bStop,
    };
    // The member must hold the lease before the worker starts, as pFolder points into the leased
    // tree.
    m_lease = std::move(lease);
    m_bBuilding = true;
    m_pool.start([this, request] {
        std::shared_ptr<const COverview> pOverview = COverview::Make(request);
        // Queued to m_receiver, so OnBuilt runs on the window's thread; if the pane goes first,
        // the call is dropped with the receiver.
        QMetaObject::invokeMethod(
            &m_receiver, [this, pOverview] { OnBuilt(pOverview); }, Qt::QueuedConnection);
    });
}

void COverviewPane::OnBuilt(std::shared_ptr<const COverview> pOverview) {
    m_lease.reset();
    m_bBuilding = false;
    // A stopped build gives nullptr, and the previous overview stays on show.
    if (pOverview) {
        Show(std::move(pOverview));
    }
    if (m_bBuildAgain) {
        // Cleared first, so that requests arriving during the new build are noted afresh.
        m_bBuildAgain = false;
        StartBuild();
    }
}

void COverviewPane::Show(std::shared_ptr<const COverview> pOverview) {
    // Set before the views are filled, so that a row event they raise finds the overview its path
    // belongs to.
    m_pOverview = std::move(pOverview);
    const bool bUnits = m_events.m_units && m_events.m_units();
    m_pTreemap->SetOverview(m_pOverview);
    if (m_pOverview) {
        m_pLargest->SetFiles(m_pOverview->GetLargestFiles(), m_pOverview->GetFolderBytes(), bUnits);
        m_pKinds->SetTotals(m_pOverview->GetKinds(), bUnits);
    } else {
        m_pLargest->SetFiles({}, 0, bUnits);
        m_pKinds->SetTotals(CFileKindTotals(), bUnits);
    }
}

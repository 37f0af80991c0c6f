// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "document/kepttreeleases.h"
#include "fw/view.h"
#include "model/usageentry.h"
#include "panes/filekindstable.h"
#include "panes/largestfilestable.h"
#include "panes/overview.h"
#include "panes/treemapwidget.h"

class CBraskDoc;
class CBraskSettings;
class QPoint;
class QTabWidget;

// The overview below the list: the treemap of the shown folder's whole subtree, its largest
// files and its kinds of files, each a tab that the View menu shows or hides. They are made
// on a thread of their own from the kept tree after each update of the document, so the
// window never waits for them; that thread holds the document's lease on the tree, and is
// stopped before the tree changes.
class COverviewPane : public CView, public CKeptTreeReader {
public:
    enum class EPart { kTreemap, kLargestFiles, kFileKinds };
    static constexpr int kPartCount = 3;
    // What the pane tells the list and asks of it.
    struct CEvents {
        std::function<void(const std::string& strChild)> m_selectChild;
        std::function<void(const std::string& strChild)> m_enterChild;
        // A file anywhere below: its folder in the list, with its row selected.
        std::function<void(const std::string& strPath)> m_showFile;
        std::function<void(const CUsageEntry& entry, const QPoint& ptScreen)> m_showItemMenu;
        std::function<bool()> m_units;  // sizes in binary units
    };

    // settings: the program's settings, which outlive the pane.
    COverviewPane(CBraskSettings& settings, CEvents events);
    ~COverviewPane() override;

    QWidget* Create(QWidget* pParent) override;
    void OnUpdate(CView* pSender, long lHint, void* pHint) override;
    void StopReading() override;

    // Each part is kept in the settings store; all are shown by default.
    void ShowPart(EPart ePart, bool bShown);
    bool IsPartShown(EPart ePart) const { return m_shown[static_cast<std::size_t>(ePart)]; }
    // The shown folder's child that the list has selected.
    void SetSelectedChild(const std::string& strChild);

    // What the pane shows now (nullptr before the first overview), and whether a newer
    // one is on its way.
    const COverview* GetOverview() const { return m_pOverview.get(); }
    bool IsBuilding() const { return m_bBuilding || m_buildTimer.isActive(); }
    CTreemapWidget& GetTreemap() const { return *m_pTreemap; }
    CLargestFilesTable& GetLargestFiles() const { return *m_pLargest; }
    CFileKindsTable& GetFileKinds() const { return *m_pKinds; }

private:
    CBraskDoc* Document() const;
    // A new overview soon, once the events waiting are handled.
    void RequestBuild();
    void StartBuild();
    void OnBuilt(std::shared_ptr<const COverview> pOverview);
    void Show(std::shared_ptr<const COverview> pOverview);
    void PlaceTabs();
    bool IsDarkWindow() const;
    CTreemapWidget::CEvents TreemapEvents();
    CLargestFilesTable::CEvents LargestFilesEvents();
    CFileKindsTable::CEvents FileKindsEvents();

    const CEvents m_events;
    CBraskSettings& m_settings;
    QTabWidget* m_pTabs = nullptr;  // owned by its parent window, as are the parts
    CTreemapWidget* m_pTreemap = nullptr;
    CLargestFilesTable* m_pLargest = nullptr;
    CFileKindsTable* m_pKinds = nullptr;
    std::array<bool, kPartCount> m_shown{true, true, true};

    std::shared_ptr<const COverview> m_pOverview;
    CLitFiles m_lit;
    QTimer m_buildTimer;
    bool m_bBuilding = false;
    bool m_bBuildAgain = false;
    std::optional<CKeptTreeLeases::CLease> m_lease;  // while the thread reads the tree
    std::atomic<bool> m_bStop{false};
    QThreadPool m_pool;
    QObject m_receiver;  // where the results arrive; gone with the pane, and they with it
};

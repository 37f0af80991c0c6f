// SPDX-License-Identifier: MIT
#include "list/braskview.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPrinter>
#include <QScrollBar>
#include <QStatusBar>
#include <climits>

#include "base/path.h"
#include "base/scanwaiter.h"
#include "document/braskdoc.h"
#include "document/diskfollower.h"
#include "fw/dialogservice.h"
#include "fw/elidemiddle.h"
#include "fw/framewnd.h"
#include "fw/resstring.h"
#include "fw/waitcursor.h"
#include "itemcommands/itemcommands.h"
#include "list/listprinter.h"
#include "list/usagerowlook.h"
#include "res/menus.h"
#include "res/stringtable.h"
#include "settings/brasksettings.h"
#include "text/formatbytecount.h"
#include "text/formatpercent.h"
#include "texts/entrytext.h"

namespace {

// Marks the item data of a gone child's row: its position is in the comparison's list, not
// the document's. Bit 31 would make the row bold.
constexpr LPARAM s_nGoneRow = LPARAM(1) << 63;
// The View menu's choice of figures.
constexpr std::pair<UINT, EMeasure> s_measureCommands[] = {
    {ID_VIEW_APPARENT_SIZE, EMeasure::kApparent},
    {ID_VIEW_DISK_USAGE, EMeasure::kDiskUsage},
};

}  // namespace

// Only registers handlers: no document is attached yet, m_pItems is made in OnInitialUpdate and
// m_pFollower only once the document has a change descriptor. The update handlers may be asked
// before that, so they test these pointers and show the command as disabled or unchecked instead
// of following a null one.
CBraskView::CBraskView(CBraskSettings& settings) : m_settings(settings) {
    OnCommand(ID_GO_UP, [this] { OnGoUp(); });
    OnUpdateCommand(ID_GO_UP, [this](CCmdUI* pCmdUI) { OnUpdateGoUp(pCmdUI); });
    OnCommand(ID_GO_BACK, [this] { GoThroughHistory(true); });
    OnUpdateCommand(ID_GO_BACK, [this](CCmdUI* pCmdUI) {
        pCmdUI->Enable(GetDocument() && GetDocument()->CanGoBack());
    });
    OnCommand(ID_GO_FORWARD, [this] { GoThroughHistory(false); });
    OnUpdateCommand(ID_GO_FORWARD, [this](CCmdUI* pCmdUI) {
        pCmdUI->Enable(GetDocument() && GetDocument()->CanGoForward());
    });
    OnCommand(ID_ITEM_OPEN, [this] { OnItemOpen(); });
    AddItemVerb(ID_ITEM_EDIT, &CItemCommands::ShellEdit);
    AddItemVerb(ID_ITEM_EXPLORE, &CItemCommands::ShellExplore);
    AddItemVerb(ID_ITEM_PRINT, &CItemCommands::ShellPrint);
    AddItemVerb(ID_ITEM_PROPERTIES, &CItemCommands::ShellProperties);
    OnCommand(ID_FILE_PRINT, [this] { OnFilePrint(); });
    OnCommand(ID_ITEM_TRASH, [this] { OnItemTrash(); });
    // The trash is offered for the entry that m_pItems holds, not for the selected row. Both tests
    // are needed: CanTrash judges the path alone, while a gone child can have a path below the
    // shown folder and still have nothing left to move.
    OnUpdateCommand(ID_ITEM_TRASH, [this](CCmdUI* pCmdUI) {
        pCmdUI->Enable(m_pItems && m_pItems->CanTrash(m_pItems->GetEntryPath()) &&
                       !m_pItems->IsGone(m_pItems->GetEntry()));
    });
    OnCommand(ID_VIEW_FOLLOW_DISK,
              [this] { SetFollowDisk(!m_pFollower || !m_pFollower->IsEnabled()); });
    OnUpdateCommand(ID_VIEW_FOLLOW_DISK, [this](CCmdUI* pCmdUI) {
        pCmdUI->Enable(m_pFollower != nullptr);
        pCmdUI->SetCheck(m_pFollower && m_pFollower->IsEnabled() ? 1 : 0);
    });
    OnCommand(ID_VIEW_REFRESH,
              [this] { GetDocument()->UpdateAllViews(nullptr, CBraskDoc::kHintRescan); });
    OnUpdateCommand(ID_VIEW_REFRESH, [this](CCmdUI* pCmdUI) {
        pCmdUI->Enable(GetDocument() && !GetDocument()->GetFolder().empty());
    });
    for (const auto& command : s_measureCommands) {
        const EMeasure eMeasure = command.second;
        OnCommand(command.first, [this, eMeasure] { SetMeasure(eMeasure); });
        OnUpdateCommand(command.first, [this, eMeasure](CCmdUI* pCmdUI) {
            pCmdUI->SetCheck(GetDocument() && GetDocument()->GetMeasure() == eMeasure ? 1 : 0);
        });
    }
    OnCommand(ID_VIEW_UNITS, [this] { SetUnits(!m_bUnits); });
    OnUpdateCommand(ID_VIEW_UNITS, [this](CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_bUnits ? 1 : 0); });
    AddSortCommands();
}

// Registers one command for a CItemCommands method that takes a path, so that the verbs share one
// handler. The path is copied first because GetEntryPath returns a reference to a member that
// changes with the entry, and the verb should keep the path it was started with.
void CBraskView::AddItemVerb(UINT nID, void (CItemCommands::*pVerb)(const std::string&)) {
    OnCommand(nID, [this, pVerb] {
        if (m_pItems) {
            const std::string strPath = m_pItems->GetEntryPath();
            ((*m_pItems).*pVerb)(strPath);
        }
    });
}

// Ties each sort command to a column number. Choosing a command goes through CRowOrder::Choose,
// while a click on a header goes through Click; both end in ApplyOrder, which sorts and saves.
void CBraskView::AddSortCommands() {
    static constexpr std::pair<UINT, int> s_sortCommands[] = {
        {ID_VIEW_SORT_NAME, 0},
        {ID_VIEW_SORT_BYTES, 1},
        {ID_VIEW_SORT_PERCENT, 2},
        {ID_VIEW_SORT_GRAPH, 3},
        {ID_VIEW_SORT_CHANGE, CColumnLayout::kChangeColumn},
    };
    for (const auto& [nID, nColumn] : s_sortCommands) {
        // The init-capture gives the handler its own copy of the number: nColumn is a structured
        // binding, which C++17 does not let a lambda capture by its plain name.
        OnCommand(nID, [this, nColumn = nColumn] {
            m_order.Choose(nColumn);
            ApplyOrder();
        });
        OnUpdateCommand(nID, [this, nColumn = nColumn](CCmdUI* pCmdUI) {
            // Sorting by change needs an active comparison, the same condition under which
            // OnUpdate shows the change column. The other columns can be chosen at any time.
            pCmdUI->Enable(nColumn != CColumnLayout::kChangeColumn ||
                           (GetDocument() && GetDocument()->GetComparison().IsActive()));
            pCmdUI->SetCheck(m_order.GetColumn() == nColumn ? 1 : 0);
        });
    }
    OnCommand(ID_VIEW_SORT_REVERSE, [this] {
        m_order.Reverse();
        ApplyOrder();
    });
    OnUpdateCommand(ID_VIEW_SORT_REVERSE, [this](CCmdUI* pCmdUI) {
        // With no sort key there is no direction to turn round, so the command is disabled and
        // unchecked. Otherwise the check mark stands for descending order.
        pCmdUI->Enable(m_order.GetKey() != CRowOrder::EKey::kNone);
        pCmdUI->SetCheck(m_order.GetKey() != CRowOrder::EKey::kNone && !m_order.IsAscending());
    });
    OnCommand(ID_VIEW_SORT_KEEP, [this] {
        m_order.SetKept(!m_order.IsKept());
        ApplyOrder();
    });
    OnUpdateCommand(ID_VIEW_SORT_KEEP,
                    [this](CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_order.IsKept() ? 1 : 0); });
}

CBraskView::~CBraskView() = default;

// The cast is unchecked: this view must only ever be attached to a CBraskDoc. The result may be
// null before a document is attached, which is why the update handlers test it.
CBraskDoc* CBraskView::GetDocument() const {
    return static_cast<CBraskDoc*>(CListViewEx::GetDocument());
}

bool CBraskView::PreCreateWindow(CREATESTRUCT& cs) {
    // One row at most is selected: GetSelectedPath and SavePlace ask for the first selected row
    // and take it for the whole selection.
    cs.m_nStyle |= LVS_REPORT | LVS_SINGLESEL;
    return CListViewEx::PreCreateWindow(cs);
}

void CBraskView::OnInitialUpdate() {
    // The window this view lives in waits for the document's scans.
    GetDocument()->SetScanWaiter(dynamic_cast<CScanWaiter*>(GetWnd()->window()));
    m_pItems = std::make_unique<CItemCommands>(*GetDocument(), *GetWnd());
    // The measure, units and sort order are loaded before the base call, so that rows filled from
    // there on already use the saved choices.
    GetDocument()->SetMeasure(m_settings.GetMeasure());
    m_bUnits = m_settings.IsShowingUnits();
    m_order.Load(m_settings);
    CListViewEx::OnInitialUpdate();
}

// The columns come first, so that the list shows its headers while the first scan runs.
void CBraskView::OnUpdate(CView*, long lHint, void*) {
    CWaitCursor wait;
    // Both hints mean that the same folder is read again, so the user's place is kept. It has to
    // be saved before the scan, because the rows find their names through the document's entries.
    // Any other hint starts with an empty place and sorts the rows as new ones.
    const bool bSameFolder = lHint == CBraskDoc::kHintFollowDisk || lHint == CBraskDoc::kHintRescan;
    const CRowPlace place = bSameFolder ? SavePlace() : CRowPlace();
    if (!m_bColumnsInserted) {
        m_pColumns->InsertColumns(m_settings);
        m_bColumnsInserted = true;
    }
    // A rescan and an ordinary scan are different calls on the document. The end of a comparison
    // needs neither: the entries are already there, and only the rows and the change column have
    // to be built again. Every remaining hint, kHintFollowDisk included, goes to ScanFolder.
    if (lHint == CBraskDoc::kHintRescan) {
        GetDocument()->RescanFolder();
    } else if (lHint != CBraskDoc::kHintComparisonEnded) {
        GetDocument()->ScanFolder();
    }
    // Comes after the scan, since the change descriptor that the follower needs may exist only
    // from then on. The recheck interval is handed over on every update, because the follower
    // itself is made once and kept.
    StartFollowingDisk();
    if (m_pFollower) {
        m_pFollower->SetRecheckInterval(GetDocument()->GetRecheckMs());
    }
    const CResultComparison& comparison = GetDocument()->GetComparison();
    m_pColumns->ShowChangeColumn(comparison.IsActive());
    GetListCtrl().DeleteAllItems();
    // Both lists must be empty to stop here: a folder whose children are all gone has no entries
    // but still has gone rows to show.
    if (GetDocument()->GetEntries().GetCount() == 0 && comparison.GetGone().IsEmpty()) {
        return;
    }
    FillRows();
    if (bSameFolder) {
        RestorePlace(place);
    } else {
        m_order.OnNewRows();
        // An order by change means nothing without a comparison, and its column is hidden then.
        // The order is cleared before the sort, which would otherwise compare changes that are all
        // the same default value.
        if (m_order.GetKey() == CRowOrder::EKey::kChange && !comparison.IsActive()) {
            m_order.Clear();
        }
        m_order.Sort(GetListCtrl());
    }
    GetListCtrl().viewport()->update();
}

// Remembers rows by name, because item data is a position in the document's lists and does not
// identify an entry after another scan. RestorePlace looks the names up among the new rows.
CBraskView::CRowPlace CBraskView::SavePlace() const {
    const CListCtrl& list = GetListCtrl();
    CRowPlace place;
    for (int nItem = 0; nItem < list.GetItemCount(); ++nItem) {
        if (const CUsageEntry* pEntry = RowEntry(nItem)) {
            place.m_rowOf.emplace(pEntry->m_strName, nItem);
        }
    }
    if (const CUsageEntry* pEntry = RowEntry(list.GetNextItem(-1, LVNI_SELECTED))) {
        place.m_strSelected = pEntry->m_strName;
    }
    if (const CUsageEntry* pEntry = RowEntry(list.GetNextItem(-1, LVNI_FOCUSED))) {
        place.m_strFocused = pEntry->m_strName;
    }
    place.m_nScroll = list.verticalScrollBar()->value();
    return place;
}

// The rows take their old order first (new ones after, in the scan's order), then the
// column sort in force, which is stable: rows whose figures did not change stay put.
void CBraskView::RestorePlace(const CRowPlace& place) {
    CListCtrl& list = GetListCtrl();
    // Maps each new row's item data to its old row number. With old rows a, b, c and new rows c,
    // x, a, the map holds c=2, x=INT_MAX and a=0, and the sort gives a, c, x: the unknown name
    // goes last and the deleted b leaves no gap.
    std::unordered_map<LPARAM, int> oldRowOf;
    for (int nItem = 0; nItem < list.GetItemCount(); ++nItem) {
        const CUsageEntry* pEntry = RowEntry(nItem);
        const auto it =
            pEntry != nullptr ? place.m_rowOf.find(pEntry->m_strName) : place.m_rowOf.end();
        oldRowOf.emplace(list.GetItemData(nItem), it != place.m_rowOf.end() ? it->second : INT_MAX);
    }
    // The comparison function captures nothing, so the map travels as a pointer in the sort
    // parameter. The map lives in this call and must outlast the sort. Every row was put into it
    // above, so at() finds each one.
    list.SortItems(
        [](LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort) {
            const auto& rowOf =
                *reinterpret_cast<const std::unordered_map<LPARAM, int>*>(lParamSort);
            return rowOf.at(lParam1) > rowOf.at(lParam2) ? 1 : 0;
        },
        reinterpret_cast<LPARAM>(&oldRowOf));
    m_order.Sort(list);
    list.CommitRows();
    // The names are looked up only now, when both sorts have given the rows their final numbers.
    // Focus and selection are set one by one because they may belong to different rows.
    for (int nItem = 0; nItem < list.GetItemCount(); ++nItem) {
        const CUsageEntry* pEntry = RowEntry(nItem);
        if (pEntry == nullptr) {
            continue;
        }
        if (pEntry->m_strName == place.m_strFocused) {
            list.SetItemState(nItem, LVIS_FOCUSED, LVIS_FOCUSED);
        }
        if (pEntry->m_strName == place.m_strSelected) {
            list.SetItemState(nItem, LVIS_SELECTED, LVIS_SELECTED);
        }
    }
    // The scroll position comes last, so that nothing done to the rows above moves the list away
    // from it.
    list.verticalScrollBar()->setValue(place.m_nScroll);
}

// Gives CRowOrder its view of the document. The functions ask the document at each call instead of
// keeping a copy, so a sort after a change of measure or folder uses the current figures. An entry
// with no recorded change counts as a default CByteChange.
CRowOrder::CEvents CBraskView::RowOrderEvents() const {
    return {
        .m_entryOf = [this](LPARAM lParam) { return FindEntry(*GetDocument(), lParam); },
        .m_measure = [this] { return GetDocument()->GetMeasure(); },
        .m_changeOf =
            [this](const CUsageEntry& entry) {
                const CResultComparison::CChange* pChange =
                    GetDocument()->GetComparison().Find(entry.m_strName);
                return pChange != nullptr ? pChange->m_change : CByteChange();
            },
        .m_pathOf =
            [this](const CUsageEntry& entry) { return GetDocument()->GetResult().PathOf(entry); },
    };
}

// Used when the user picks an order. OnUpdate and RestorePlace call Sort directly instead, since
// refilling the rows is no new choice to save.
void CBraskView::ApplyOrder() {
    m_order.Sort(GetListCtrl());
    m_order.Save(m_settings);
}

// Once the document has kept a tree, the list follows its changes, unless the user said no.
void CBraskView::StartFollowingDisk() {
    const int nDescriptor = GetDocument()->GetChangeDescriptor();
    // Called on every update, but makes the follower once. A negative descriptor means that there
    // are no changes to read yet, and the next update tries again.
    if (m_pFollower || nDescriptor < 0) {
        return;
    }
    // The follower's refresh comes back to OnUpdate through UpdateAllViews with kHintFollowDisk,
    // which is what keeps the rows, focus and scroll in place. Since the functions use this view
    // and its document, the follower must not outlive them.
    m_pFollower = std::make_unique<CDiskFollower>(
        nDescriptor,
        CDiskFollower::CEvents{
            .m_readChanges = [this] { return GetDocument()->ReadChanges(); },
            .m_isBusy = [this] { return GetDocument()->IsScanning(); },
            .m_refresh =
                [this] { GetDocument()->UpdateAllViews(nullptr, CBraskDoc::kHintFollowDisk); },
            .m_walkedNewFolders = [this] { return GetDocument()->WalkedLastScan(); },
        });
    m_pFollower->SetEnabled(IsFollowDiskChosen());
}

bool CBraskView::IsFollowDiskChosen() const {
    return m_settings.IsFollowingDisk();
}

void CBraskView::SetFollowDisk(bool bFollow) {
    // The choice is saved even when there is no follower yet: StartFollowingDisk reads it from the
    // settings when it makes one.
    m_settings.SetFollowingDisk(bFollow);
    if (m_pFollower) {
        m_pFollower->SetEnabled(bFollow);
    }
}

CListCtrl* CBraskView::CreateListCtrl(QWidget* pParent) {
    CListCtrl* pList = CListViewEx::CreateListCtrl(pParent);
    pList->setAccessibleName(CResString::Load(IDS_ACC_LIST));
    // The column layout belongs to this list, so it is made along with it. The columns themselves
    // go in at the first OnUpdate.
    m_pColumns = std::make_unique<CColumnLayout>(*pList);
    return pList;
}

// A gone row is told apart by its grey alone on screen: its text says so.
QString CBraskView::GetItemAccessibleText(int nItem, int nSubItem) const {
    const CUsageEntry* pEntry = RowEntry(nItem);
    // The name column speaks for the whole row; the other columns return no text of their own
    // here.
    if (pEntry == nullptr || nSubItem != 0) {
        return {};
    }
    const CBraskDoc& document = *GetDocument();
    QString strText = EntryAccessibleText(*pEntry, document.IsScanStopped(), document.GetMeasure());
    if (const CResultComparison::CChange* pChange =
            document.GetComparison().Find(pEntry->m_strName)) {
        strText += QStringLiteral("、") + ChangeTip(*pChange);
    }
    return strText;
}

void CBraskView::OnSize(int cx, int cy) {
    CListViewEx::OnSize(cx, cy);
    m_pColumns->OnResize(cx);
}

int CBraskView::GetColumnFitWidth(int nColumn) const {
    return m_pColumns->FitWidth(nColumn);
}

// What the row's texts leave out: the full path, both forms of the size, a folder's contents
// and the time of the last change, the change since the result file, and why an incomplete
// figure is so, or that the scan rules left it out. Only what is at hand: the disk is read for
// the time alone.
QString CBraskView::GetItemTip(int nItem, int nSubItem) const {
    const CUsageEntry* pEntry = RowEntry(nItem);
    if (pEntry == nullptr || nSubItem != 0) {
        return {};
    }
    const CBraskDoc& document = *GetDocument();
    const std::string strPath = document.GetResult().PathOf(*pEntry);
    QStringList lines = {ShownPath(strPath)};
    if (const QString strDecoded = DecodedPathTip(strPath); !strDecoded.isEmpty()) {
        lines << strDecoded;
    }
    lines << SizeTip(pEntry->GetBytes(document.GetMeasure()), document.GetMeasure());
    if (pEntry->m_bExcluded) {
        lines << CResString::Load(IDS_TIP_EXCLUDED);
    }
    // A file has no contents to tell, so the kept tree is asked for folders only. It may have
    // nothing for the folder either, and then the lines are left out.
    if (const auto contents = pEntry->m_bFolder ? document.KeptContents(strPath) : std::nullopt) {
        lines << ContentsTip(contents->m_nFiles, contents->m_nFolders);
        // A name given outside the kept tree makes no event the window can see.
        if (contents->m_nLinkedFiles > 0) {
            lines << CResString::Load(IDS_TIP_LINKED_FILES)
                         .arg(QString::fromLatin1(
                             FormatByteCount(contents->m_nLinkedFiles).c_str()));
        }
    }
    if (document.AreItemsOnDisk()) {
        lines << ModifiedTip(strPath);  // an export's path may name another file here
    }
    if (const CResultComparison::CChange* pChange =
            document.GetComparison().Find(pEntry->m_strName)) {
        lines << ChangeTip(*pChange);
    }
    lines << IncompleteNote(*pEntry, document.IsScanStopped());
    // Some of the lines added above may be empty, such as the note for a complete entry. They are
    // removed here, so the tip has no blank lines.
    lines.removeAll(QString());
    return lines.join(QLatin1Char('\n'));
}

// Each row goes in at the top, so the last entry ends up first.
void CBraskView::FillRows() {
    CListCtrl& list = GetListCtrl();
    const CUsageEntryList& entries = GetDocument()->GetEntries();
    list.SetItemCount(entries.GetCount() + GetDocument()->GetComparison().GetGone().GetCount());
    for (POSITION pos = entries.GetHeadPosition(); pos != 0;) {
        // GetNext moves pos on, so the entry's own position is kept first. It becomes the row's
        // item data, from which FindEntry gets back to the entry. Entries a, b, c end up as rows
        // c, b, a.
        const POSITION posEntry = pos;
        const CUsageEntry& entry = entries.GetNext(pos);
        list.InsertItem(0, EntryRowName(entry, GetDocument()->IsScanStopped()), posEntry);
    }
    // The gone children go last, in the order of the result file.
    const CUsageEntryList& gone = GetDocument()->GetComparison().GetGone();
    for (POSITION pos = gone.GetHeadPosition(); pos != 0;) {
        // A gone child's position can equal that of a present entry, as they come from two
        // separate lists. The mark keeps the two apart, and FindEntry takes it off again before it
        // looks the position up.
        const POSITION posEntry = pos;
        list.InsertItem(list.GetItemCount(), EntryRowName(gone.GetNext(pos), false),
                        posEntry | s_nGoneRow);
    }
    RefreshFigures();
}

// Rewrites the figures of the rows in place, without a scan or a sort. FillRows uses it for new
// rows, and SetMeasure and SetUnits for those already shown, so the texts are made in one place.
void CBraskView::RefreshFigures() {
    CListCtrl& list = GetListCtrl();
    const EMeasure eMeasure = GetDocument()->GetMeasure();
    const CResultComparison& comparison = GetDocument()->GetComparison();
    for (int nItem = 0; nItem < list.GetItemCount(); ++nItem) {
        if (const CUsageEntry* pEntry = RowEntry(nItem)) {
            list.SetItemText(nItem, 1, SizeText(pEntry->GetBytes(eMeasure), m_bUnits));
            list.SetItemText(
                nItem, 2,
                QString::fromLatin1(FormatPercent(pEntry->GetPermille(eMeasure)).c_str()));
            // The change column is filled only while a comparison is active. Find may return null
            // for an entry without a change, and ChangeText is handed that null.
            if (comparison.IsActive()) {
                list.SetItemText(nItem, CColumnLayout::kChangeColumn,
                                 ChangeText(comparison.Find(pEntry->m_strName), m_bUnits));
            }
        }
    }
    m_pColumns->OnRowsChanged();
}

// The rows keep their order, unless they are sorted by bytes: then they are sorted again, in
// the same direction, by the new figures.
void CBraskView::SetMeasure(EMeasure eMeasure) {
    CBraskDoc* pDocument = GetDocument();
    // Saved before the early return, so the setting is written even when the document already uses
    // this measure.
    m_settings.SetMeasure(eMeasure);
    if (pDocument->GetMeasure() == eMeasure) {
        return;
    }
    // The document's measure must change first: RefreshFigures, the sort and the drawing of the
    // bars all read it from there.
    pDocument->SetMeasure(eMeasure);
    RefreshFigures();
    if (m_order.GetKey() == CRowOrder::EKey::kBytes) {
        m_order.Sort(GetListCtrl());
    }
    if (!pDocument->GetFolder().empty()) {
        pDocument->SetTitle(pDocument->GetResult().MakeTitle(eMeasure));
    }
    GetListCtrl().viewport()->update();
    // This view names itself as the sender because its rows are already up to date. Its own
    // OnUpdate would answer this hint with ScanFolder and rows filled from the start.
    pDocument->UpdateAllViews(this, CBraskDoc::kHintFiguresShown);
}

// Only the way the figures are written changes, not their values, so unlike SetMeasure this needs
// no new sort and no new title.
void CBraskView::SetUnits(bool bUnits) {
    m_settings.SetShowingUnits(bUnits);
    if (m_bUnits != bUnits) {
        m_bUnits = bUnits;
        RefreshFigures();
        GetListCtrl().viewport()->update();
        GetDocument()->UpdateAllViews(this, CBraskDoc::kHintFiguresShown);
    }
}

// The folder just left is where the user was: it becomes the focused row.
void CBraskView::OnGoUp() {
    // The folder's path is copied before GoUp changes it, and CurrentPlace is taken while the old
    // rows still stand. FocusRowOf comes after the update, since the row it looks for exists only
    // in the parent's list.
    const std::string strLeft = GetDocument()->GetFolder();
    GetDocument()->GoUp(CurrentPlace());
    GetDocument()->UpdateAllViews(nullptr);
    FocusRowOf(strLeft);
}

void CBraskView::GoThroughHistory(bool bBack) {
    CBraskDoc* pDocument = GetDocument();
    const CFolderHistory::CStep step =
        bBack ? pDocument->GoBack(CurrentPlace()) : pDocument->GoForward(CurrentPlace());
    // Folders that were passed over as gone are reported even when the step found no place to go
    // to. In that case the list stays as it is.
    SayGone(step.m_gone);
    if (step.m_place) {
        pDocument->UpdateAllViews(nullptr);
        ComeBackTo(*step.m_place);
    }
}

CHistoryPlace CBraskView::CurrentPlace() {
    CListCtrl& list = GetListCtrl();
    list.CommitRows();
    CHistoryPlace place{GetDocument()->GetFolder(), {}, {}};
    if (const CUsageEntry* pEntry = RowEntry(list.GetNextItem(-1, LVNI_FOCUSED))) {
        place.m_strFocused = pEntry->m_strName;
    }
    // The row at the viewport's top left corner is the first one in view. In an empty list indexAt
    // gives an invalid index with row -1, RowEntry returns null and the name stays empty.
    if (const CUsageEntry* pEntry = RowEntry(list.indexAt(QPoint(0, 0)).row())) {
        place.m_strTopRow = pEntry->m_strName;
    }
    return place;
}

// The scroll is what the user saw, even with the focused row scrolled away: the focused row
// is brought into view only when its top row is gone.
void CBraskView::ComeBackTo(const CHistoryPlace& place) {
    CListCtrl& list = GetListCtrl();
    list.CommitRows();
    list.doItemsLayout();  // the scroll range of the new rows, which is laid out later else
    int nFocused = -1;
    int nTop = -1;
    // One pass finds both rows by name, and -1 stands for a name that is no longer there. If the
    // top row was "k" and the focus was on "b", "k" is put at the top again and "b" gets the
    // focus, even if that leaves it out of sight.
    for (int nItem = 0; nItem < list.GetItemCount(); ++nItem) {
        if (const CUsageEntry* pEntry = RowEntry(nItem)) {
            nFocused = pEntry->m_strName == place.m_strFocused ? nItem : nFocused;
            nTop = pEntry->m_strName == place.m_strTopRow ? nItem : nTop;
        }
    }
    if (nFocused >= 0) {
        list.SetItemState(nFocused, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
    }
    if (nTop >= 0) {
        list.scrollTo(list.model()->index(nTop, 0), QAbstractItemView::PositionAtTop);
    } else if (nFocused >= 0) {
        list.EnsureVisible(nFocused, false);
    }
}

void CBraskView::SayGone(const std::vector<std::string>& gone) {
    // The status bar is searched for below the top-level window, as this view has no pointer to
    // it. Without one, or with no folder to name, nothing is said.
    QStatusBar* pStatusBar = GetWnd()->window()->findChild<QStatusBar*>();
    if (gone.empty() || pStatusBar == nullptr) {
        return;
    }
    QStringList folders;
    for (const std::string& strFolder : gone) {
        folders << ShownPath(strFolder);
    }
    pStatusBar->showMessage(
        CResString::Load(IDS_HISTORY_GONE).arg(folders.join(QStringLiteral("、"))));
}

std::string CBraskView::GetSelectedPath() const {
    const CUsageEntry* pEntry = RowEntry(GetListCtrl().GetNextItem(-1, LVNI_SELECTED));
    return pEntry != nullptr ? GetDocument()->GetResult().PathOf(*pEntry) : std::string();
}

// Enters strPath only if it is a child folder shown in the list. A path that matches a file's row
// ends the search without opening the file, and an unknown path does nothing.
void CBraskView::EnterChild(const std::string& strPath) {
    CListCtrl& list = GetListCtrl();
    for (int nItem = 0; nItem < list.GetItemCount(); ++nItem) {
        const CUsageEntry* pEntry = RowEntry(nItem);
        if (pEntry != nullptr && GetDocument()->GetResult().PathOf(*pEntry) == strPath) {
            if (pEntry->m_bFolder != 0) {
                OpenEntry(*pEntry);
            }
            return;
        }
    }
}

// The folder that holds strPath is shown first when it is not already.
void CBraskView::ShowItem(const std::string& strPath) {
    const std::string strFolder(ParentPath(strPath));
    // Without a parent there is no folder whose list could hold the item.
    if (strFolder.empty()) {
        return;
    }
    if (strFolder != GetDocument()->GetFolder()) {
        EnterFolder(strFolder);
    }
    FocusRowOf(strPath);
    GetListCtrl().setFocus();
}

// Compares full paths, so a path from another folder matches no row. When there is no match, focus
// and scroll stay as they are.
void CBraskView::FocusRowOf(const std::string& strPath) {
    CListCtrl& list = GetListCtrl();
    for (int nItem = 0; nItem < list.GetItemCount(); ++nItem) {
        const CUsageEntry* pEntry = RowEntry(nItem);
        if (pEntry != nullptr && GetDocument()->GetResult().PathOf(*pEntry) == strPath) {
            list.SetItemState(nItem, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
            list.EnsureVisible(nItem, false);
            return;
        }
    }
}

void CBraskView::OnUpdateGoUp(CCmdUI* pCmdUI) {
    pCmdUI->Enable(GetDocument() && GetDocument()->CanGoUp());
}

void CBraskView::PrepareRowText(int nItem, LPARAM lParam, CDC& dc) {
    // The mark is tested first: a gone row gets one fixed colour, while a present entry's colour
    // depends on the entry. Both come from RowColors, which takes account of the highlight.
    if ((lParam & s_nGoneRow) != 0) {
        dc.SetTextColor(RowColors(nItem).m_clrGone);
    } else if (const CUsageEntry* pEntry = FindEntry(*GetDocument(), lParam)) {
        dc.SetTextColor(CUsageRowLook::TextColor(*pEntry, RowColors(nItem)));
    }
}

CUsageRowLook::CColors CBraskView::RowColors(int nItem) const {
    return CUsageRowLook::Colors(QApplication::palette(), IsRowHighlighted(nItem));
}

void CBraskView::DrawItem(int nItem, CDC& dc, const QRect& rcItem) {
    // The base draws the row first and the bar goes on top; the other way round the row would
    // paint over it.
    CListViewEx::DrawItem(nItem, dc, rcItem);
    DrawUsageBar(nItem, GetListCtrl().GetItemData(nItem), dc);
}

// A row whose entry is gone (a load that failed part-way) gets no bar.
void CBraskView::DrawUsageBar(int nItem, LPARAM lParam, CDC& dc) {
    const CUsageEntry* pEntry = FindEntry(*GetDocument(), lParam);
    QRect rcLabel;
    if (pEntry == nullptr || !GetListCtrl().GetItemRect(nItem, rcLabel, LVIR_LABEL)) {
        return;
    }
    // Column 3 starts where columns 0 to 2 end. With the label at 0 and widths of 200, 80 and 60,
    // the bar's cell starts at 340 and is as wide as column 3. The bar is drawn against the
    // folder's largest share, not against the whole.
    int nLeft = rcLabel.left();
    for (int nColumn = 0; nColumn < 3; ++nColumn) {
        nLeft += GetListCtrl().GetColumnWidth(nColumn);
    }
    const QRect rcCell(nLeft, rcLabel.top(), GetListCtrl().GetColumnWidth(3), rcLabel.height());
    const EMeasure eMeasure = GetDocument()->GetMeasure();
    CUsageRowLook::DrawUsageBar(dc, rcCell, pEntry->GetPermille(eMeasure),
                                GetDocument()->GetResult().GetMaxPermille(eMeasure),
                                RowColors(nItem));
}

void CBraskView::OnColumnClick(int nColumn) {
    m_order.Click(nColumn);
    ApplyOrder();
}

// Turns a row's item data back into its entry. The mark chooses the list and is masked out before
// the lookup: data 5 is position 5 of the document's entries, and 5 with the mark is position 5 of
// the gone children. The result is null when the list has no such position.
const CUsageEntry* CBraskView::FindEntry(const CBraskDoc& document, LPARAM lParam) {
    return (lParam & s_nGoneRow) != 0
               ? document.GetComparison().GetGone().Find(lParam & ~s_nGoneRow)
               : document.GetEntries().Find(lParam);
}

bool CBraskView::IsGone(const CUsageEntry& entry) const {
    return m_pItems && m_pItems->IsGone(entry);
}

int CBraskView::HitRow(const QPoint& point) const {
    unsigned nFlags = 0;
    const int nItem = GetListCtrl().HitTest(point, &nFlags);
    // A row number alone is not enough: the point must be on the item itself. The -1 for a miss
    // can go straight into RowEntry, which returns null for it.
    return nItem >= 0 && (nFlags & LVHT_ONITEM) != 0 ? nItem : -1;
}

// Accepts the -1 that GetNextItem and HitRow give for no row. The pointer leads into the
// document's lists, so callers that go on to change the folder or run a menu copy the entry first.
const CUsageEntry* CBraskView::RowEntry(int nItem) const {
    return nItem >= 0 ? FindEntry(*GetDocument(), GetListCtrl().GetItemData(nItem)) : nullptr;
}

// A press makes the row's entry the one that the item commands act on. A press beside the rows
// leaves the earlier entry in force.
void CBraskView::OnLButtonDown(const QPoint& point) {
    const CUsageEntry* pEntry = RowEntry(HitRow(point));
    if (pEntry != nullptr && m_pItems) {
        m_pItems->SetEntry(*pEntry);
    }
}

void CBraskView::OnLButtonDblClk(const QPoint& point) {
    if (const CUsageEntry* pEntry = RowEntry(HitRow(point))) {
        // A copy is passed because opening a folder scans it, and the list that pEntry points into
        // changes while the entry is still in use.
        OpenEntry(CUsageEntry(*pEntry));
    }
}

// A folder the scan rules left out holds nothing the window read: it is not entered.
void CBraskView::OpenEntry(const CUsageEntry& entry) {
    // The order of the tests matters: a gone child may be a folder too, and must be stopped before
    // it is entered. What remains is either shown in this list, if it is a folder, or handed to
    // the desktop.
    if (IsGone(entry)) {
        return;
    }
    if (entry.m_bFolder && entry.m_bExcluded) {
        return;
    }
    if (entry.m_bFolder) {
        EnterFolder(GetDocument()->GetResult().PathOf(entry));
    } else {
        m_pItems->ShellOpen(GetDocument()->GetResult().PathOf(entry));
    }
}

// Delete moves the focused row's item to the trash, as its item menu would.
bool CBraskView::OnKeyDown(const QKeyEvent& event) {
    const bool bEnter = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
    const bool bDelete = event.key() == Qt::Key_Delete;
    // The Enter key of the number pad carries KeypadModifier, so that one is ignored. With any
    // other modifier, as in Shift+Delete, the key is left to others. A plain Enter or Delete
    // counts as handled even when no row has the focus.
    if ((!bEnter && !bDelete) || (event.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        return false;
    }
    const CUsageEntry* pEntry = RowEntry(GetListCtrl().GetNextItem(-1, LVNI_FOCUSED));
    if (pEntry != nullptr && bDelete && m_pItems) {
        m_pItems->SetEntry(*pEntry);
        OnItemTrash();
    } else if (pEntry != nullptr) {
        OpenEntry(CUsageEntry(*pEntry));
    }
    return true;
}

// The menu shows before the list's own handling of the button, so the row is selected here:
// the user sees which row the menu is for.
void CBraskView::OnRButtonDown(const QPoint& point) {
    const int nItem = HitRow(point);
    const CUsageEntry* pEntry = RowEntry(nItem);
    if (pEntry == nullptr) {
        return;
    }
    GetListCtrl().SetItemState(nItem, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
    TrackItemMenu(CUsageEntry(*pEntry), QCursor::pos());
}

void CBraskView::OnContextMenuKey() {
    CListCtrl& list = GetListCtrl();
    const int nItem = list.GetNextItem(-1, LVNI_FOCUSED);
    const CUsageEntry* pEntry = RowEntry(nItem);
    QRect rcLabel;
    // The row is scrolled into view before its rectangle is read, so that the menu opens at the
    // visible label, at its lower left corner. If any of these steps fails, no menu is shown.
    if (pEntry == nullptr || !list.EnsureVisible(nItem, false) ||
        !list.GetItemRect(nItem, rcLabel, LVIR_LABEL)) {
        return;
    }
    TrackItemMenu(CUsageEntry(*pEntry),
                  list.viewport()->mapToGlobal(QPoint(rcLabel.left(), rcLabel.bottom())));
}

void CBraskView::TrackItemMenu(const CUsageEntry& entry, const QPoint& ptScreen) {
    const UINT nChosen = m_pItems ? m_pItems->TrackMenu(entry, ptScreen) : 0;
    if (nChosen == 0) {
        return;
    }
    // In a frame window the chosen command goes through the frame's routing. In any other window
    // this view handles it by itself, so the menu works in both.
    if (auto* pFrame = dynamic_cast<CFrameWnd*>(GetWnd()->window())) {
        pFrame->RouteCommand(nChosen);
    } else {
        OnCmdMsg(nChosen, nullptr);
    }
}

void CBraskView::EnterFolder(const std::string& strFolder) {
    // The argument is evaluated before ShowFolder runs, so the place still describes the folder
    // being left. The update afterwards scans and shows the new one.
    GetDocument()->ShowFolder(strFolder, CurrentPlace());
    GetDocument()->UpdateAllViews(nullptr);
}

// The list is read again only after a move, through the kept tree, so no walk is repeated.
void CBraskView::OnItemTrash() {
    if (!m_pItems || !m_pItems->Trash()) {
        return;
    }
    // The row number is read before the update empties the list, because the item's name will not
    // be found again. FocusRow then gives the focus to whatever row now has that number, normally
    // the one that followed.
    const int nFocused = GetListCtrl().GetNextItem(-1, LVNI_FOCUSED);
    GetDocument()->UpdateAllViews(nullptr, CBraskDoc::kHintFollowDisk);
    FocusRow(nFocused);
}

void CBraskView::FocusRow(int nItem) {
    CListCtrl& list = GetListCtrl();
    // If the last row was the one removed, the number is one too high: row 4 of five becomes row 3
    // of four. An empty list gives -1, and so does a list that had no focused row, and nothing is
    // focused.
    nItem = std::min(nItem, list.GetItemCount() - 1);
    if (nItem >= 0) {
        list.SetItemState(nItem, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
        list.EnsureVisible(nItem, false);
    }
}

void CBraskView::OnItemOpen() {
    if (m_pItems) {
        // Acts on the entry last set by a press, the Delete key or the item menu, which need not
        // be the row selected now.
        OpenEntry(m_pItems->GetEntry());
    }
}

void CBraskView::OnFilePrint() {
    QPrinter printer(QPrinter::HighResolution);
    if (!CDialogService::Get().SetupPrinter(printer, GetWnd())) {
        return;
    }
    GetListCtrl().CommitRows();
    const EMeasure eMeasure = GetDocument()->GetMeasure();
    // Gives the printer each row's entry in the order on screen. The gone flag is passed beside
    // it, since it is kept in the row's item data and not in the entry.
    const auto rowOf = [this](int nItem) {
        const bool bGone = (GetListCtrl().GetItemData(nItem) & s_nGoneRow) != 0;
        return CListPrinter::CRow{RowEntry(nItem), bGone};
    };
    const CListPrinter listPrinter(GetListCtrl(), rowOf, eMeasure,
                                   GetDocument()->GetResult().GetMaxPermille(eMeasure),
                                   GetWnd()->window()->windowTitle());
    if (!listPrinter.Print(printer)) {
        AfxMessageBox(AFX_IDP_FAILED_TO_START_PRINT);
    }
}

// SPDX-License-Identifier: MIT
#include "braskview.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPrinter>
#include <QScrollBar>
#include <climits>
#include <cstdio>

#include "braskdoc.h"
#include "dialogservice.h"
#include "diskfollower.h"
#include "elidemiddle.h"
#include "entrytext.h"
#include "formatbytecount.h"
#include "formatpercent.h"
#include "framewnd.h"
#include "listprinter.h"
#include "menus.h"
#include "resstring.h"
#include "scanwaiter.h"
#include "shellexecute.h"
#include "stringtable.h"
#include "trashcan.h"
#include "trashtext.h"
#include "usagerowlook.h"
#include "waitcursor.h"
#include "winapp.h"

namespace {

const QString s_strMeasureKey = QStringLiteral("View/Measure");
const QString s_strFollowDiskKey = QStringLiteral("View/FollowDisk");
const QString s_strUnitsKey = QStringLiteral("View/Units");
// Marks the item data of a gone child's row: its position is in the comparison's list, not
// the document's. Bit 31 would make the row bold.
constexpr LPARAM s_nGoneRow = LPARAM(1) << 63;
// The View menu's choice of figures, and how the settings store names each.
constexpr std::pair<UINT, EMeasure> s_measureCommands[] = {
    {ID_VIEW_APPARENT_SIZE, EMeasure::kApparent},
    {ID_VIEW_DISK_USAGE, EMeasure::kDiskUsage},
};

QString MeasureName(EMeasure eMeasure) {
    return eMeasure == EMeasure::kDiskUsage ? QStringLiteral("disk") : QStringLiteral("apparent");
}

}  // namespace

CBraskView::CBraskView() {
    OnCommand(ID_GO_UP, [this] { OnGoUp(); });
    OnUpdateCommand(ID_GO_UP, [this](CCmdUI* pCmdUI) { OnUpdateGoUp(pCmdUI); });
    OnCommand(ID_ITEM_OPEN, [this] { OnItemOpen(); });
    OnCommand(ID_ITEM_EDIT, [this] { OnItemEdit(); });
    OnCommand(ID_ITEM_EXPLORE, [this] { OnItemExplore(); });
    OnCommand(ID_ITEM_PRINT, [this] { OnItemPrint(); });
    OnCommand(ID_ITEM_PROPERTIES, [this] { OnItemProperties(); });
    OnCommand(ID_FILE_PRINT, [this] { OnFilePrint(); });
    OnCommand(ID_ITEM_TRASH, [this] { OnItemTrash(); });
    OnUpdateCommand(ID_ITEM_TRASH, [this](CCmdUI* pCmdUI) {
        pCmdUI->Enable(CanTrash(m_entryClicked.m_strName) && !IsGone(m_entryClicked));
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
        pCmdUI->Enable(GetDocument() && !GetDocument()->m_strFolder.empty());
    });
    for (const auto& command : s_measureCommands) {
        const EMeasure eMeasure = command.second;
        OnCommand(command.first, [this, eMeasure] { SetMeasure(eMeasure); });
        OnUpdateCommand(command.first, [this, eMeasure](CCmdUI* pCmdUI) {
            pCmdUI->SetCheck(GetDocument() && GetDocument()->m_eMeasure == eMeasure ? 1 : 0);
        });
    }
    OnCommand(ID_VIEW_UNITS, [this] { SetUnits(!m_bUnits); });
    OnUpdateCommand(ID_VIEW_UNITS, [this](CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_bUnits ? 1 : 0); });
    AddSortCommands();
}

void CBraskView::AddSortCommands() {
    static constexpr std::pair<UINT, int> s_sortCommands[] = {
        {ID_VIEW_SORT_NAME, 0},
        {ID_VIEW_SORT_BYTES, 1},
        {ID_VIEW_SORT_PERCENT, 2},
        {ID_VIEW_SORT_GRAPH, 3},
        {ID_VIEW_SORT_CHANGE, CColumnLayout::kChangeColumn},
    };
    for (const auto& [nID, nColumn] : s_sortCommands) {
        OnCommand(nID, [this, nColumn = nColumn] {
            m_order.Choose(nColumn);
            ApplyOrder();
        });
        OnUpdateCommand(nID, [this, nColumn = nColumn](CCmdUI* pCmdUI) {
            pCmdUI->Enable(nColumn != CColumnLayout::kChangeColumn ||
                           (GetDocument() && GetDocument()->m_comparison.IsActive()));
            pCmdUI->SetCheck(m_order.GetColumn() == nColumn ? 1 : 0);
        });
    }
    OnCommand(ID_VIEW_SORT_REVERSE, [this] {
        m_order.Reverse();
        ApplyOrder();
    });
    OnUpdateCommand(ID_VIEW_SORT_REVERSE, [this](CCmdUI* pCmdUI) {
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

CBraskDoc* CBraskView::GetDocument() const {
    return static_cast<CBraskDoc*>(CListViewEx::GetDocument());
}

bool CBraskView::PreCreateWindow(CREATESTRUCT& cs) {
    cs.m_nStyle |= LVS_REPORT | LVS_SINGLESEL;
    return CListViewEx::PreCreateWindow(cs);
}

void CBraskView::OnInitialUpdate() {
    // The window this view lives in waits for the document's scans.
    GetDocument()->SetScanWaiter(dynamic_cast<CScanWaiter*>(GetWnd()->window()));
    if (CWinApp* pApp = AfxGetApp()) {
        const QString strMeasure = pApp->GetSettings().value(s_strMeasureKey).toString();
        GetDocument()->m_eMeasure = strMeasure == MeasureName(EMeasure::kDiskUsage)
                                        ? EMeasure::kDiskUsage
                                        : EMeasure::kApparent;
        m_bUnits = pApp->GetSettings().value(s_strUnitsKey, false).toBool();
        m_order.Load(pApp->GetSettings());
    }
    CListViewEx::OnInitialUpdate();
}

// The columns come first, so that the list shows its headers while the first scan runs.
void CBraskView::OnUpdate(CView*, long lHint, void*) {
    CWaitCursor wait;
    const bool bSameFolder = lHint == CBraskDoc::kHintFollowDisk || lHint == CBraskDoc::kHintRescan;
    const CRowPlace place = bSameFolder ? SavePlace() : CRowPlace();
    m_bUpdating = true;
    if (!m_bColumnsInserted) {
        m_pColumns->InsertColumns(AfxGetApp() ? &AfxGetApp()->GetSettings() : nullptr);
        m_bColumnsInserted = true;
    }
    if (lHint == CBraskDoc::kHintRescan) {
        GetDocument()->RescanFolder();
    } else if (lHint != CBraskDoc::kHintComparisonEnded) {
        GetDocument()->ScanFolder();
    }
    m_bUpdating = false;
    StartFollowingDisk();
    if (m_pFollower) {
        m_pFollower->SetRecheckInterval(GetDocument()->m_nRecheckMs);
    }
    const CResultComparison& comparison = GetDocument()->m_comparison;
    m_pColumns->ShowChangeColumn(comparison.IsActive());
    GetListCtrl().DeleteAllItems();
    if (GetDocument()->m_entries.GetCount() == 0 && comparison.GetGone().IsEmpty()) {
        return;
    }
    FillRows();
    if (bSameFolder) {
        RestorePlace(place);
    } else {
        m_order.OnNewRows();
        if (m_order.GetKey() == CRowOrder::EKey::kChange && !comparison.IsActive()) {
            m_order.Clear();
        }
        m_order.Sort(GetListCtrl(), SortSource());
    }
    GetListCtrl().viewport()->update();
}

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
    std::unordered_map<LPARAM, int> oldRowOf;
    for (int nItem = 0; nItem < list.GetItemCount(); ++nItem) {
        const CUsageEntry* pEntry = RowEntry(nItem);
        const auto it =
            pEntry != nullptr ? place.m_rowOf.find(pEntry->m_strName) : place.m_rowOf.end();
        oldRowOf.emplace(list.GetItemData(nItem), it != place.m_rowOf.end() ? it->second : INT_MAX);
    }
    list.SortItems(
        [](LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort) {
            const auto& rowOf =
                *reinterpret_cast<const std::unordered_map<LPARAM, int>*>(lParamSort);
            return rowOf.at(lParam1) > rowOf.at(lParam2) ? 1 : 0;
        },
        reinterpret_cast<LPARAM>(&oldRowOf));
    m_order.Sort(list, SortSource());
    list.CommitRows();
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
    list.verticalScrollBar()->setValue(place.m_nScroll);
}

CRowOrder::CSource CBraskView::SortSource() const {
    const CBraskDoc* pDocument = GetDocument();
    return {
        .m_entryOf = [pDocument](LPARAM lParam) { return FindEntry(*pDocument, lParam); },
        .m_eMeasure = pDocument->m_eMeasure,
        .m_changeOf =
            [pDocument](const CUsageEntry& entry) {
                const CResultComparison::CChange* pChange =
                    pDocument->m_comparison.Find(entry.m_strName);
                return pChange != nullptr ? pChange->m_change : CByteChange();
            },
    };
}

void CBraskView::ApplyOrder() {
    m_order.Sort(GetListCtrl(), SortSource());
    if (AfxGetApp() != nullptr) {
        m_order.Save(AfxGetApp()->GetSettings());
    }
}

// Once the document has kept a tree, the list follows its changes, unless the user said no.
void CBraskView::StartFollowingDisk() {
    const int nDescriptor = GetDocument()->GetChangeDescriptor();
    if (m_pFollower || nDescriptor < 0) {
        return;
    }
    m_pFollower = std::make_unique<CDiskFollower>(
        nDescriptor,
        CDiskFollower::CClient{
            .m_readChanges = [this] { return GetDocument()->ReadChanges(); },
            .m_isBusy = [this] { return m_bUpdating; },
            .m_refresh =
                [this] { GetDocument()->UpdateAllViews(nullptr, CBraskDoc::kHintFollowDisk); },
            .m_walkedNewFolders = [this] { return GetDocument()->WalkedLastScan(); },
        });
    m_pFollower->SetEnabled(IsFollowDiskChosen());
}

bool CBraskView::IsFollowDiskChosen() {
    return AfxGetApp() == nullptr ||
           AfxGetApp()->GetSettings().value(s_strFollowDiskKey, true).toBool();
}

void CBraskView::SetFollowDisk(bool bFollow) {
    if (AfxGetApp() != nullptr) {
        AfxGetApp()->GetSettings().setValue(s_strFollowDiskKey, bFollow);
    }
    if (m_pFollower) {
        m_pFollower->SetEnabled(bFollow);
    }
}

CListCtrl* CBraskView::CreateListCtrl(QWidget* pParent) {
    CListCtrl* pList = CListViewEx::CreateListCtrl(pParent);
    pList->setAccessibleName(CResString::Load(IDS_ACC_LIST));
    m_pColumns = std::make_unique<CColumnLayout>(*pList);
    return pList;
}

// A gone row is told apart by its grey alone on screen: its text says so.
QString CBraskView::GetItemAccessibleText(int nItem, int nSubItem) const {
    const CUsageEntry* pEntry = RowEntry(nItem);
    if (pEntry == nullptr || nSubItem != 0) {
        return {};
    }
    const CBraskDoc& document = *GetDocument();
    QString strText = EntryAccessibleText(*pEntry, document.m_bScanStopped, document.m_eMeasure);
    if (const CResultComparison::CChange* pChange = document.m_comparison.Find(pEntry->m_strName)) {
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
// figure is so. Only what is at hand: the disk is read for the time alone.
QString CBraskView::GetItemTip(int nItem, int nSubItem) const {
    const CUsageEntry* pEntry = RowEntry(nItem);
    if (pEntry == nullptr || nSubItem != 0) {
        return {};
    }
    const CBraskDoc& document = *GetDocument();
    QStringList lines = {ShownPath(pEntry->m_strName),
                         SizeTip(pEntry->GetBytes(document.m_eMeasure), document.m_eMeasure)};
    if (const auto contents =
            pEntry->m_bFolder ? document.KeptContents(pEntry->m_strName) : std::nullopt) {
        lines << ContentsTip(contents->m_nFiles, contents->m_nFolders);
        // A name given outside the kept tree makes no event the window can see.
        if (contents->m_nLinkedFiles > 0) {
            lines << CResString::Load(IDS_TIP_LINKED_FILES)
                         .arg(QString::fromLatin1(
                             FormatByteCount(contents->m_nLinkedFiles).c_str()));
        }
    }
    lines << ModifiedTip(pEntry->m_strName);
    if (const CResultComparison::CChange* pChange = document.m_comparison.Find(pEntry->m_strName)) {
        lines << ChangeTip(*pChange);
    }
    lines << IncompleteNote(*pEntry, document.m_bScanStopped);
    lines.removeAll(QString());
    return lines.join(QLatin1Char('\n'));
}

// Each row goes in at the top, so the last entry ends up first.
void CBraskView::FillRows() {
    CListCtrl& list = GetListCtrl();
    const CUsageEntryList& entries = GetDocument()->m_entries;
    list.SetItemCount(entries.GetCount() + GetDocument()->m_comparison.GetGone().GetCount());
    for (POSITION pos = entries.GetHeadPosition(); pos != 0;) {
        const POSITION posEntry = pos;
        const CUsageEntry& entry = entries.GetNext(pos);
        list.InsertItem(0, EntryRowName(entry, GetDocument()->m_bScanStopped), posEntry);
    }
    // The gone children go last, in the order of the result file.
    const CUsageEntryList& gone = GetDocument()->m_comparison.GetGone();
    for (POSITION pos = gone.GetHeadPosition(); pos != 0;) {
        const POSITION posEntry = pos;
        list.InsertItem(list.GetItemCount(), EntryRowName(gone.GetNext(pos), false),
                        posEntry | s_nGoneRow);
    }
    RefreshFigures();
}

void CBraskView::RefreshFigures() {
    CListCtrl& list = GetListCtrl();
    const EMeasure eMeasure = GetDocument()->m_eMeasure;
    const CResultComparison& comparison = GetDocument()->m_comparison;
    for (int nItem = 0; nItem < list.GetItemCount(); ++nItem) {
        if (const CUsageEntry* pEntry = RowEntry(nItem)) {
            list.SetItemText(nItem, 1, SizeText(pEntry->GetBytes(eMeasure), m_bUnits));
            list.SetItemText(
                nItem, 2,
                QString::fromLatin1(FormatPercent(pEntry->GetPermille(eMeasure)).c_str()));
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
    if (AfxGetApp() != nullptr) {
        AfxGetApp()->GetSettings().setValue(s_strMeasureKey, MeasureName(eMeasure));
    }
    if (pDocument->m_eMeasure == eMeasure) {
        return;
    }
    pDocument->m_eMeasure = eMeasure;
    RefreshFigures();
    if (m_order.GetKey() == CRowOrder::EKey::kBytes) {
        m_order.Sort(GetListCtrl(), SortSource());
    }
    if (!pDocument->m_strFolder.empty()) {
        pDocument->SetTitle(pDocument->MakeTitle(eMeasure));
    }
    GetListCtrl().viewport()->update();
}

void CBraskView::SetUnits(bool bUnits) {
    if (AfxGetApp() != nullptr) {
        AfxGetApp()->GetSettings().setValue(s_strUnitsKey, bUnits);
    }
    if (m_bUnits != bUnits) {
        m_bUnits = bUnits;
        RefreshFigures();
        GetListCtrl().viewport()->update();
    }
}

// The folder just left is where the user was: it becomes the focused row.
void CBraskView::OnGoUp() {
    const std::string strLeft = GetDocument()->m_strFolder;
    GetDocument()->GoUp();
    GetDocument()->UpdateAllViews(nullptr);
    FocusRowOf(strLeft);
}

void CBraskView::FocusRowOf(const std::string& strPath) {
    CListCtrl& list = GetListCtrl();
    for (int nItem = 0; nItem < list.GetItemCount(); ++nItem) {
        const CUsageEntry* pEntry = RowEntry(nItem);
        if (pEntry != nullptr && pEntry->m_strName == strPath) {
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
    int nLeft = rcLabel.left();
    for (int nColumn = 0; nColumn < 3; ++nColumn) {
        nLeft += GetListCtrl().GetColumnWidth(nColumn);
    }
    const QRect rcCell(nLeft, rcLabel.top(), GetListCtrl().GetColumnWidth(3), rcLabel.height());
    const EMeasure eMeasure = GetDocument()->m_eMeasure;
    CUsageRowLook::DrawUsageBar(dc, rcCell, pEntry->GetPermille(eMeasure),
                                GetDocument()->GetMaxPermille(eMeasure), RowColors(nItem));
}

void CBraskView::OnColumnClick(int nColumn) {
    m_order.Click(nColumn);
    ApplyOrder();
}

const CUsageEntry* CBraskView::FindEntry(const CBraskDoc& document, LPARAM lParam) {
    return (lParam & s_nGoneRow) != 0 ? document.m_comparison.GetGone().Find(lParam & ~s_nGoneRow)
                                      : document.m_entries.Find(lParam);
}

bool CBraskView::IsGone(const CUsageEntry& entry) const {
    const CResultComparison::CChange* pChange = GetDocument()->m_comparison.Find(entry.m_strName);
    return pChange != nullptr && pChange->m_eKind == CResultComparison::EKind::kGone;
}

int CBraskView::HitRow(const QPoint& point) const {
    unsigned nFlags = 0;
    const int nItem = GetListCtrl().HitTest(point, &nFlags);
    return nItem >= 0 && (nFlags & LVHT_ONITEM) != 0 ? nItem : -1;
}

const CUsageEntry* CBraskView::RowEntry(int nItem) const {
    return nItem >= 0 ? FindEntry(*GetDocument(), GetListCtrl().GetItemData(nItem)) : nullptr;
}

void CBraskView::OnLButtonDown(const QPoint& point) {
    if (const CUsageEntry* pEntry = RowEntry(HitRow(point))) {
        m_entryClicked = *pEntry;
    }
}

void CBraskView::OnLButtonDblClk(const QPoint& point) {
    if (const CUsageEntry* pEntry = RowEntry(HitRow(point))) {
        OpenEntry(CUsageEntry(*pEntry));
    }
}

void CBraskView::OpenEntry(const CUsageEntry& entry) {
    if (IsGone(entry)) {
        return;
    }
    if (entry.m_bFolder) {
        EnterFolder(entry.m_strName);
    } else {
        ShellOpen(entry.m_strName);
    }
}

// Delete moves the focused row's item to the trash, as its item menu would.
bool CBraskView::OnKeyDown(const QKeyEvent& event) {
    const bool bEnter = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
    const bool bDelete = event.key() == Qt::Key_Delete;
    if ((!bEnter && !bDelete) || (event.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        return false;
    }
    const CUsageEntry* pEntry = RowEntry(GetListCtrl().GetNextItem(-1, LVNI_FOCUSED));
    if (pEntry != nullptr && bDelete) {
        m_entryClicked = *pEntry;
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
    if (pEntry == nullptr || !list.EnsureVisible(nItem, false) ||
        !list.GetItemRect(nItem, rcLabel, LVIR_LABEL)) {
        return;
    }
    TrackItemMenu(CUsageEntry(*pEntry),
                  list.viewport()->mapToGlobal(QPoint(rcLabel.left(), rcLabel.bottom())));
}

// Nothing can be done with a gone child: its whole menu is greyed.
void CBraskView::TrackItemMenu(const CUsageEntry& entry, const QPoint& ptScreen) {
    const bool bFolder = entry.m_bFolder != 0;
    const bool bGone = IsGone(entry);
    m_entryClicked = entry;

    QMenu menu(GetWnd());
    for (const CMenuItemDef& item : LoadMenuResource(IDR_POPUP_ITEM)[0].m_items) {
        QAction* pAction = menu.addAction(QString::fromUtf8(item.m_pszText));
        pAction->setData(item.m_nID);
        pAction->setStatusTip(CResString::Prompt(item.m_nID));
        const bool bEnabled = item.m_nID == ID_ITEM_TRASH
                                  ? CanTrash(entry.m_strName)
                                  : item.m_nID == ID_ITEM_OPEN ||
                                        item.m_nID == ID_ITEM_PROPERTIES ||
                                        item.m_nID == ID_ITEM_EXPLORE || !bFolder;
        pAction->setEnabled(bEnabled && !bGone);
    }
    QAction* pChosen = CDialogService::Get().TrackPopupMenu(menu, ptScreen);
    if (pChosen != nullptr && pChosen->isEnabled()) {
        auto* pFrame = dynamic_cast<CFrameWnd*>(GetWnd()->window());
        if (pFrame != nullptr) {
            pFrame->RouteCommand(pChosen->data().toUInt());
        } else {
            OnCmdMsg(pChosen->data().toUInt(), nullptr);
        }
    }
}

void CBraskView::EnterFolder(const std::string& strFolder) {
    GetDocument()->m_strFolder = strFolder;
    GetDocument()->UpdateAllViews(nullptr);
}

bool CBraskView::CanTrash(const std::string& strPath) const {
    const std::string& strFolder = GetDocument()->m_strFolder;
    const bool bAbove = strPath == "/" ||
                        (strFolder.starts_with(strPath) &&
                         (strFolder.size() == strPath.size() || strFolder[strPath.size()] == '/'));
    return !strPath.empty() && !strFolder.empty() && !bAbove;
}

// Nothing is ever deleted: a failure leaves the item where it was and says why, and the list
// is read again only after a move, through the kept tree, so no walk is repeated.
void CBraskView::OnItemTrash() {
    const CUsageEntry entry = m_entryClicked;
    if (entry.m_strName.empty() || IsGone(entry)) {
        return;
    }
    if (!CanTrash(entry.m_strName)) {
        AfxMessageBox(IDS_TRASH_SHOWN_FOLDER);
        return;
    }
    if (!ConfirmTrash(entry)) {
        return;
    }
    // The trash keeps a folder's size; a figure that lacks part of the folder is not given.
    const CTrashResult result = CTrashCan::MoveToTrash(
        entry.m_strName, entry.m_bFolder != 0 && !IsIncomplete(entry, GetDocument()->m_bScanStopped)
                             ? std::optional(SaturatedUInt64(entry.m_nBytes))
                             : std::nullopt);
    if (result.m_nError != 0) {
        AfxMessageBox(TrashFailureText(result, entry.m_strName));
        return;
    }
    const int nFocused = GetListCtrl().GetNextItem(-1, LVNI_FOCUSED);
    GetDocument()->UpdateAllViews(nullptr, CBraskDoc::kHintFollowDisk);
    FocusRow(nFocused);
}

bool CBraskView::ConfirmTrash(const CUsageEntry& entry) {
    const QString strText =
        CResString::Load(entry.m_bFolder != 0 ? IDS_TRASH_ASK_FOLDER : IDS_TRASH_ASK_FILE)
            .arg(ShownPath(entry.m_strName),
                 QString::fromLatin1(
                     FormatByteCount(entry.GetBytes(GetDocument()->m_eMeasure)).c_str()));
    return CDialogService::Get().ShowMessage(GetWnd(), strText, QMessageBox::Question,
                                             QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

void CBraskView::FocusRow(int nItem) {
    CListCtrl& list = GetListCtrl();
    nItem = std::min(nItem, list.GetItemCount() - 1);
    if (nItem >= 0) {
        list.SetItemState(nItem, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
        list.EnsureVisible(nItem, false);
    }
}

void CBraskView::OnItemOpen() {
    OpenEntry(m_entryClicked);
}

void CBraskView::ShellOpen(std::string strPath) {
    RunShellVerb("Open", strPath, nullptr);
}

void CBraskView::ShellEdit(std::string strPath) {
    RunShellVerb("Edit", strPath, nullptr);
}

void CBraskView::ShellExplore(std::string strPath) {
    RunShellVerb("explore", strPath, nullptr);
}

void CBraskView::ShellPrint(std::string strPath) {
    RunShellVerb("print", strPath, nullptr);
}

// A kept folder's figures are at hand: the dialog need not walk it on the window's thread.
void CBraskView::ShellProperties(std::string strPath) {
    const auto kept = GetDocument()->KeptContents(strPath);
    if (!kept) {
        RunShellVerb("properties", strPath, GetWnd());
        return;
    }
    const CFolderContents contents{.m_nBytes = kept->m_nBytes,
                                   .m_nFiles = kept->m_nFiles,
                                   .m_nFolders = kept->m_nFolders,
                                   .m_nUnreadable = kept->m_nUnreadable};
    const CShellResult result = CShellExecute::Properties(strPath, GetWnd(), contents);
    if (!result.m_bStarted) {
        AfxMessageBox(ShellErrorText(result.m_nError));
    }
}

// A failure to start the verb is shown in the message box; the view waits for nothing else.
// A helper program that could not be started is named, lest the user think the item gone.
void CBraskView::RunShellVerb(const char* pszVerb, const std::string& strPath, QWidget* pOwner) {
    const CShellResult result = CShellExecute::Execute(strPath, pszVerb, pOwner);
    if (!result.m_bStarted) {
        const QString strProgramError = CShellExecute::ProgramErrorText(result);
        AfxMessageBox(strProgramError.isEmpty() ? ShellErrorText(result.m_nError)
                                                : strProgramError);
    }
}

QString CBraskView::ShellErrorText(int nError) {
    const QByteArray systemText = CShellExecute::ErrorText(nError).toUtf8();
    const char* pszFormat = LoadResString(IDS_SHELL_ERROR);
    const int nLength =
        std::snprintf(nullptr, 0, pszFormat, static_cast<unsigned>(nError), systemText.constData());
    std::string strMessage(static_cast<std::size_t>(std::max(nLength, 0)) + 1, '\0');
    std::snprintf(strMessage.data(), strMessage.size(), pszFormat, static_cast<unsigned>(nError),
                  systemText.constData());
    strMessage.pop_back();
    return QString::fromUtf8(strMessage);
}

void CBraskView::OnFilePrint() {
    QPrinter printer(QPrinter::HighResolution);
    if (!CDialogService::Get().SetupPrinter(printer, GetWnd())) {
        return;
    }
    GetListCtrl().CommitRows();
    const EMeasure eMeasure = GetDocument()->m_eMeasure;
    const auto rowOf = [this](int nItem) {
        const bool bGone = (GetListCtrl().GetItemData(nItem) & s_nGoneRow) != 0;
        return CListPrinter::CRow{RowEntry(nItem), bGone};
    };
    const CListPrinter listPrinter(GetListCtrl(), rowOf, eMeasure,
                                   GetDocument()->GetMaxPermille(eMeasure),
                                   GetWnd()->window()->windowTitle());
    if (!listPrinter.Print(printer)) {
        AfxMessageBox(AFX_IDP_FAILED_TO_START_PRINT);
    }
}

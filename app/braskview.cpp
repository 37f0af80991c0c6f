// SPDX-License-Identifier: MIT
#include "braskview.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPrinter>
#include <cstdio>
#include <cstring>

#include "braskdoc.h"
#include "dialogservice.h"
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
#include "usagerowlook.h"
#include "waitcursor.h"
#include "winapp.h"

bool CBraskView::s_bSortAscending = true;
int CBraskView::s_nSortKind = -1;
int CBraskView::s_nSortColumn = -1;
CBraskDoc* CBraskView::s_pSortDoc = nullptr;

CBraskView::CBraskView() {
    OnCommand(ID_GO_UP, [this] { OnGoUp(); });
    OnUpdateCommand(ID_GO_UP, [this](CCmdUI* pCmdUI) { OnUpdateGoUp(pCmdUI); });
    OnCommand(ID_ITEM_OPEN, [this] { OnItemOpen(); });
    OnCommand(ID_ITEM_EDIT, [this] { OnItemEdit(); });
    OnCommand(ID_ITEM_EXPLORE, [this] { OnItemExplore(); });
    OnCommand(ID_ITEM_PRINT, [this] { OnItemPrint(); });
    OnCommand(ID_ITEM_PROPERTIES, [this] { OnItemProperties(); });
    OnCommand(ID_FILE_PRINT, [this] { OnFilePrint(); });
}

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
    CListViewEx::OnInitialUpdate();
}

// The columns come first, so that the list shows its headers while the first scan runs.
void CBraskView::OnUpdate(CView*, long, void*) {
    CWaitCursor wait;
    if (!m_bColumnsInserted) {
        m_pColumns->InsertColumns(AfxGetApp() ? &AfxGetApp()->GetSettings() : nullptr);
        m_bColumnsInserted = true;
    }
    GetDocument()->ScanFolder();
    GetListCtrl().DeleteAllItems();
    if (GetDocument()->m_entries.GetCount() == 0) {
        return;
    }
    FillRows();
    s_bSortAscending = true;
    s_nSortKind = -1;
    GetListCtrl().SetSortIndicator(-1, true);
    GetListCtrl().viewport()->update();
}

CListCtrl* CBraskView::CreateListCtrl(QWidget* pParent) {
    CListCtrl* pList = CListViewEx::CreateListCtrl(pParent);
    pList->setAccessibleName(CResString::Load(IDS_ACC_LIST));
    m_pColumns = std::make_unique<CColumnLayout>(*pList);
    return pList;
}

QString CBraskView::GetItemAccessibleText(int nItem, int nSubItem) const {
    const CUsageEntry* pEntry = RowEntry(nItem);
    return pEntry != nullptr && nSubItem == 0
               ? EntryAccessibleText(*pEntry, GetDocument()->m_bScanStopped)
               : QString();
}

void CBraskView::OnSize(int cx, int cy) {
    CListViewEx::OnSize(cx, cy);
    m_pColumns->OnResize(cx);
}

int CBraskView::GetColumnFitWidth(int nColumn) const {
    return m_pColumns->FitWidth(nColumn);
}

// The full path of a name cut short, and why an incomplete figure is so.
QString CBraskView::GetItemTip(int nItem, int nSubItem) const {
    const CUsageEntry* pEntry = RowEntry(nItem);
    if (pEntry == nullptr || nSubItem != 0) {
        return {};
    }
    QStringList lines;
    if (m_pColumns->IsCut(0, GetListCtrl().GetItemText(nItem, 0))) {
        lines << ShownPath(pEntry->m_strName);
    }
    const QString strNote = IncompleteNote(*pEntry, GetDocument()->m_bScanStopped);
    if (!strNote.isEmpty()) {
        lines << strNote;
    }
    return lines.join(QLatin1Char('\n'));
}

// Each row goes in at the top, so the last entry ends up first.
void CBraskView::FillRows() {
    CListCtrl& list = GetListCtrl();
    const CUsageEntryList& entries = GetDocument()->m_entries;
    list.SetItemCount(entries.GetCount());
    for (POSITION pos = entries.GetHeadPosition(); pos != 0;) {
        const POSITION posEntry = pos;
        const CUsageEntry& entry = entries.GetNext(pos);
        const int nItem =
            list.InsertItem(0, EntryRowName(entry, GetDocument()->m_bScanStopped), posEntry);
        list.SetItemText(nItem, 1, QString::fromLatin1(FormatByteCount(entry.m_nBytes).c_str()));
        list.SetItemText(nItem, 2, QString::fromLatin1(FormatPercent(entry.m_dPermille).c_str()));
    }
    m_pColumns->OnRowsChanged();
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
    if (const CUsageEntry* pEntry = GetDocument()->m_entries.Find(lParam)) {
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
    const CUsageEntry* pEntry = GetDocument()->m_entries.Find(lParam);
    QRect rcLabel;
    if (pEntry == nullptr || !GetListCtrl().GetItemRect(nItem, rcLabel, LVIR_LABEL)) {
        return;
    }
    int nLeft = rcLabel.left();
    for (int nColumn = 0; nColumn < 3; ++nColumn) {
        nLeft += GetListCtrl().GetColumnWidth(nColumn);
    }
    const QRect rcCell(nLeft, rcLabel.top(), GetListCtrl().GetColumnWidth(3), rcLabel.height());
    CUsageRowLook::DrawUsageBar(dc, rcCell, pEntry->m_dPermille, GetDocument()->m_dMaxPermille,
                                RowColors(nItem));
}

void CBraskView::OnColumnClick(int nColumn) {
    s_pSortDoc = GetDocument();
    const int nKind = nColumn == 0 ? 0 : 1;
    if (s_nSortColumn != nColumn) {
        s_bSortAscending = true;
    } else if (s_nSortKind == nKind) {
        s_bSortAscending = !s_bSortAscending;
    }
    GetListCtrl().SortItems(nKind == 0 ? CompareByName : CompareByBytes, 0);
    s_nSortKind = nKind;
    s_nSortColumn = nColumn;
    GetListCtrl().SetSortIndicator(nColumn, s_bSortAscending);
}

int CBraskView::CompareByName(LPARAM lParam1, LPARAM lParam2, LPARAM) {
    const CUsageEntry* pA = s_pSortDoc->m_entries.Find(lParam1);
    const CUsageEntry* pB = s_pSortDoc->m_entries.Find(lParam2);
    if (pA == nullptr || pB == nullptr) {
        return 0;
    }
    const int nOrder = std::strcmp(pA->m_strName.c_str(), pB->m_strName.c_str());
    const int nSign = (nOrder > 0) - (nOrder < 0);
    return s_bSortAscending ? nSign : -nSign;
}

int CBraskView::CompareByBytes(LPARAM lParam1, LPARAM lParam2, LPARAM) {
    const CUsageEntry* pA = s_pSortDoc->m_entries.Find(lParam1);
    const CUsageEntry* pB = s_pSortDoc->m_entries.Find(lParam2);
    if (pA == nullptr || pB == nullptr) {
        return 0;
    }
    return s_bSortAscending ? (pA->m_nBytes > pB->m_nBytes ? 1 : 0)
                            : (pA->m_nBytes < pB->m_nBytes ? 1 : 0);
}

int CBraskView::HitRow(const QPoint& point) const {
    unsigned nFlags = 0;
    const int nItem = GetListCtrl().HitTest(point, &nFlags);
    return nItem >= 0 && (nFlags & LVHT_ONITEM) != 0 ? nItem : -1;
}

const CUsageEntry* CBraskView::RowEntry(int nItem) const {
    return nItem >= 0 ? GetDocument()->m_entries.Find(GetListCtrl().GetItemData(nItem)) : nullptr;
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
    if (entry.m_bFolder) {
        EnterFolder(entry.m_strName);
    } else {
        ShellOpen(entry.m_strName);
    }
}

bool CBraskView::OnKeyDown(const QKeyEvent& event) {
    const bool bEnter = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
    if (!bEnter || (event.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        return false;
    }
    if (const CUsageEntry* pEntry = RowEntry(GetListCtrl().GetNextItem(-1, LVNI_FOCUSED))) {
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

void CBraskView::TrackItemMenu(const CUsageEntry& entry, const QPoint& ptScreen) {
    const bool bFolder = entry.m_bFolder != 0;
    m_entryClicked = entry;

    QMenu menu(GetWnd());
    for (const CMenuItemDef& item : LoadMenuResource(IDR_POPUP_ITEM)[0].m_items) {
        QAction* pAction = menu.addAction(QString::fromUtf8(item.m_pszText));
        pAction->setData(item.m_nID);
        const bool bEnabled = item.m_nID == ID_ITEM_OPEN || item.m_nID == ID_ITEM_PROPERTIES ||
                              (item.m_nID == ID_ITEM_EXPLORE ? bFolder : !bFolder);
        pAction->setEnabled(bEnabled);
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

void CBraskView::ShellProperties(std::string strPath) {
    RunShellVerb("properties", strPath, GetWnd());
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
    const CListPrinter listPrinter(GetListCtrl(), GetDocument()->m_entries,
                                   GetDocument()->m_dMaxPermille,
                                   GetWnd()->window()->windowTitle());
    if (!listPrinter.Print(printer)) {
        AfxMessageBox(AFX_IDP_FAILED_TO_START_PRINT);
    }
}

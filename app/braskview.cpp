// SPDX-License-Identifier: MIT
#include "braskview.h"

#include "braskdoc.h"
#include "displayname.h"
#include "formatbytecount.h"
#include "formatpercent.h"
#include "waitcursor.h"

bool CBraskView::s_bSortAscending = true;
int CBraskView::s_nSortKind = -1;
int CBraskView::s_nSortColumn = -1;
CBraskDoc* CBraskView::s_pSortDoc = nullptr;

namespace {

const char* const _gszColumnLabel[] = {"Name", "Bytes", "ﾊﾟｰｾﾝﾄ", "ｸﾞﾗﾌ"};
const int _gnColumnFmt[] = {LVCFMT_LEFT, LVCFMT_RIGHT, LVCFMT_RIGHT, LVCFMT_LEFT};
const int _gnColumnWidth[] = {250, 120, 60, 400};

QString FromBytes(const std::string& strBytes) {
    return QString::fromUtf8(strBytes);
}

}  // namespace

CBraskView::CBraskView() {
    OnCommand(ID_GO_UP, [this] { OnGoUp(); });
    OnUpdateCommand(ID_GO_UP, [this](CCmdUI* pCmdUI) { OnUpdateGoUp(pCmdUI); });
}

CBraskDoc* CBraskView::GetDocument() const {
    return static_cast<CBraskDoc*>(CListViewEx::GetDocument());
}

bool CBraskView::PreCreateWindow(CREATESTRUCT& cs) {
    cs.m_nStyle |= LVS_REPORT | LVS_SINGLESEL;
    return CListViewEx::PreCreateWindow(cs);
}

void CBraskView::OnInitialUpdate() {
    CListViewEx::OnInitialUpdate();
}

void CBraskView::OnUpdate(CView*, long, void*) {
    CWaitCursor wait;
    GetDocument()->ScanFolder();
    if (!m_bColumnsInserted) {
        InsertColumns();
        m_bColumnsInserted = true;
    }
    GetListCtrl().DeleteAllItems();
    if (GetDocument()->m_entries.GetCount() == 0) {
        return;
    }
    FillRows();
    s_bSortAscending = true;
    s_nSortKind = -1;
    GetListCtrl().viewport()->update();
}

void CBraskView::InsertColumns() {
    for (int nCol = 0; nCol < 4; ++nCol) {
        GetListCtrl().InsertColumn(nCol, QString::fromUtf8(_gszColumnLabel[nCol]),
                                   _gnColumnFmt[nCol], _gnColumnWidth[nCol], nCol);
    }
}

// Each row goes in at the top, so the last entry ends up first.
void CBraskView::FillRows() {
    CListCtrl& list = GetListCtrl();
    const CUsageEntryList& entries = GetDocument()->m_entries;
    list.SetItemCount(entries.GetCount());
    for (POSITION pos = entries.GetHeadPosition(); pos != 0;) {
        const POSITION posEntry = pos;
        const CUsageEntry& entry = entries.GetNext(pos);
        const int nItem = list.InsertItem(0, FromBytes(DisplayName(entry.m_strName)), 0, posEntry);
        list.SetItemText(nItem, 1, QString::fromLatin1(FormatByteCount(entry.m_nBytes).c_str()));
        list.SetItemText(nItem, 2, QString::fromLatin1(FormatPercent(entry.m_dPermille).c_str()));
    }
}

void CBraskView::OnGoUp() {
    GetDocument()->GoUp();
    GetDocument()->UpdateAllViews(nullptr);
}

void CBraskView::OnUpdateGoUp(CCmdUI* pCmdUI) {
    pCmdUI->Enable(GetDocument() && GetDocument()->CanGoUp());
}

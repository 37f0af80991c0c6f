// SPDX-License-Identifier: MIT
#pragma once

#include "listvwex.h"
#include "usageentry.h"

class CBraskDoc;

// The one view: a row per child of the document's folder with its name, bytes and share.
// Every update rescans the folder and rebuilds every row.
class CBraskView : public CListViewEx {
public:
    CBraskView();

    CBraskDoc* GetDocument() const;
    bool PreCreateWindow(CREATESTRUCT& cs) override;
    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, long lHint, void* pHint) override;

    // Sort state of the column headers, shared by every view.
    static bool s_bSortAscending;
    static int s_nSortKind;  // -1 none, 0 by name, 1 by bytes
    static int s_nSortColumn;
    static CBraskDoc* s_pSortDoc;

protected:
    void OnGoUp();
    void OnUpdateGoUp(CCmdUI* pCmdUI);

    bool m_bColumnsInserted = false;
    CUsageEntry m_entryClicked;  // the entry under the last click on a row

private:
    void InsertColumns();
    void FillRows();
};

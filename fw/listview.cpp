// SPDX-License-Identifier: MIT
#include "fw/listview.h"

#include "fw/resourcetables.h"

QWidget* CListView::Create(QWidget* pParent) {
    CREATESTRUCT cs;
    PreCreateWindow(cs);
    m_pListCtrl = CreateListCtrl(pParent);
    m_pListCtrl->ModifyStyle(0, cs.m_nStyle);
    m_pListCtrl->SetOwner(this);
    if (const char* pszWhatsThis = CResourceTables::InForce().WhatsThis(AFX_IDW_PANE_FIRST)) {
        m_pListCtrl->setWhatsThis(QString::fromUtf8(pszWhatsThis));
    }
    m_pWnd = m_pListCtrl;
    return m_pListCtrl;
}

bool CListView::PreCreateWindow(CREATESTRUCT&) {
    return true;
}

CListCtrl* CListView::CreateListCtrl(QWidget* pParent) {
    return new CListCtrl(pParent);
}

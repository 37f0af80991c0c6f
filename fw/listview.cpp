// SPDX-License-Identifier: MIT
#include "listview.h"

QWidget* CListView::Create(QWidget* pParent) {
    CREATESTRUCT cs;
    PreCreateWindow(cs);
    m_pListCtrl = CreateListCtrl(pParent);
    m_pListCtrl->ModifyStyle(0, cs.m_nStyle);
    m_pListCtrl->SetOwner(this);
    m_pWnd = m_pListCtrl;
    return m_pListCtrl;
}

bool CListView::PreCreateWindow(CREATESTRUCT&) {
    return true;
}

CListCtrl* CListView::CreateListCtrl(QWidget* pParent) {
    return new CListCtrl(pParent);
}

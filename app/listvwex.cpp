// SPDX-License-Identifier: MIT
#include "listvwex.h"

bool CListViewEx::PreCreateWindow(CREATESTRUCT& cs) {
    cs.m_nStyle = (cs.m_nStyle & ~LVS_TYPEMASK) | LVS_REPORT | LVS_OWNERDRAWFIXED;
    m_bFullRowSel = 1;
    return CListView::PreCreateWindow(cs);
}

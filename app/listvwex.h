// SPDX-License-Identifier: MIT
#pragma once

#include "listview.h"

// A report list view with full-row selection.
class CListViewEx : public CListView {
public:
    bool PreCreateWindow(CREATESTRUCT& cs) override;
    bool IsFullRowSelect() const { return m_bFullRowSel != 0; }

protected:
    unsigned m_bFullRowSel = 0;
};

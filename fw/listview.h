// SPDX-License-Identifier: MIT
#pragma once

#include "listctrl.h"
#include "view.h"

// Window creation parameters a view may adjust before its window exists.
struct CREATESTRUCT {
    unsigned m_nStyle = 0;
};

// A view whose window is a report list control.
class CListView : public CView {
public:
    QWidget* Create(QWidget* pParent) override;
    CListCtrl& GetListCtrl() const { return *m_pListCtrl; }

    // Adjusts the list's style before it is made; false cancels the creation.
    virtual bool PreCreateWindow(CREATESTRUCT& cs);

protected:
    // Makes the list control; a view that draws its rows itself makes its own kind.
    virtual CListCtrl* CreateListCtrl(QWidget* pParent);

private:
    CListCtrl* m_pListCtrl = nullptr;  // owned by its parent window
};

// SPDX-License-Identifier: MIT
#pragma once

#include "fw/listctrl.h"
#include "fw/view.h"

// Window creation parameters a view may adjust before its window exists.
struct CREATESTRUCT {
    unsigned m_nStyle = 0;
};

// A view whose window is a report list control; it draws the control's rows when the
// control is owner-drawn and hears of its clicks.
class CListView : public CView, public CListCtrlOwner {
public:
    QWidget* Create(QWidget* pParent) override;
    CListCtrl& GetListCtrl() const { return *m_pListCtrl; }

    // Adjusts the list's style before it is made; false cancels the creation.
    virtual bool PreCreateWindow(CREATESTRUCT& cs);

    // Rows of an owner-drawn list: the control's own drawing unless a view does better.
    void DrawItem(int, CDC&, const QRect&) override {}

protected:
    // Makes the list control; a view that draws its rows itself makes its own kind.
    virtual CListCtrl* CreateListCtrl(QWidget* pParent);

private:
    CListCtrl* m_pListCtrl = nullptr;  // owned by its parent window
};

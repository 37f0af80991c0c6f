// SPDX-License-Identifier: MIT
#pragma once

#include "brask.h"
#include "braskdoc.h"
#include "braskview.h"
#include "mainfrm.h"

// The application's parts as a test reaches them, once the application has started.
struct CAppHarness {
    static CMainFrame* Frame() { return static_cast<CMainFrame*>(theApp.m_pMainWnd); }
    static CBraskDoc* Document() { return static_cast<CBraskDoc*>(Frame()->GetActiveDocument()); }
    static CBraskView* View() { return static_cast<CBraskView*>(Frame()->GetActiveView()); }
    static CListCtrl& List() { return View()->GetListCtrl(); }
};

// SPDX-License-Identifier: MIT
#pragma once

#include <QSettings>

#include "brask.h"
#include "braskdoc.h"
#include "braskview.h"
#include "dialogservice.h"
#include "mainfrm.h"

// The application's parts as a test reaches them, once the application has started.
struct CAppHarness {
    static CMainFrame* Frame() { return static_cast<CMainFrame*>(theApp.m_pMainWnd); }
    static CBraskDoc* Document() { return static_cast<CBraskDoc*>(Frame()->GetActiveDocument()); }
    static CBraskView* View() { return static_cast<CBraskView*>(Frame()->GetActiveView()); }
    static CListCtrl& List() { return View()->GetListCtrl(); }

    // Keeps the settings store in strFolder and answers every dialog from dialogs.
    static void Isolate(const QString& strFolder, CDialogService& dialogs) {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, strFolder);
        CDialogService::Set(&dialogs);
    }
};

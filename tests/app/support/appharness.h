// SPDX-License-Identifier: MIT
#pragma once

#include <QApplication>
#include <QSettings>
#include <QtTest>
#include <optional>

#include "document/braskdoc.h"
#include "fw/dialogservice.h"
#include "list/braskview.h"
#include "res/resource.h"
#include "window/brask.h"
#include "window/mainfrm.h"

// The application's parts as a test reaches them, once the application has started.
struct CAppHarness {
    // Where the keyboard is once the window shows: nowhere, the window, or the list in it.
    enum class EFocus { kNone, kWindow, kList };

    static CMainFrame* Frame() { return static_cast<CMainFrame*>(theApp.m_pMainWnd); }
    static CBraskDoc* Document() { return static_cast<CBraskDoc*>(Frame()->GetActiveDocument()); }
    static CBraskView* View() { return static_cast<CBraskView*>(Frame()->GetActiveView()); }
    static CListCtrl& List() { return View()->GetListCtrl(); }

    // Keeps the settings store in strFolder and answers every dialog from dialogs, for as
    // long as the test lives.
    void Isolate(const QString& strFolder, CDialogService& dialogs) {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, strFolder);
        m_dialogsInForce.emplace(&dialogs);
    }

    // Starts the application on strArgument (a folder or a result file) in a window of size,
    // made active unless focus is kNone, with every row in the list.
    static void ShowWindow(const QString& strArgument, EFocus focus = EFocus::kList,
                           QSize size = QSize(1000, 400)) {
        theApp.SetArguments({strArgument.toStdString()});
        QVERIFY(theApp.InitInstance());
        Frame()->resize(size);
        if (focus != EFocus::kNone) {
            QApplication::setActiveWindow(Frame());
            QVERIFY(QTest::qWaitForWindowActive(Frame()));
        }
        if (focus == EFocus::kList) {
            List().setFocus();
        }
        List().CommitRows();
    }
    // The row whose name is strName, or -1.
    static int RowOf(const QString& strName) {
        for (int nRow = 0; nRow < List().GetItemCount(); ++nRow) {
            if (List().GetItemText(nRow, 0) == strName) {
                return nRow;
            }
        }
        return -1;
    }
    // The names in the list, top to bottom.
    static QStringList RowNames() {
        QStringList names;
        for (int nRow = 0; nRow < List().GetItemCount(); ++nRow) {
            names << List().GetItemText(nRow, 0);
        }
        return names;
    }

private:
    std::optional<CScopedDialogService> m_dialogsInForce;
};

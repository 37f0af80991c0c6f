// SPDX-License-Identifier: MIT
#pragma once

#include <QApplication>

// The window's QApplication. Qt lets no exception pass through its event loop: one that
// escapes an event handler would abort the program. Here a want of memory or of a system
// resource (std::bad_alloc, std::system_error) that escapes one goes to the application
// object's CWinApp::OnResourceFailure instead, which tells the user and ends the program
// with status 1. Any other exception still aborts: it is a fault, not a shortage.
class CGuardedApplication : public QApplication {
public:
    CGuardedApplication(int& argc, char** argv);

    bool notify(QObject* pReceiver, QEvent* pEvent) override;
};

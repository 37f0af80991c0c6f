// SPDX-License-Identifier: MIT
#pragma once

#include <QApplication>

// The window's QApplication. Qt lets no exception pass through its event loop: one that
// escapes an event handler would abort the program. Here a want of memory or of a system
// resource (std::bad_alloc, std::system_error) that escapes one goes to AfxResourceFailure
// instead, which tells the user and ends the program with status 1. Commands are guarded
// closer to their handlers (CCmdTarget::OnCmdMsg); this catches the rest. Any other
// exception still aborts: it is a fault, not a shortage.
class CGuardedApplication : public QApplication {
public:
    CGuardedApplication(int& argc, char** argv);

    bool notify(QObject* pReceiver, QEvent* pEvent) override;
};

// SPDX-License-Identifier: MIT
#include "guardedapplication.h"

#include <new>
#include <system_error>

#include "winapp.h"

namespace {

// The application object tells it and ends the loop; without one, just the report.
void Fail(const std::exception& e) {
    if (CWinApp* pApp = AfxGetApp()) {
        pApp->OnResourceFailure(e);
    } else {
        QCoreApplication::exit(CWinApp::ReportResourceFailure(e));
    }
}

}  // namespace

CGuardedApplication::CGuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool CGuardedApplication::notify(QObject* pReceiver, QEvent* pEvent) {
    try {
        return QApplication::notify(pReceiver, pEvent);
    } catch (const std::bad_alloc& e) {
        Fail(e);
    } catch (const std::system_error& e) {
        Fail(e);
    }
    return false;
}

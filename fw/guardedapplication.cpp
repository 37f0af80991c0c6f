// SPDX-License-Identifier: MIT
#include "fw/guardedapplication.h"

#include "fw/winapp.h"

CGuardedApplication::CGuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool CGuardedApplication::notify(QObject* pReceiver, QEvent* pEvent) {
    bool bResult = false;
    AfxGuardResources([&] { bResult = QApplication::notify(pReceiver, pEvent); });
    return bResult;
}

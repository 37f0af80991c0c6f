// SPDX-License-Identifier: MIT
#include "guardedapplication.h"

#include "winapp.h"

CGuardedApplication::CGuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool CGuardedApplication::notify(QObject* pReceiver, QEvent* pEvent) {
    bool bResult = false;
    AfxGuardResources([&] { bResult = QApplication::notify(pReceiver, pEvent); });
    return bResult;
}

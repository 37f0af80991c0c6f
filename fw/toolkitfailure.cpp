// SPDX-License-Identifier: MIT
#include "fw/toolkitfailure.h"

#include <QString>
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

QtMessageHandler s_previous = nullptr;
std::atomic<bool> s_bStarting = false;

// What Qt's QThread::start says when pthread_create fails; Qt has no other sign of it.
const char* const s_pszThreadFailure = "QThread::start: Thread creation error";

// Writes a fixed line: memory may be what ran out.
[[noreturn]] void ExitWith(const char* pszLine, int nStatus) {
    std::fputs(pszLine, stderr);
    std::fflush(stderr);
    std::_Exit(nStatus);
}

}  // namespace

void CToolkitFailure::Install() {
    s_previous = qInstallMessageHandler(&CToolkitFailure::Handle);
}

void CToolkitFailure::SetStarting(bool bStarting) {
    s_bStarting = bStarting;
}

void CToolkitFailure::Handle(QtMsgType eType, const QMessageLogContext& context,
                             const QString& strText) {
    const bool bFatalStart = eType == QtFatalMsg && s_bStarting;
    // Qt's own words about a failed start end in advice to reinstall, which misleads here.
    if (s_previous != nullptr && !bFatalStart) {
        s_previous(eType, context, strText);
    }
    if (strText.startsWith(QLatin1String(s_pszThreadFailure))) {
        ExitWith(
            "brask: the window cannot go on: a thread could not be started (too little "
            "memory or too many threads)\n",
            kThreadStatus);
    }
    if (bFatalStart) {
        ExitWith(
            "brask: the window cannot start: no platform plugin of Qt could open a display; for a "
            "text report use: brask --report FOLDER\n",
            kStartStatus);
    }
}

// SPDX-License-Identifier: MIT
#pragma once

#include <mutex>

#include "base/filedescriptor.h"

// A descriptor that is readable while work done on other threads has ended, so that a
// window's event loop can sleep on it (a socket notifier) instead of polling: raised from
// Raise until Clear, however often it was raised; thread-safe. The descriptor is made when
// first asked for, so that work nobody waits for that way (the report) takes none: a scan
// under a tight descriptor limit has every one for its folders.
class CDoneSignal {
public:
    CDoneSignal() = default;
    CDoneSignal(const CDoneSignal&) = delete;
    CDoneSignal& operator=(const CDoneSignal&) = delete;

    void Raise();
    void Clear();
    // For poll or a notifier; owned here, non-blocking, close-on-exec. Throws
    // std::system_error when the system gives no descriptor (EMFILE, ENFILE).
    int GetDescriptor();

private:
    std::mutex m_mutex;
    CFileDescriptor m_file;  // guarded by m_mutex, as is the rest
    bool m_bRaised = false;
};

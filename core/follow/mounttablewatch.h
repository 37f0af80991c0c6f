// SPDX-License-Identifier: MIT
#pragma once

// Tells when a file system is mounted or unmounted anywhere the process sees, which
// inotify never reports: /proc/self/mountinfo, kept open, polls for POLLPRI after each
// change until it is read again.
class CMountTableWatch {
public:
    CMountTableWatch();
    ~CMountTableWatch();
    CMountTableWatch(const CMountTableWatch&) = delete;
    CMountTableWatch& operator=(const CMountTableWatch&) = delete;

    // The descriptor to wait on for POLLPRI (a socket notifier's exception type), or -1
    // when the table cannot be opened.
    int GetDescriptor() const { return m_nTable; }
    // Whether the table changed since it was last read (POLLPRI now); reads it again, so
    // that the next change is told.
    bool TakeChange();
    // Reads it again after a wait on the descriptor told of a change: that wait's own poll
    // took the change, so TakeChange would see none.
    void ReadToEnd();

private:
    int m_nTable = -1;
};

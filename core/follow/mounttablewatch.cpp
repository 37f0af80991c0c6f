// SPDX-License-Identifier: MIT
#include "follow/mounttablewatch.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

CMountTableWatch::CMountTableWatch()
    : m_nTable(open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC)) {
    ReadToEnd();  // what is there now is no change
}

CMountTableWatch::~CMountTableWatch() {
    if (m_nTable >= 0) {
        close(m_nTable);
    }
}

bool CMountTableWatch::TakeChange() {
    if (m_nTable < 0) {
        return false;
    }
    pollfd waiting{.fd = m_nTable, .events = POLLPRI, .revents = 0};
    if (poll(&waiting, 1, 0) <= 0 || (waiting.revents & POLLPRI) == 0) {
        return false;
    }
    ReadToEnd();
    return true;
}

void CMountTableWatch::ReadToEnd() {
    if (m_nTable < 0 || lseek(m_nTable, 0, SEEK_SET) < 0) {
        return;
    }
    char buffer[16 * 1024];
    while (read(m_nTable, buffer, sizeof buffer) > 0) {
    }
}

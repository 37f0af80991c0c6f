// SPDX-License-Identifier: MIT
#include "base/donesignal.h"

#include <sys/eventfd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace {

// Adds one to the counter, which only a read takes back: a raise is never lost.
void Write(int nFile) {
    const std::uint64_t nOne = 1;
    while (::write(nFile, &nOne, sizeof nOne) < 0 && errno == EINTR) {
    }
}

}  // namespace

void CDoneSignal::Raise() {
    const std::lock_guard lock(m_mutex);
    if (m_file.IsOpen() && !m_bRaised) {
        Write(m_file.Get());
    }
    m_bRaised = true;
}

// Reading takes the whole count: one read leaves the descriptor unreadable.
void CDoneSignal::Clear() {
    const std::lock_guard lock(m_mutex);
    if (m_file.IsOpen() && m_bRaised) {
        std::uint64_t nCount = 0;
        while (::read(m_file.Get(), &nCount, sizeof nCount) < 0 && errno == EINTR) {
        }
    }
    m_bRaised = false;
}

int CDoneSignal::GetDescriptor() {
    const std::lock_guard lock(m_mutex);
    if (!m_file.IsOpen()) {
        CFileDescriptor file(::eventfd(m_bRaised ? 1 : 0, EFD_NONBLOCK | EFD_CLOEXEC));
        if (!file.IsOpen()) {
            throw std::system_error(errno, std::generic_category(), "eventfd");
        }
        m_file = std::move(file);
    }
    return m_file.Get();
}

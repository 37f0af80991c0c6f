// SPDX-License-Identifier: MIT
#include "base/pendingremoval.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace {

constexpr std::array<int, 3> kSignals = {SIGINT, SIGTERM, SIGHUP};

// Read by the handler, so plain data only: written before s_bArmed is set and not after.
std::atomic<bool> s_bArmed{false};
std::atomic<bool> s_bTaken{false};
int s_nFolder = -1;
std::array<char, NAME_MAX + 1> s_szName{};
std::array<struct sigaction, kSignals.size()> s_previous{};
std::array<bool, kSignals.size()> s_bHandled{};

std::size_t SignalIndex(int nSignal) {
    std::size_t i = 0;
    while (i + 1 < kSignals.size() && kSignals[i] != nSignal) {
        ++i;
    }
    return i;
}

}  // namespace

CPendingRemoval::CPendingRemoval(int nFolder, std::string_view name) {
    if (name.empty() || name.size() >= s_szName.size() || s_bTaken.exchange(true)) {
        return;
    }
    s_nFolder = nFolder;
    std::memcpy(s_szName.data(), name.data(), name.size());
    s_szName[name.size()] = '\0';
    s_bArmed = true;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        struct sigaction action {};
        action.sa_handler = &CPendingRemoval::OnSignal;
        sigemptyset(&action.sa_mask);
        s_bHandled[i] = sigaction(kSignals[i], nullptr, &s_previous[i]) == 0 &&
                        s_previous[i].sa_handler != SIG_IGN &&
                        sigaction(kSignals[i], &action, nullptr) == 0;
    }
    m_bFollowed = true;
}

CPendingRemoval::~CPendingRemoval() {
    if (!m_bFollowed) {
        return;
    }
    s_bArmed = false;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        if (s_bHandled[i]) {
            sigaction(kSignals[i], &s_previous[i], nullptr);
        }
    }
    s_bTaken = false;
}

// Async-signal-safe calls only.
void CPendingRemoval::OnSignal(int nSignal) {
    const int nSavedError = errno;
    if (s_bArmed.exchange(false)) {
        unlinkat(s_nFolder, s_szName.data(), 0);
    }
    // The disposition from before, and the same signal again: it is blocked until this
    // handler returns, and then ends the process as it would have.
    sigaction(nSignal, &s_previous[SignalIndex(nSignal)], nullptr);
    raise(nSignal);
    errno = nSavedError;
}

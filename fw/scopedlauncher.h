// SPDX-License-Identifier: MIT
#pragma once

#include "fw/processlauncher.h"

// While it lives, pLauncher starts every program (nullptr: the real launcher); at its end
// the launcher in use before comes back, however the scope is left, so that a test that
// fails half-way never leaves the tests after it a launcher that is gone.
class CScopedLauncher {
public:
    explicit CScopedLauncher(CProcessLauncher* pLauncher)
        : m_pBefore(CProcessLauncher::Exchange(pLauncher)) {}
    ~CScopedLauncher() { CProcessLauncher::Exchange(m_pBefore); }
    CScopedLauncher(const CScopedLauncher&) = delete;
    CScopedLauncher& operator=(const CScopedLauncher&) = delete;

private:
    CProcessLauncher* m_pBefore;
};

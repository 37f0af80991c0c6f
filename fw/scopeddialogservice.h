// SPDX-License-Identifier: MIT
#pragma once

#include "fw/dialogservice.h"

// While it lives, pService answers every dialog (nullptr: the real dialogs); at its end the
// service in use before comes back, however the scope is left, so that a test that fails
// half-way leaves no script of its own, nor a pointer to it, to the tests after it.
class CScopedDialogService {
public:
    explicit CScopedDialogService(CDialogService* pService)
        : m_pBefore(CDialogService::Exchange(pService)) {}
    ~CScopedDialogService() { CDialogService::Exchange(m_pBefore); }
    CScopedDialogService(const CScopedDialogService&) = delete;
    CScopedDialogService& operator=(const CScopedDialogService&) = delete;

private:
    CDialogService* m_pBefore;
};

// SPDX-License-Identifier: MIT
#pragma once

// While it lives, pService is the TService in use (nullptr: the real one); at its end the one
// in use before comes back, however the scope is left, so that a test that fails half-way
// leaves the tests after it neither its fake nor a pointer to it. TService hands its
// Exchange to this class alone.
template <typename TService>
class CScopedOverride {
public:
    explicit CScopedOverride(TService* pService) : m_pBefore(TService::Exchange(pService)) {}
    ~CScopedOverride() { TService::Exchange(m_pBefore); }
    CScopedOverride(const CScopedOverride&) = delete;
    CScopedOverride& operator=(const CScopedOverride&) = delete;

private:
    TService* m_pBefore;
};

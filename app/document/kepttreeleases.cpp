// SPDX-License-Identifier: MIT
#include "document/kepttreeleases.h"

#include <utility>

// Keeps one pointer to the lease that is out, so that a change can end it wherever it has been
// moved. Lease sets the holder and the lease's constructor registers its address; a move registers
// the new one. A change runs TakeBack first, then counts itself until it is destroyed.
CKeptTreeLeases::CLease::CLease(CKeptTreeLeases& leases) : m_pLeases(&leases) {
    m_pLeases->m_pLease = this;
}

CKeptTreeLeases::CLease::CLease(CLease&& other) noexcept
    : m_pLeases(std::exchange(other.m_pLeases, nullptr)) {
    if (m_pLeases != nullptr) {
        m_pLeases->m_pLease = this;
    }
}

CKeptTreeLeases::CLease& CKeptTreeLeases::CLease::operator=(CLease&& other) noexcept {
    if (this != &other) {
        // Must come before the takeover, or the old leases would still point here and count as
        // leased.
        Release();
        m_pLeases = std::exchange(other.m_pLeases, nullptr);
        if (m_pLeases != nullptr) {
            m_pLeases->m_pLease = this;
        }
    }
    return *this;
}

CKeptTreeLeases::CLease::~CLease() {
    Release();
}

void CKeptTreeLeases::CLease::Release() {
    if (m_pLeases != nullptr) {
        m_pLeases->m_pHolder = nullptr;
        m_pLeases->m_pLease = nullptr;
        m_pLeases = nullptr;
    }
}

CKeptTreeLeases::CChange::CChange(CKeptTreeLeases& leases) : m_leases(leases) {
    m_leases.TakeBack();
    ++m_leases.m_nChanges;
}

CKeptTreeLeases::CChange::~CChange() {
    --m_leases.m_nChanges;
}

CKeptTreeLeases::~CKeptTreeLeases() {
    TakeBack();
}

std::optional<CKeptTreeLeases::CLease> CKeptTreeLeases::Lease(CKeptTreeReader& reader) {
    if (IsChanging() || IsLeased()) {
        return std::nullopt;
    }
    m_pHolder = &reader;
    return CLease(*this);  // each move of it tells where it is now
}

void CKeptTreeLeases::TakeBack() {
    if (m_pHolder == nullptr) {
        return;
    }
    m_pHolder->StopReading();
    // The holder may have let go of its lease while it stopped.
    if (m_pLease != nullptr) {
        // Once detached, the lease does nothing when it is destroyed later, so it cannot clear the
        // holder of a newer lease.
        m_pLease->m_pLeases = nullptr;
    }
    m_pHolder = nullptr;
    m_pLease = nullptr;
}

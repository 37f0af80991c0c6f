// SPDX-License-Identifier: MIT
#include "fw/memoryreserve.h"

#include <sys/mman.h>

bool CMemoryReserve::Take(std::size_t nBytes) noexcept {
    Release();
    void* pSpace =
        mmap(nullptr, nBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (pSpace == MAP_FAILED) {
        return false;
    }
    m_pSpace = pSpace;
    m_nBytes = nBytes;
    return true;
}

void CMemoryReserve::Release() noexcept {
    if (m_pSpace != nullptr) {
        munmap(m_pSpace, m_nBytes);
        m_pSpace = nullptr;
        m_nBytes = 0;
    }
}

bool CMemoryReserve::IsAvailable(std::size_t nBytes) noexcept {
    return CMemoryReserve().Take(nBytes);
}

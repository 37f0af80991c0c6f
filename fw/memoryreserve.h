// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

// Address space held back while all goes well, and given up when memory runs out so that
// the message that says so can still be built and shown: Qt is not made for a failed
// allocation in the middle of making a dialog. Only reserved, never touched: it costs no
// memory, only room under a limit of address space (ulimit -v).
class CMemoryReserve {
public:
    CMemoryReserve() = default;
    ~CMemoryReserve() { Release(); }
    CMemoryReserve(const CMemoryReserve&) = delete;
    CMemoryReserve& operator=(const CMemoryReserve&) = delete;

    // Holds nBytes from now on, if they can be had (false when not); one reserve at a time.
    bool Take(std::size_t nBytes) noexcept;
    // Gives the reserve back, if one is held.
    void Release() noexcept;
    bool IsHeld() const { return m_pSpace != nullptr; }
    // Whether nBytes more of address space could be had now (under ulimit -v, say).
    static bool IsAvailable(std::size_t nBytes) noexcept;

private:
    void* m_pSpace = nullptr;
    std::size_t m_nBytes = 0;
};

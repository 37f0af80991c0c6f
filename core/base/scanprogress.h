// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>

#include "base/bytesum.h"

// What a running scan has counted so far, and the request to stop it. The scan's workers
// write it; any thread may read it or ask for the stop.
class CScanProgress {
public:
    void Reset() {
        m_nFiles.store(0, std::memory_order_relaxed);
        m_bytes.Reset();
        m_allocated.Reset();
        m_bAbort.store(false, std::memory_order_relaxed);
    }
    void Add(std::uint64_t nFiles, ByteCount nBytes, ByteCount nAllocated) {
        m_nFiles.fetch_add(nFiles, std::memory_order_relaxed);
        m_bytes.Add(nBytes);
        m_allocated.Add(nAllocated);
    }
    // Files (every entry that is not a folder) counted so far.
    std::uint64_t GetFiles() const { return m_nFiles.load(std::memory_order_relaxed); }
    // Their bytes so far.
    ByteCount GetBytes() const { return m_bytes.Get(); }
    // The space they take on disk so far (hard links counted at each name).
    ByteCount GetAllocatedBytes() const { return m_allocated.Get(); }

    // The scan stops soon after, keeping what it counted until then.
    void RequestAbort() { m_bAbort.store(true, std::memory_order_relaxed); }
    bool IsAbortRequested() const { return m_bAbort.load(std::memory_order_relaxed); }

private:
    std::atomic<std::uint64_t> m_nFiles{0};
    CByteSum m_bytes;
    CByteSum m_allocated;
    std::atomic<bool> m_bAbort{false};
};

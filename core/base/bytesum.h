// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>

#include "base/bytecount.h"

// A 128-bit sum that several threads add to without a lock: two 64-bit words, the low one
// carrying into the high one. The value is exact once every Add has returned; a read while
// adds are under way may miss a carry, which only a progress display ever sees.
class CByteSum {
public:
    void Add(ByteCount nBytes) {
        const auto nLow = static_cast<std::uint64_t>(nBytes);
        const std::uint64_t nOld = m_nLow.fetch_add(nLow, std::memory_order_relaxed);
        const std::uint64_t nCarry = nOld + nLow < nOld ? 1 : 0;
        const auto nHigh = static_cast<std::uint64_t>(nBytes >> 64) + nCarry;
        if (nHigh != 0) {
            m_nHigh.fetch_add(nHigh, std::memory_order_relaxed);
        }
    }
    ByteCount Get() const {
        return (static_cast<ByteCount>(m_nHigh.load(std::memory_order_relaxed)) << 64) |
               m_nLow.load(std::memory_order_relaxed);
    }
    void Reset() {
        m_nLow.store(0, std::memory_order_relaxed);
        m_nHigh.store(0, std::memory_order_relaxed);
    }

private:
    std::atomic<std::uint64_t> m_nLow{0};
    std::atomic<std::uint64_t> m_nHigh{0};
};

// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <limits>

// A byte count that cannot wrap. A single file may claim up to 2^63 bytes (a sparse file on
// a tmpfs), so the sum of two of them already passes 64 bits; 128 bits hold the sum of more
// files than any file system can list.
using ByteCount = unsigned __int128;

// The count where a field of 64 bits must hold it: the largest such value when it does not
// fit.
constexpr std::uint64_t SaturatedUInt64(ByteCount nBytes) {
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    return nBytes > kMax ? kMax : static_cast<std::uint64_t>(nBytes);
}

// A ByteCount kept as two 64-bit halves, for packed structures that a 16-byte alignment
// would pad.
class CPackedByteCount {
public:
    ByteCount Get() const { return (static_cast<ByteCount>(m_nHigh) << 64) | m_nLow; }
    void Set(ByteCount nBytes) {
        m_nLow = static_cast<std::uint64_t>(nBytes);
        m_nHigh = static_cast<std::uint64_t>(nBytes >> 64);
    }

private:
    std::uint64_t m_nLow = 0;
    std::uint64_t m_nHigh = 0;
};

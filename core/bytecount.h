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

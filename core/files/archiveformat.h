// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// The markers of an archive string's length prefix (see resultfile.md). Every value here
// is in result files that users keep, so each must stay stable.
namespace ArchiveFormat {

// A first byte below this is the whole length; this value says a 16-bit length follows.
// Must stay stable.
inline constexpr std::uint8_t kLength16 = 0xFF;
// A 16-bit length of this value says a 32-bit length follows. Must stay stable.
inline constexpr std::uint16_t kLength32 = 0xFFFF;
// A 32-bit length of this value says a 64-bit length follows. Must stay stable.
inline constexpr std::uint32_t kLength64 = 0xFFFFFFFF;
// In place of the first 16-bit length: the string is UTF-16LE code units and its own
// length prefix follows. Written by others; we only read it. Must stay stable.
inline constexpr std::uint16_t kWideMarker = 0xFFFE;
// The longest 64-bit length a reader accepts. Must stay stable, or files readable today
// stop being readable.
inline constexpr std::uint64_t kMaxLength = 2147483647;

}  // namespace ArchiveFormat

// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

// A byte count as decimal digits with "," before every group of three from the right,
// whatever the locale: 0 -> "0", 1234567 -> "1,234,567",
// 18446744073709551615 -> "18,446,744,073,709,551,615".
std::string FormatByteCount(std::uint64_t nBytes);

// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "bytecount.h"

// A byte count as decimal digits with "," before every group of three from the right,
// whatever the locale: 0 -> "0", 1234567 -> "1,234,567",
// 18446744073709551616 -> "18,446,744,073,709,551,616".
std::string FormatByteCount(ByteCount nBytes);
// The same digits without separators, as JSON and other programs take them.
std::string FormatByteCountDigits(ByteCount nBytes);

// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "base/bytechange.h"
#include "base/bytecount.h"

// A byte count as decimal digits with "," before every group of three from the right,
// whatever the locale: 0 -> "0", 1234567 -> "1,234,567",
// 18446744073709551616 -> "18,446,744,073,709,551,616".
std::string FormatByteCount(ByteCount nBytes);
// The same digits without separators, as JSON and other programs take them.
std::string FormatByteCountDigits(ByteCount nBytes);
// A byte count in binary units with one decimal, whatever the locale: below 1024 in bytes
// ("0 B", "1,023 B"), else in KiB, MiB, GiB or TiB rounded half up to a tenth ("1.0 KiB",
// "1.5 GiB"). A count that would round to 1024.0 of a unit takes the next one (1048575 ->
// "1.0 MiB"); TiB is the largest (2^64 - 1 -> "16,777,216.0 TiB"). The whole part is grouped
// as FormatByteCount groups it.
std::string FormatByteUnits(ByteCount nBytes);
// A change with its sign, U+2212 for a shrink and "+" for a growth, in UTF-8: "+1,234,567",
// "−12", "0"; with bUnits as FormatByteUnits gives it: "+1.5 KiB", "−12 B", "0 B".
std::string FormatByteChange(const CByteChange& change, bool bUnits = false);

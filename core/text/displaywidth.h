// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string_view>

// How many columns of a terminal text takes, so that a column of names can be padded to
// line up: East Asian Wide and Fullwidth characters take 2, combining marks and zero-width
// format characters 0, control characters 0 (escape them first: they print nothing), every
// other character 1, and each byte that is not valid UTF-8 1. The same on every machine and
// in every locale, unlike wcwidth(), which answers by the user's LC_CTYPE and C library.
// "abc" -> 3, "日本" -> 4, "ｶﾅ" -> 2, "e\u0301" -> 1, "\U0001F600" -> 2.
std::size_t DisplayWidth(std::string_view text);

// The columns of one code point: 0, 1 or 2, as DisplayWidth counts them.
int CodePointWidth(char32_t nCode);

// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

// A path as the trash's files write it (a URI path): every byte but the unreserved characters
// (letters, digits, "-", ".", "_", "~") and "/" as %XX with upper-case hex digits.
// "/a b/日" -> "/a%20b/%E6%97%A5"
std::string PercentEncode(std::string_view path);

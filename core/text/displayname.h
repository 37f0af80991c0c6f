// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

// The name a row shows for an entry's full path: the last component ("/data/a.txt" ->
// "a.txt"); trailing slashes are dropped first ("/data/sub/" -> "sub"); a path with no "/"
// is shown whole.
std::string DisplayName(std::string_view path);

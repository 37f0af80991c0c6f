// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

// Opens the folder at strPath, of any length: a path longer than PATH_MAX cannot be opened
// in one call, so it is walked a component at a time, the last component opened with
// nLastFlags (O_DIRECTORY and O_CLOEXEC added), the others to search only. Returns the
// descriptor, or -1 with errno set (ENOENT for an empty path).
int OpenLongPath(std::string_view path, int nLastFlags);

// openat, asked again when a signal interrupts it.
int OpenAtRetrying(int nParent, const char* pszName, int nFlags);

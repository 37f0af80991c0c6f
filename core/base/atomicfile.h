// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

// Writes bytes to strPath, named by its bytes whether or not they are UTF-8, where CFileTarget
// finds it: a file is replaced only once the new one is whole and on the disk, keeping its
// permissions, a symbolic link is written through to its target, a FIFO or a device is
// written into. Returns 0, or the errno value of what failed (nothing written is then left).
int WriteFileAtomically(const std::string& strPath, std::string_view bytes);

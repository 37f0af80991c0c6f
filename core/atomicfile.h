// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

// Writes bytes to strPath, named by its bytes whether or not they are UTF-8, through a
// temporary file beside it that takes the name only once it is whole and on the disk: a
// failed or killed write never leaves a half-written file in its place. A file that was
// there keeps its permissions; a new one gets those that the umask leaves of 0666. A symbolic
// link is written through to its target, and stays. Returns 0,
// or the errno value of what failed (the temporary file is then gone).
int WriteFileAtomically(const std::string& strPath, std::string_view bytes);

// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

// Bytes made safe to print on a terminal, as `ls -b` does: control characters (C0, DEL
// and C1) and bytes that are not valid UTF-8 become backslash escapes ("\n", "\033"),
// and a backslash is doubled, so no name can move the cursor or change the terminal.
std::string TerminalText(std::string_view bytes);

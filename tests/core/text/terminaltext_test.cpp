// SPDX-License-Identifier: MIT
#include "text/terminaltext.h"

#include <gtest/gtest.h>

#include <string>

TEST(TerminalTextTest, EscapesWhatCouldDriveATerminal) {
    const struct {
        std::string strBytes;
        const char* pszText;
    } cases[] = {
        {"plain name.txt", "plain name.txt"},
        {"caf\xc3\xa9 \xe6\x97\xa5", "caf\xc3\xa9 \xe6\x97\xa5"},  // printable UTF-8 stays
        {"\x1b[31mred\x1b]0;title\x07", "\\033[31mred\\033]0;title\\a"},
        {"tab\tline\nret\r", "tab\\tline\\nret\\r"},
        {std::string("nul\0x", 5), "nul\\000x"},
        {"del\x7f", "del\\177"},
        {"c1\xc2\x9b"
         "2J",
         "c1\\302\\2332J"},                // CSI as a UTF-8 C1 control
        {"\xc2\xa0nbsp", "\xc2\xa0nbsp"},  // U+00A0 is no control
        {"raw\x9b"
         "2J",
         "raw\\2332J"},  // an 8-bit CSI, not valid UTF-8
        {"back\\slash", "back\\\\slash"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TerminalText(c.strBytes), c.pszText);
    }
}

// SPDX-License-Identifier: MIT
#include "text/displayname.h"

#include <gtest/gtest.h>

// Checks DisplayName against a table of paths: trailing slashes don't count, "/" alone gives an
// empty name, and bytes that are not valid UTF-8 come back unchanged.
TEST(DisplayNameTest, TakesTheLastComponent) {
    const struct {
        const char* pszPath;
        const char* pszName;
    } cases[] = {
        {"/data/report.txt", "report.txt"},
        {"report.txt", "report.txt"},
        {"/data/sub/", "sub"},
        {"/data/sub//", "sub"},
        {"/top", "top"},
        {"sub/", "sub"},
        {"/", ""},
        {"/a/\xe9\x5c", "\xe9\x5c"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DisplayName(c.pszPath), c.pszName) << c.pszPath;
    }
}

// SPDX-License-Identifier: MIT
#include "formatbytecount.h"

#include <gtest/gtest.h>

#include "scopedlocale.h"

TEST(FormatByteCountTest, GroupsThreeDigitsWithCommasAtEveryCutOff) {
    // A locale with other separators must not leak in.
    const CScopedLocale locale("de_DE.UTF-8");
    ASSERT_TRUE(locale.InGermanNumbers());
    const struct {
        ByteCount nBytes;
        const char* pszText;
    } cases[] = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1,000"},
        {9999, "9,999"},
        {999999, "999,999"},
        {1000000, "1,000,000"},
        {1234567, "1,234,567"},
        {4294967296ull, "4,294,967,296"},
        {100000000000000000ull, "100,000,000,000,000,000"},
        {18446744073709551615ull, "18,446,744,073,709,551,615"},
        {ByteCount(1) << 64, "18,446,744,073,709,551,616"},
        {~ByteCount(0), "340,282,366,920,938,463,463,374,607,431,768,211,455"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatByteCount(c.nBytes), c.pszText);
        std::string strDigits = c.pszText;
        std::erase(strDigits, ',');
        EXPECT_EQ(FormatByteCountDigits(c.nBytes), strDigits);
    }
}

// SPDX-License-Identifier: MIT
#include "formatbytecount.h"

#include <gtest/gtest.h>

#include <clocale>

TEST(FormatByteCountTest, GroupsThreeDigitsWithCommasAtEveryCutOff) {
    // A locale with another separator must not leak in.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    const struct {
        std::uint64_t nBytes;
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
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatByteCount(c.nBytes), c.pszText);
    }
    std::setlocale(LC_ALL, "C");
}

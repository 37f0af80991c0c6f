// SPDX-License-Identifier: MIT
#include "text/formatbytecount.h"

#include <gtest/gtest.h>

#include "core/support/scopedlocale.h"

// Tables of byte counts and expected texts check exact digits, rounded units and signed changes,
// from 0 up to 2^128 - 1, the largest ByteCount. The first two tests run under a German locale,
// where a formatter that asked the locale would swap comma and point. Expected texts are written
// out in the tables; only the ungrouped digits are derived, by erasing the commas. The tests share
// no state, so a new case is just one more row.
TEST(FormatByteCountTest, GroupsThreeDigitsWithCommasAtEveryCutOff) {
    // A locale with other separators must not leak in.
    const CScopedLocale locale("de_DE.UTF-8");
    // Were the German locale not in force, the cases could pass without proving anything, so the
    // test ends here.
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

// The unit depends on the rounded value: 1048525 bytes are 1023.95 KiB, which would round to
// 1,024.0 KiB and so become 1.0 MiB. TiB is the last unit, so its number just grows: 2^64 bytes
// are 2^24 TiB. kTiB / 20 is cut to 54975581388, a little under the exact half step, so one less
// stays at 1,024.0 and one more reaches 1,024.1.
TEST(FormatByteCountTest, UnitsHaveOneDecimalAndMoveUpWhereTheyRoundTo1024) {
    const CScopedLocale locale("de_DE.UTF-8");
    ASSERT_TRUE(locale.InGermanNumbers());
    constexpr ByteCount kTiB = ByteCount(1) << 40;
    const struct {
        ByteCount nBytes;
        const char* pszText;
    } cases[] = {
        {0, "0 B"},
        {1, "1 B"},
        {512, "512 B"},
        {1023, "1,023 B"},
        {1024, "1.0 KiB"},
        {1075, "1.0 KiB"},  // 1.0498
        {1076, "1.1 KiB"},  // 1.0508
        {1280, "1.3 KiB"},  // 1.25: half rounds up
        {1536, "1.5 KiB"},
        {1048012, "1,023.4 KiB"},
        {1048524, "1,023.9 KiB"},  // 1023.949
        {1048525, "1.0 MiB"},      // 1023.950
        {1048575, "1.0 MiB"},
        {1048576, "1.0 MiB"},
        {1610612736, "1.5 GiB"},
        {1073741823, "1.0 GiB"},
        {kTiB - 1, "1.0 TiB"},
        {kTiB, "1.0 TiB"},
        {kTiB * 1023, "1,023.0 TiB"},
        {kTiB * 1024, "1,024.0 TiB"},  // no larger unit
        {kTiB * 1024 + kTiB / 20 - 1, "1,024.0 TiB"},
        {kTiB * 1024 + kTiB / 20 + 1, "1,024.1 TiB"},
        {18446744073709551615ull, "16,777,216.0 TiB"},
        {ByteCount(1) << 64, "16,777,216.0 TiB"},
        {~ByteCount(0), "309,485,009,821,345,068,724,781,056.0 TiB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatByteUnits(c.nBytes), c.pszText) << FormatByteCount(c.nBytes);
    }
}

// A change can be as large as 2^128 - 1 either way, more than a signed 128-bit number holds, so a
// plain signed difference would not do. No change has no sign, and a loss starts with U+2212, not
// the ASCII hyphen.
TEST(FormatByteCountTest, ChangesCarryTheirSign) {
    const struct {
        ByteCount nBefore, nAfter;
        const char* pszExact;
        const char* pszUnits;
    } cases[] = {
        {5, 5, "0", "0 B"},
        {0, 1234567, "+1,234,567", "+1.2 MiB"},
        {12, 0, "\u221212", "\u221212 B"},
        {2048, 512, "\u22121,536", "\u22121.5 KiB"},
        {0, ~ByteCount(0), "+340,282,366,920,938,463,463,374,607,431,768,211,455",
         "+309,485,009,821,345,068,724,781,056.0 TiB"},
        {~ByteCount(0), 0, "\u2212340,282,366,920,938,463,463,374,607,431,768,211,455",
         "\u2212309,485,009,821,345,068,724,781,056.0 TiB"},
    };
    for (const auto& c : cases) {
        const CByteChange change = CByteChange::Between(c.nBefore, c.nAfter);
        EXPECT_EQ(FormatByteChange(change), c.pszExact);
        EXPECT_EQ(FormatByteChange(change, true), c.pszUnits);
    }
}

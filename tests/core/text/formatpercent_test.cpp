// SPDX-License-Identifier: MIT
#include "text/formatpercent.h"

#include <gtest/gtest.h>

#include "core/support/scopedlocale.h"

// Permille values come out as percent, rounded to one decimal with a point even under a German
// locale: 0.6 becomes 0.06 and then 0.1, 999.99 becomes 99.999 and then 100.0.
TEST(FormatPercentTest, OneDecimalWithAPointWhateverTheLocale) {
    const CScopedLocale locale("de_DE.UTF-8");
    ASSERT_TRUE(locale.InGermanNumbers());
    const struct {
        double dPermille;
        const char* pszText;
    } cases[] = {
        {0.0, "0.0 %"}, {250.0, "25.0 %"},    {1000.0, "100.0 %"}, {0.4, "0.0 %"},
        {0.6, "0.1 %"}, {333.3333, "33.3 %"}, {999.99, "100.0 %"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatPercent(c.dPermille), c.pszText);
    }
}

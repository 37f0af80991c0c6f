// SPDX-License-Identifier: MIT
#include "text/usagebar.h"

#include <gtest/gtest.h>

#include <limits>

// A bar's width is column times share over the largest share, cut to a whole number: 401 * 1 / 3
// is 133.67 and gives 133. The 399 row needs the product taken first, since a share divided by
// itself is exactly 1 and would give 400. A largest share of 0 gives 0, even for a NaN share.
TEST(UsageBarWidthTest, ScalesToTheLargestShareAndCutsTowardZero) {
    const double dThird = 1000.0 / 3.0;
    const double dNaN = std::numeric_limits<double>::quiet_NaN();
    const struct {
        int cxColumn;
        double dShare;
        double dMax;
        int cxExpected;
    } cases[] = {
        {400, dThird, dThird, 399},  // 399.99999999999994
        {400, 500.0, 500.0, 400},   {400, 250.0, 500.0, 200}, {400, 0.0, 500.0, 0},
        {400, 0.0, 0.0, 0},         {400, dNaN, 0.0, 0},      {400, 1.0, 0.0, 0},
        {0, 500.0, 500.0, 0},       {401, 1.0, 3.0, 133},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UsageBarWidth(c.cxColumn, c.dShare, c.dMax), c.cxExpected)
            << c.cxColumn << " " << c.dShare << " " << c.dMax;
    }
}

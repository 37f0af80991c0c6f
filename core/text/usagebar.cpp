// SPDX-License-Identifier: MIT
#include "text/usagebar.h"

#include <cmath>
#include <limits>

int UsageBarWidth(int cxGraphColumn, double dPermille, double dMaxPermille) {
    const double dWidth = static_cast<double>(cxGraphColumn) * dPermille / dMaxPermille;
    if (!std::isfinite(dWidth) || std::fabs(dWidth) >= std::numeric_limits<int>::max()) {
        return 0;
    }
    return static_cast<int>(dWidth);
}

// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>

#include "overview/squarifiedlayout.h"

// The area two rectangles share; 0 when they only touch.
inline double Overlap(const CTreemapRect& a, const CTreemapRect& b) {
    const double dWidth =
        std::min(a.m_dLeft + a.m_dWidth, b.m_dLeft + b.m_dWidth) - std::max(a.m_dLeft, b.m_dLeft);
    const double dHeight =
        std::min(a.m_dTop + a.m_dHeight, b.m_dTop + b.m_dHeight) - std::max(a.m_dTop, b.m_dTop);
    return dWidth > 0 && dHeight > 0 ? dWidth * dHeight : 0;
}

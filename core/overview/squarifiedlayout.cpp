// SPDX-License-Identifier: MIT
#include "overview/squarifiedlayout.h"

#include <algorithm>
#include <numeric>

// Divides a rectangle into tiles whose areas are in proportion to the weights, keeping them close
// to squares. Lay fills the room that is left with one row after another along its shorter side,
// and asks WorstRatio when a row should end. It takes a row's first weight as the largest and its
// newest as the smallest, so the weights must come in descending order, with zeros last. A
// rectangle without thickness has the aspect ratio 0 instead of a division by zero.
double CTreemapRect::AspectRatio() const {
    const double dShort = std::min(m_dWidth, m_dHeight);
    return dShort > 0 ? std::max(m_dWidth, m_dHeight) / dShort : 0;
}

// A row is dSum / dSide thick, so a tile's ratio follows from its area alone, and only the largest
// and smallest can be the worst. Areas 6 and 6 along a side of 4 give max(96 / 144, 144 / 96) =
// 1.5, two tiles of 3 by 2.
double CSquarifiedLayout::WorstRatio(double dSum, double dLargest, double dSmallest, double dSide) {
    const double dSide2 = dSide * dSide;
    const double dSum2 = dSum * dSum;
    return std::max(dSide2 * dLargest / dSum2, dSum2 / (dSide2 * dSmallest));
}

std::vector<CTreemapRect> CSquarifiedLayout::Lay(std::span<const double> weights,
                                                 const CTreemapRect& bounds) {
    std::vector<CTreemapRect> tiles(weights.size(), CTreemapRect{bounds.m_dLeft, bounds.m_dTop});
    const double dTotal = std::accumulate(weights.begin(), weights.end(), 0.0);
    if (dTotal <= 0 || bounds.Area() <= 0) {
        return tiles;
    }
    // Areas rather than weights from here on, so that a row's sides come out in the
    // rectangle's units.
    const double dScale = bounds.Area() / dTotal;
    // Zero weights stay out of the rows, as WorstRatio divides by the smallest area.
    const std::size_t nCount =
        static_cast<std::size_t>(std::find(weights.begin(), weights.end(), 0.0) - weights.begin());
    CTreemapRect rest = bounds;
    std::size_t nStart = 0;
    while (nStart < nCount) {
        const bool bColumn = rest.m_dWidth >= rest.m_dHeight;  // along the shorter side
        const double dSide = bColumn ? rest.m_dHeight : rest.m_dWidth;
        const double dLargest = weights[nStart] * dScale;
        double dSum = dLargest;
        double dWorst = WorstRatio(dSum, dLargest, dLargest, dSide);
        std::size_t nEnd = nStart + 1;
        for (; nEnd < nCount; ++nEnd) {
            const double dArea = weights[nEnd] * dScale;
            const double dNext = WorstRatio(dSum + dArea, dLargest, dArea, dSide);
            // In a 6 by 4 rectangle with areas 6, 6, 4 and so on, the worst ratio goes from 2.67
            // to 1.5 and would then rise to 4, so the row ends after two tiles.
            if (dNext > dWorst) {
                break;
            }
            dWorst = dNext;
            dSum += dArea;
        }
        // The last row takes whatever is left, so that rounding leaves no gap.
        const double dRoom = bColumn ? rest.m_dWidth : rest.m_dHeight;
        const double dThickness = nEnd == nCount ? dRoom : std::min(dRoom, dSum / dSide);
        double dAlong = 0;
        for (std::size_t i = nStart; i < nEnd; ++i) {
            // The last tile takes the rest of the side, so rounding leaves no gap there either. A
            // row without thickness takes this branch too, which avoids dividing by zero.
            const double dLength = i + 1 == nEnd || dThickness <= 0
                                       ? dSide - dAlong
                                       : std::min(dSide - dAlong, weights[i] * dScale / dThickness);
            tiles[i] = bColumn
                           ? CTreemapRect{rest.m_dLeft, rest.m_dTop + dAlong, dThickness, dLength}
                           : CTreemapRect{rest.m_dLeft + dAlong, rest.m_dTop, dLength, dThickness};
            dAlong += dLength;
        }
        if (bColumn) {
            rest.m_dLeft += dThickness;
            rest.m_dWidth -= dThickness;
        } else {
            rest.m_dTop += dThickness;
            rest.m_dHeight -= dThickness;
        }
        nStart = nEnd;
    }
    for (std::size_t i = nCount; i < tiles.size(); ++i) {
        tiles[i] = {rest.m_dLeft, rest.m_dTop};
    }
    return tiles;
}

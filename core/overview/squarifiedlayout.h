// SPDX-License-Identifier: MIT
#pragma once

#include <span>
#include <vector>

// A rectangle in the treemap's own units (the pane's pixels, fractions included).
struct CTreemapRect {
    double m_dLeft = 0;
    double m_dTop = 0;
    double m_dWidth = 0;
    double m_dHeight = 0;

    double Area() const { return m_dWidth * m_dHeight; }
    // The longer side over the shorter, 1 for a square; 0 for an empty rectangle.
    double AspectRatio() const;
};

// The squarified treemap layout (Bruls, Huizing and van Wijk, 2000): the weights, largest
// first, fill a rectangle in rows laid along its shorter side, and a weight joins the row
// under way only while that does not make the row's worst aspect ratio worse.
class CSquarifiedLayout {
public:
    // One tile of bounds for each weight, in their order, each with an area in proportion
    // to its weight and together filling bounds. The weights must be sorted largest first
    // and none negative; a zero weight, or all of them when bounds is empty, gets an empty
    // tile at the corner where the rest ends.
    static std::vector<CTreemapRect> Lay(std::span<const double> weights,
                                         const CTreemapRect& bounds);

private:
    // The worst aspect ratio of a row of total area dSum whose largest and smallest areas
    // are dLargest and dSmallest, laid along a side of length dSide.
    static double WorstRatio(double dSum, double dLargest, double dSmallest, double dSide);
};

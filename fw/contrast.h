// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>

// Contrast between two colours as the Web Content Accessibility Guidelines measure it, and
// the colour nearest to a wanted one that stands out enough from a fill. Desktop themes
// choose the fills; this keeps our own colours (blue file names, bar edges, tool bar
// images) readable on whatever they choose.
class CContrast {
public:
    // Relative luminance: 0 for black, 1 for white.
    static double Luminance(const QColor& color);
    // (lighter + 0.05) / (darker + 0.05): 1 for equal colours, 21 for black on white.
    static double Ratio(const QColor& a, const QColor& b);
    // wanted when it stands at least dMinRatio from fill; else wanted moved toward black or
    // white, whichever stands further from fill, just far enough. Every fill stands at least
    // 4.58:1 from black or from white, so ratios up to that are always reached.
    static QColor Readable(const QColor& wanted, const QColor& fill, double dMinRatio);
};

// SPDX-License-Identifier: MIT
#include "fw/contrast.h"

#include <cmath>

namespace {

double Linear(int nChannel) {
    const double d = nChannel / 255.0;
    return d <= 0.04045 ? d / 12.92 : std::pow((d + 0.055) / 1.055, 2.4);
}

// The colour n/255 of the way from one colour to another.
QColor Mix(const QColor& from, const QColor& to, int n) {
    const auto channel = [n](int nFrom, int nTo) {
        return nFrom + static_cast<int>(std::lround((nTo - nFrom) * n / 255.0));
    };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()),
                  channel(from.blue(), to.blue()));
}

}  // namespace

double CContrast::Luminance(const QColor& color) {
    const QColor rgb = color.toRgb();
    return 0.2126 * Linear(rgb.red()) + 0.7152 * Linear(rgb.green()) + 0.0722 * Linear(rgb.blue());
}

double CContrast::Ratio(const QColor& a, const QColor& b) {
    const double dA = Luminance(a) + 0.05;
    const double dB = Luminance(b) + 0.05;
    return dA > dB ? dA / dB : dB / dA;
}

// Every channel moves one way on the path to black or white, so the luminance does too: the
// ratio falls until it passes the fill's luminance and then only rises. The colours that
// reach dMinRatio are therefore one stretch at the far end, found by halving.
QColor CContrast::Readable(const QColor& wanted, const QColor& fill, double dMinRatio) {
    const QColor rgb = wanted.toRgb();
    if (Ratio(rgb, fill) >= dMinRatio) {
        return rgb;
    }
    const QColor black(0, 0, 0);
    const QColor white(255, 255, 255);
    const QColor& extreme = Ratio(black, fill) >= Ratio(white, fill) ? black : white;
    if (Ratio(extreme, fill) < dMinRatio) {
        return extreme;
    }
    int nFar = 255;  // reaches the ratio
    int nNear = 0;   // does not
    while (nFar - nNear > 1) {
        const int nMiddle = (nNear + nFar) / 2;
        (Ratio(Mix(rgb, extreme, nMiddle), fill) >= dMinRatio ? nFar : nNear) = nMiddle;
    }
    return Mix(rgb, extreme, nFar);
}

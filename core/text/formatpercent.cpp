// SPDX-License-Identifier: MIT
#include "text/formatpercent.h"

#include <charconv>

std::string FormatPercent(double dPermille) {
    char szText[400];  // room for the widest fixed-notation double
    const auto result = std::to_chars(szText, szText + sizeof szText, dPermille / 10.0,
                                      std::chars_format::fixed, 1);
    return std::string(szText, result.ptr) + " %";
}

double SharePermille(ByteCount nPart, ByteCount nWhole) {
    return nWhole == 0 ? 0.0 : static_cast<double>(nPart) / static_cast<double>(nWhole) * 1000.0;
}

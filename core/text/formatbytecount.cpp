// SPDX-License-Identifier: MIT
#include "text/formatbytecount.h"

#include <algorithm>

// std::to_chars takes no 128-bit integers in standard mode, hence the digits by hand.
std::string FormatByteCountDigits(ByteCount nBytes) {
    std::string strDigits;
    do {
        strDigits.push_back(static_cast<char>('0' + static_cast<int>(nBytes % 10)));
        nBytes /= 10;
    } while (nBytes != 0);
    std::reverse(strDigits.begin(), strDigits.end());
    return strDigits;
}

std::string FormatByteCount(ByteCount nBytes) {
    const std::string strDigits = FormatByteCountDigits(nBytes);
    const std::size_t nDigits = strDigits.size();
    std::string strText;
    strText.reserve(nDigits + nDigits / 3);
    for (std::size_t i = 0; i < nDigits; ++i) {
        if (i != 0 && (nDigits - i) % 3 == 0) {
            strText.push_back(',');
        }
        strText.push_back(strDigits[i]);
    }
    return strText;
}

namespace {

const char* const s_pszUnits[] = {"B", "KiB", "MiB", "GiB", "TiB"};
constexpr int kLargestUnit = 4;

}  // namespace

// The tenths come from the remainder alone, which is below 2^40 and so cannot overflow when
// multiplied by ten; the whole part is exact for every 128-bit count.
std::string FormatByteUnits(ByteCount nBytes) {
    if (nBytes < 1024) {
        return FormatByteCount(nBytes) + " B";
    }
    for (int nUnit = 1;; ++nUnit) {
        const int nShift = 10 * nUnit;
        const ByteCount nRest = nBytes & ((ByteCount(1) << nShift) - 1);
        ByteCount nWhole = nBytes >> nShift;
        ByteCount nTenths = (nRest * 10 + (ByteCount(1) << (nShift - 1))) >> nShift;
        if (nTenths == 10) {
            ++nWhole;
            nTenths = 0;
        }
        if (nWhole < 1024 || nUnit == kLargestUnit) {
            return FormatByteCount(nWhole) + '.' +
                   static_cast<char>('0' + static_cast<int>(nTenths)) + ' ' + s_pszUnits[nUnit];
        }
    }
}

std::string FormatByteChange(const CByteChange& change, bool bUnits) {
    const std::string strSize =
        bUnits ? FormatByteUnits(change.m_nBytes) : FormatByteCount(change.m_nBytes);
    if (change.m_nBytes == 0) {
        return strSize;
    }
    return (change.m_bShrunk ? "\u2212" : "+") + strSize;
}

// SPDX-License-Identifier: MIT
#include "formatbytecount.h"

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

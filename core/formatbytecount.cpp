// SPDX-License-Identifier: MIT
#include "formatbytecount.h"

#include <charconv>

std::string FormatByteCount(std::uint64_t nBytes) {
    char szDigits[20];
    const auto result = std::to_chars(szDigits, szDigits + sizeof szDigits, nBytes);
    const std::size_t nDigits = static_cast<std::size_t>(result.ptr - szDigits);

    std::string strText;
    strText.reserve(nDigits + nDigits / 3);
    for (std::size_t i = 0; i < nDigits; ++i) {
        if (i != 0 && (nDigits - i) % 3 == 0) {
            strText.push_back(',');
        }
        strText.push_back(szDigits[i]);
    }
    return strText;
}

// SPDX-License-Identifier: MIT
#pragma once

#include <cctype>
#include <string>
#include <string_view>

// Bytes from hexadecimal pairs, spaces ignored: "0A FF" -> "\x0a\xff".
inline std::string HexBytes(std::string_view strHex) {
    std::string strBytes;
    int nHigh = -1;
    for (char ch : strHex) {
        if (std::isxdigit(static_cast<unsigned char>(ch)) == 0) {
            continue;
        }
        const int nDigit = std::stoi(std::string(1, ch), nullptr, 16);
        if (nHigh < 0) {
            nHigh = nDigit;
        } else {
            strBytes.push_back(static_cast<char>(nHigh * 16 + nDigit));
            nHigh = -1;
        }
    }
    return strBytes;
}

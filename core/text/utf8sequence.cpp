// SPDX-License-Identifier: MIT
#include "text/utf8sequence.h"

CUtf8Sequence Utf8SequenceAt(std::string_view text) {
    const auto b0 = static_cast<unsigned char>(text[0]);
    std::size_t nLength;
    char32_t nMin;
    if (b0 < 0x80) {
        return {1, b0};
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
        nLength = 2, nMin = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        nLength = 3, nMin = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        nLength = 4, nMin = 0x10000;
    } else {
        return {};
    }
    if (text.size() < nLength) {
        return {};
    }
    char32_t nCode = b0 & (0x7F >> nLength);
    for (std::size_t i = 1; i < nLength; ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if ((b & 0xC0) != 0x80) {
            return {};
        }
        nCode = (nCode << 6) | (b & 0x3F);
    }
    const bool bSurrogate = nCode >= 0xD800 && nCode <= 0xDFFF;
    if (nCode < nMin || nCode > 0x10FFFF || bSurrogate) {
        return {};
    }
    return {nLength, nCode};
}

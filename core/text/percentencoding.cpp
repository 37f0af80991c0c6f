// SPDX-License-Identifier: MIT
#include "text/percentencoding.h"

std::string PercentEncode(std::string_view path) {
    static const char s_szHex[] = "0123456789ABCDEF";
    std::string strEncoded;
    strEncoded.reserve(path.size());
    for (const char c : path) {
        const auto nByte = static_cast<unsigned char>(c);
        if ((nByte >= 'A' && nByte <= 'Z') || (nByte >= 'a' && nByte <= 'z') ||
            (nByte >= '0' && nByte <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
            c == '/') {
            strEncoded += c;
        } else {
            strEncoded += '%';
            strEncoded += s_szHex[nByte >> 4];
            strEncoded += s_szHex[nByte & 0xF];
        }
    }
    return strEncoded;
}

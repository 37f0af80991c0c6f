// SPDX-License-Identifier: MIT
#include "text/terminaltext.h"

#include "text/utf8sequence.h"

namespace {

void AppendOctalEscape(std::string& strOut, unsigned char c) {
    strOut += '\\';
    strOut += static_cast<char>('0' + (c >> 6));
    strOut += static_cast<char>('0' + ((c >> 3) & 7));
    strOut += static_cast<char>('0' + (c & 7));
}

// The escape of a C0 control or DEL: the short C form where there is one.
void AppendControlEscape(std::string& strOut, unsigned char c) {
    static constexpr char s_szShort[] = "abtnvfr";  // 0x07 to 0x0D
    if (c >= 0x07 && c <= 0x0D) {
        strOut += '\\';
        strOut += s_szShort[c - 0x07];
    } else {
        AppendOctalEscape(strOut, c);
    }
}

bool IsC1Control(std::string_view sequence) {
    return sequence.size() == 2 && static_cast<unsigned char>(sequence[0]) == 0xC2 &&
           static_cast<unsigned char>(sequence[1]) <= 0x9F;
}

}  // namespace

std::string TerminalText(std::string_view bytes) {
    std::string strOut;
    strOut.reserve(bytes.size());
    while (!bytes.empty()) {
        const auto c = static_cast<unsigned char>(bytes.front());
        const std::size_t nLength = Utf8SequenceAt(bytes).m_nLength;
        if (nLength == 0) {
            AppendOctalEscape(strOut, c);
        } else if (c == '\\') {
            strOut += "\\\\";
        } else if (c < 0x20 || c == 0x7F) {
            AppendControlEscape(strOut, c);
        } else if (IsC1Control(bytes.substr(0, nLength))) {
            AppendOctalEscape(strOut, c);
            AppendOctalEscape(strOut, static_cast<unsigned char>(bytes[1]));
        } else {
            strOut.append(bytes.substr(0, nLength));
        }
        bytes.remove_prefix(nLength == 0 ? 1 : nLength);
    }
    return strOut;
}

// SPDX-License-Identifier: MIT
#include "fw/elidemiddle.h"

#include <QFile>

#include "text/terminaltext.h"

namespace {

constexpr std::string_view kEllipsis = "…";
// A UTF-8 character has at most three continuation bytes: a longer run is not UTF-8.
constexpr std::size_t kMaxContinuationBytes = 3;

bool IsContinuation(char ch) {
    return (static_cast<unsigned char>(ch) & 0xC0) == 0x80;
}

// nPos, moved back to the start of the character that it falls in.
std::size_t BackToCharacter(std::string_view text, std::size_t nPos) {
    for (std::size_t nStep = 0;
         nStep < kMaxContinuationBytes && nPos > 0 && IsContinuation(text[nPos]); ++nStep) {
        --nPos;
    }
    return nPos;
}

// nPos, moved on to the start of the next character when it falls inside one.
std::size_t OnToCharacter(std::string_view text, std::size_t nPos) {
    for (std::size_t nStep = 0;
         nStep < kMaxContinuationBytes && nPos < text.size() && IsContinuation(text[nPos]);
         ++nStep) {
        ++nPos;
    }
    return nPos;
}

}  // namespace

// The end gets the odd byte: it holds the file name, which says the most.
std::string ElideMiddle(std::string_view text, std::size_t nMaxBytes) {
    if (text.size() <= nMaxBytes) {
        return std::string(text);
    }
    const std::size_t nRoom = nMaxBytes > kEllipsis.size() ? nMaxBytes - kEllipsis.size() : 0;
    const std::size_t nHeadEnd = BackToCharacter(text, nRoom / 2);
    const std::size_t nTailStart = OnToCharacter(text, text.size() - (nRoom - nRoom / 2));
    std::string strElided;
    strElided.reserve(nHeadEnd + kEllipsis.size() + (text.size() - nTailStart));
    strElided.append(text.substr(0, nHeadEnd));
    strElided.append(kEllipsis);
    strElided.append(text.substr(nTailStart));
    return strElided;
}

// Escapes take up to four bytes for one: the escaped text is elided again.
QString ShownPath(std::string_view path) {
    const std::string strEscaped = TerminalText(ElideMiddle(path, kMaxShownPathBytes));
    return QString::fromUtf8(ElideMiddle(strEscaped, kMaxShownPathBytes));
}

QString DecodedPath(std::string_view path) {
    return QFile::decodeName(QByteArray::fromStdString(ElideMiddle(path, kMaxShownPathBytes)));
}

// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

// A JSON text as rapidjson's reader takes it (its input stream concept), read from an
// istream in blocks and cut off past nMaxBytes, or where one string or number runs past
// nMaxToken bytes of text: rapidjson gathers each whole before its handler sees it, so that
// one long value in a small gzip file would take gigabytes. It also watches the \u escapes as
// they go by: rapidjson refuses a high surrogate alone but turns a low one alone into bytes
// of no character, so GetLoneLowSurrogate says where the first one was, for the handler to
// refuse.
class CBoundedJsonStream {
public:
    using Ch = char;
    CBoundedJsonStream(std::istream& in, std::uint64_t nMaxBytes, std::size_t nMaxToken)
        : m_in(in), m_nMax(nMaxBytes), m_nMaxToken(nMaxToken) {
        Fill();
    }
    Ch Peek() const { return m_nNext < m_nEnd ? m_buffer[m_nNext] : '\0'; }
    Ch Take() {
        const Ch c = Peek();
        if (m_nNext < m_nEnd) {
            if (!IsPlain(c)) {
                Watch(c);
            }
            if (++m_nNext == m_nEnd && !m_bLongToken) {
                Fill();
            }
        }
        return c;
    }
    std::uint64_t Tell() const { return m_nBefore + m_nNext; }
    bool IsPastLimit() const { return m_bPastLimit; }
    // Whether the text was cut off at a string or number longer than nMaxToken, and which.
    bool IsTokenTooLong() const { return m_bLongToken; }
    bool IsInString() const { return m_bInString; }
    // The offset of the backslash of the first lone low surrogate's escape, if one was read.
    std::optional<std::uint64_t> GetLoneLowSurrogate() const { return m_nLoneLowAt; }
    // Never written to.
    Ch* PutBegin() { return nullptr; }
    void Put(Ch) {}
    void Flush() {}
    std::size_t PutEnd(Ch*) { return 0; }

private:
    // Where in an escape the next character falls.
    enum EEscape : int { kNoEscape, kAfterBackslash, kFirstHexDigit, kPastHexDigits = 6 };
    static constexpr std::uint64_t kNowhere = UINT64_MAX;

    // A string or number still open when a block is used up is measured there, so that no more
    // than a block past the limit is ever gathered.
    void Fill() {
        m_nBefore += m_nEnd;
        m_nNext = m_nEnd = 0;
        if (m_nBefore - m_nTokenStart > m_nMaxToken) {
            m_bLongToken = true;
            return;
        }
        if (m_nBefore >= m_nMax) {
            m_bPastLimit = m_in.peek() != std::char_traits<char>::eof();
            return;
        }
        const auto nWanted = static_cast<std::streamsize>(
            std::min<std::uint64_t>(m_buffer.size(), m_nMax - m_nBefore));
        m_in.read(m_buffer.data(), nWanted);
        m_nEnd = static_cast<std::size_t>(m_in.gcount());
    }

    // Strings and numbers (any run of other characters than white space and punctuation
    // outside strings) are measured from where they start to where they end; one past the
    // limit ends the text there. Most characters change nothing, and cost only this test.
    bool IsPlain(Ch c) const {
        return m_bInString ? c != '"' && c != '\\' && m_nEscape == kNoEscape
                           : !s_separators[static_cast<unsigned char>(c)];
    }
    // A quote, a backslash, what follows one, or white space or punctuation outside strings.
    void Watch(Ch c) {
        const bool bEscaped = m_nEscape != kNoEscape;
        if (m_bInString || c == '\\') {
            WatchEscape(c);
        }
        if (m_bInString && (bEscaped || c != '"')) {
            return;
        }
        if (Tell() - m_nTokenStart > m_nMaxToken) {
            m_bLongToken = true;
            m_nEnd = m_nNext + 1;
            return;
        }
        // A quote ends a string or starts one; anything else here ends a number, if any.
        m_bInString = !m_bInString && c == '"';
        m_nTokenStart = Tell() + 1;
    }
    // White space and punctuation outside strings, and what starts a string or an escape.
    static constexpr std::array<bool, 256> s_separators = [] {
        std::array<bool, 256> separators{};
        for (const unsigned char c : std::string_view(" \t\n\r,:[]{}\"\\")) {
            separators[c] = true;
        }
        return separators;
    }();

    // A backslash is only ever read inside a string (anywhere else rapidjson stops at it), and
    // there it always starts an escape, so no more than this is needed to follow them. A low
    // surrogate's escape has its high one when it starts where that one ended.
    void WatchEscape(Ch c) {
        if (m_nEscape == kNoEscape) {
            m_nEscape = c == '\\' ? kAfterBackslash : kNoEscape;
            m_nEscapeAt = Tell();
            return;
        }
        if (m_nEscape == kAfterBackslash) {
            m_nEscape = c == 'u' ? kFirstHexDigit : kNoEscape;
            m_nUnit = 0;
            return;
        }
        m_nUnit = m_nUnit * 16 + HexValue(c);  // a wrong digit stops rapidjson anyway
        if (++m_nEscape < kPastHexDigits) {
            return;
        }
        m_nEscape = kNoEscape;
        const bool bLow = m_nUnit >= 0xDC00 && m_nUnit <= 0xDFFF;
        if (bLow && m_nEscapeAt != m_nHighEnd && !m_nLoneLowAt) {
            m_nLoneLowAt = m_nEscapeAt;
        }
        const bool bHigh = m_nUnit >= 0xD800 && m_nUnit <= 0xDBFF;
        m_nHighEnd = bHigh ? Tell() + 1 : kNowhere;
    }
    static unsigned HexValue(Ch c) {
        if (c >= '0' && c <= '9') {
            return static_cast<unsigned>(c - '0');
        }
        return static_cast<unsigned>((c | 0x20) - 'a' + 10) & 0xF;
    }

    std::istream& m_in;
    std::uint64_t m_nMax;
    std::size_t m_nMaxToken;
    std::array<char, 64 * 1024> m_buffer{};
    std::size_t m_nNext = 0;
    std::size_t m_nEnd = 0;
    std::uint64_t m_nBefore = 0;
    bool m_bPastLimit = false;
    bool m_bInString = false;
    std::uint64_t m_nTokenStart = 0;  // of the string's text, or the number, being read
    bool m_bLongToken = false;
    int m_nEscape = kNoEscape;
    unsigned m_nUnit = 0;                 // the code unit of the \u escape being read
    std::uint64_t m_nEscapeAt = 0;        // its backslash
    std::uint64_t m_nHighEnd = kNowhere;  // just past the last high surrogate's escape
    std::optional<std::uint64_t> m_nLoneLowAt;
};

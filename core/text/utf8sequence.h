// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string_view>

// One UTF-8 sequence at the start of a byte string.
struct CUtf8Sequence {
    std::size_t m_nLength = 0;  // bytes; 0 when the text does not start with a valid one
    char32_t m_nCode = 0;       // the code point when m_nLength > 0
};

// The valid UTF-8 sequence at the start of text. Overlong forms, surrogates, values above
// U+10FFFF, stray continuation bytes and sequences cut short are not valid. text must not
// be empty.
CUtf8Sequence Utf8SequenceAt(std::string_view text);

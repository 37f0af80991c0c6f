// SPDX-License-Identifier: MIT
#include "text/displaywidth.h"

#include <gtest/gtest.h>

#include "core/support/scopedlocale.h"

namespace {

const struct {
    const char* pszText;
    std::size_t nWidth;
} s_cases[] = {
    {"", 0},
    {"plain.txt", 9},
    {"caf\xc3\xa9", 4},                           // precomposed e acute
    {"cafe\xcc\x81", 4},                          // e and a combining acute
    {"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", 6},  // 日本語
    {"\xef\xbd\xb6\xef\xbe\x85", 2},              // halfwidth ｶﾅ
    {"\xef\xbc\xa1", 2},                          // fullwidth Ａ
    {"\xf0\x9f\x98\x80", 2},                      // U+1F600, an emoji
    {"\xe2\x9d\xa4\xef\xb8\x8f", 1},              // U+2764 and variation selector 16
    {"a\xe2\x80\x8b!", 2},                        // zero width space
    {"\xea\xb0\x80", 2},                          // Hangul syllable GA
    {"\xe1\x84\x80\xe1\x85\xa1", 2},              // the same as leading and vowel jamo
    {"\xe1\x85\x9f\xe1\x85\xa0", 2},              // U+115F is the last wide jamo, U+1160 joins
    {"\xe3\x80\x80\xe3\x80\xbf", 3},              // ideographic space, U+303F half fill space
    {"\xef\xbd\xa0\xef\xbd\xa1", 3},              // U+FF60 fullwidth, U+FF61 halfwidth
    {"\xf0\xa0\x80\x80\xf0\xbf\xbf\xbd", 4},      // the ends of planes 2 and 3
    {"\xc2\xad\xd8\x80", 2},                      // soft hyphen and Arabic number sign show
    {"\xf3\xa0\x80\x81", 0},                      // U+E0001, a language tag
    {"\xf4\x8f\xbf\xbf", 1},                      // U+10FFFF
    {"\x1b[2J", 3},                               // the control itself prints nothing
    {"\\033[2J", 7},                              // its escape prints as it reads
    {"bad\xe9", 4},                               // a stray byte, shown as one replacement
    {"\xc0\xaf\xed\xa0\x80\xe6\x97", 7},          // overlong, surrogate, cut short: per byte
};

TEST(DisplayWidthTest, CountsTerminalColumns) {
    for (const auto& c : s_cases) {
        EXPECT_EQ(DisplayWidth(c.pszText), c.nWidth) << c.pszText;
    }
}

TEST(DisplayWidthTest, AnswersAlikeInEveryLocale) {
    for (const char* pszLocale : {"C", "C.UTF-8"}) {
        const CScopedLocale locale(pszLocale);
        for (const auto& c : s_cases) {
            EXPECT_EQ(DisplayWidth(c.pszText), c.nWidth) << pszLocale << ": " << c.pszText;
        }
    }
}

TEST(DisplayWidthTest, TableEdges) {
    const struct {
        char32_t nCode;
        int nWidth;
    } cases[] = {
        {0x02FF, 1},  {0x0300, 0},  {0x036F, 0},  {0x0370, 1},  {0x10FF, 1},  {0x1100, 2},
        {0x1160, 0},  {0x11FF, 0},  {0x1200, 1},  {0x2E7F, 1},  {0x2E80, 2},  {0x302A, 0},
        {0x4DBF, 2},  {0x9FFF, 2},  {0xA4C6, 2},  {0xA4D0, 1},  {0xFE0F, 0},  {0xFFE6, 2},
        {0xFFE8, 1},  {0x1F64F, 2}, {0x1F650, 1}, {0x1FFFF, 1}, {0x20000, 2}, {0x3FFFD, 2},
        {0x40000, 1}, {0x7F, 0},    {0x9F, 0},    {0xA0, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CodePointWidth(c.nCode), c.nWidth) << std::hex << static_cast<unsigned>(c.nCode);
    }
}

}  // namespace

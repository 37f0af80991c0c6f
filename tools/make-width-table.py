#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the tables of core/text/displaywidth.cpp from the Unicode data that Python carries.

Zero columns: combining marks (Mn, Me), format characters (Cf) but the soft hyphen and the
signs that span the digits after them, which terminals show, and the Hangul vowels and
finals that join the syllable before them. Two
columns: East Asian Wide and Fullwidth, with the CJK blocks whose unassigned code points
are Wide by default. Ranges are joined across unassigned code points, which keeps the tables
short; a character assigned later may then be counted as its neighbours are.

Run it after a Unicode update and paste its output over the tables:
    python3 tools/make-width-table.py
"""
import unicodedata

CJK_DEFAULT_WIDE = [(0x3400, 0x4DBF), (0x4E00, 0x9FFF), (0xF900, 0xFAFF),
                    (0x20000, 0x2FFFD), (0x30000, 0x3FFFD)]


def category(code):
    return unicodedata.category(chr(code))


# Format characters with a glyph of their own: the soft hyphen and the prepended marks.
SHOWN_FORMAT = {0xAD, 0x600, 0x601, 0x602, 0x603, 0x604, 0x605, 0x6DD, 0x70F, 0x890, 0x891,
                0x8E2, 0x110BD, 0x110CD}


def is_zero(code):
    if code in SHOWN_FORMAT:
        return False
    return (category(code) in ("Mn", "Me", "Cf") or 0x1160 <= code <= 0x11FF
            or 0xD7B0 <= code <= 0xD7FF)


def is_wide(code):
    if any(first <= code <= last for first, last in CJK_DEFAULT_WIDE):
        return True
    return (category(code) != "Cn" and not is_zero(code)
            and unicodedata.east_asian_width(chr(code)) in ("W", "F"))


def ranges(test):
    found = []
    for code in range(0x110000):
        if not test(code):
            continue
        if found and all(category(c) == "Cn" for c in range(found[-1][1] + 1, code)):
            found[-1][1] = code
        else:
            found.append([code, code])
    return found


def print_table(name, table):
    print("constexpr CRange %s[] = {" % name)
    for i in range(0, len(table), 4):
        print("    " + " ".join("{0x%05X, 0x%05X}," % tuple(r) for r in table[i:i + 4]))
    print("};")


print("// Unicode %s, made by tools/make-width-table.py." % unicodedata.unidata_version)
print_table("s_zeroWidth", ranges(is_zero))
print_table("s_doubleWidth", ranges(is_wide))

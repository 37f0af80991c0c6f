// SPDX-License-Identifier: MIT
#include "files/archivereader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "core/support/hexbytes.h"
#include "files/archivewriter.h"

namespace {

using EFailure = CArchiveReader::EFailure;

// Feeds hand-written bytes to CArchiveReader and checks the values read, the position reached and
// the kind of failure kept. A reader moves through one buffer from front to back, so the calls
// must follow the order in which the fields lie. A read that fails returns false and leaves its
// output as it was, and the failure stays with the reader, which is why the case loops make a new
// reader for each input. The last test takes its bytes from CArchiveWriter instead, so the two
// classes are held to one format.
TEST(ArchiveReader, ReadsNumbersLittleEndian) {
    const std::string strData =
        HexBytes("04 03 02 01  FF FF FF FF  08 07 06 05 04 03 02 01  00 00 00 00 00 40 8F 40");
    CArchiveReader reader(strData);
    std::int32_t nFirst = 0;
    std::int32_t nSecond = 0;
    std::uint64_t nWide = 0;
    double dShare = 0.0;
    ASSERT_TRUE(reader.ReadInt32(nFirst));
    ASSERT_TRUE(reader.ReadInt32(nSecond));
    ASSERT_TRUE(reader.ReadUInt64(nWide));
    ASSERT_TRUE(reader.ReadDouble(dShare));
    EXPECT_EQ(nFirst, 0x01020304);
    EXPECT_EQ(nSecond, -1);
    EXPECT_EQ(nWide, 0x0102030405060708u);
    EXPECT_EQ(dShare, 1000.0);
    EXPECT_EQ(reader.GetPosition(), 24u);
    EXPECT_EQ(reader.GetFailure(), EFailure::kNone);
}

// Sizes 0 to 7 all fall short of the eight-byte types, while the four-byte read starts to succeed
// at size 4. The value 42 can't come from bytes of 01, so a partly filled output would show.
TEST(ArchiveReader, NumberCutShortFailsAndLeavesItsOutputAlone) {
    for (std::size_t nSize = 0; nSize < 8; ++nSize) {
        const std::string strData(nSize, '\x01');
        std::int32_t n32 = 42;
        std::uint64_t n64 = 42;
        double d = 42.0;
        // One reader for each type: a failed or finished read on a shared one would change what
        // the next type sees.
        CArchiveReader reader32(strData);
        CArchiveReader reader64(strData);
        CArchiveReader readerDouble(strData);
        EXPECT_EQ(reader32.ReadInt32(n32), nSize >= 4) << nSize;
        EXPECT_FALSE(reader64.ReadUInt64(n64)) << nSize;
        EXPECT_FALSE(readerDouble.ReadDouble(d)) << nSize;
        EXPECT_EQ(reader64.GetFailure(), EFailure::kEndOfData);
        EXPECT_EQ(readerDouble.GetFailure(), EFailure::kEndOfData);
        EXPECT_EQ(n64, 42u);
        EXPECT_EQ(d, 42.0);
        if (nSize < 4) {
            EXPECT_EQ(n32, 42);
            EXPECT_EQ(reader32.GetFailure(), EFailure::kEndOfData);
        }
    }
}

struct CStringCase {
    const char* m_pszName;
    // The whole input, prefix included, as hex that HexBytes turns into raw bytes.
    const char* m_pszHex;
    std::string m_strExpected;  // when it reads
    // kNone marks a case that must read; with any other value m_strExpected is not looked at.
    EFailure m_eFailure;
};

// Every prefix form, the wide form with its conversion, and every way a string can fail.
TEST(ArchiveReader, DecodesStringPrefixes) {
    // Put into the output before each read. A failed read must leave it there, and the empty
    // string case must replace it.
    const std::string strBad = "unchanged";
    // A length byte of FF passes on to a 16-bit length, FF FF there to a 32-bit one, and four more
    // FF to a 64-bit one. FF FE FF announces wide text, whose own length then starts again at the
    // 8-bit form. The largest length accepted is 0x7FFFFFFF: that case fails only because too few
    // bytes follow, whereas 0x80000000 is refused as kTooLarge with nothing behind it.
    const CStringCase cases[] = {
        {"empty", "00", "", EFailure::kNone},
        {"8-bit", "03 61 62 63", "abc", EFailure::kNone},
        {"8-bit 254 claims more than remains", "FE 61", "", EFailure::kEndOfData},
        {"16-bit, longer than needed", "FF 03 00 61 62 63", "abc", EFailure::kNone},
        {"32-bit", "FF FF FF 03 00 00 00 61 62 63", "abc", EFailure::kNone},
        {"64-bit", "FF FF FF FF FF FF FF 03 00 00 00 00 00 00 00 61 62 63", "abc", EFailure::kNone},
        {"16-bit 0xFFFD claims more than remains", "FF FD FF 61", "", EFailure::kEndOfData},
        {"64-bit at the limit claims more than remains",
         "FF FF FF FF FF FF FF FF FF FF 7F 00 00 00 00 61", "", EFailure::kEndOfData},
        {"64-bit one above the limit", "FF FF FF FF FF FF FF 00 00 00 80 00 00 00 00", "",
         EFailure::kTooLarge},
        {"64-bit largest", "FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF", "", EFailure::kTooLarge},
        {"narrow ends at its first zero byte", "04 61 00 62 63", "a", EFailure::kNone},
        {"narrow bytes unconverted", "03 E9 FF 80", "\xE9\xFF\x80", EFailure::kNone},
        {"wide, 8-bit length", "FF FE FF 02 41 00 42 00", "AB", EFailure::kNone},
        {"wide, 16-bit length", "FF FE FF FF 02 00 41 00 42 00", "AB", EFailure::kNone},
        {"wide, 32-bit length", "FF FE FF FF FF FF 01 00 00 00 41 00", "A", EFailure::kNone},
        {"wide, 64-bit length", "FF FE FF FF FF FF FF FF FF FF 01 00 00 00 00 00 00 00 41 00", "A",
         EFailure::kNone},
        {"wide, 64-bit above the limit", "FF FE FF FF FF FF FF FF FF FF 00 00 00 80 00 00 00 00",
         "", EFailure::kTooLarge},
        {"wide to UTF-8: 2, 3 and 4 bytes", "FF FE FF 04 E9 00 42 30 3D D8 00 DE",
         "\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80", EFailure::kNone},
        {"wide, unpaired surrogates", "FF FE FF 04 00 D8 41 00 00 DC 00 D8",
         "\xEF\xBF\xBD"
         "A\xEF\xBF\xBD\xEF\xBF\xBD",
         EFailure::kNone},
        {"wide, two high surrogates then a pair", "FF FE FF 03 00 D8 3D D8 00 DE",
         "\xEF\xBF\xBD\xF0\x9F\x98\x80", EFailure::kNone},
        {"wide ends at its first zero unit", "FF FE FF 03 41 00 00 00 42 00", "A", EFailure::kNone},
        {"wide counts units, not bytes", "FF FE FF 02 41 00 42", "", EFailure::kEndOfData},
        {"no prefix", "", "", EFailure::kEndOfData},
        {"16-bit length cut short", "FF FF", "", EFailure::kEndOfData},
        {"32-bit length cut short", "FF FF FF 01 00 00", "", EFailure::kEndOfData},
        {"64-bit length cut short", "FF FF FF FF FF FF FF 01", "", EFailure::kEndOfData},
        {"wide prefix cut short", "FF FE FF", "", EFailure::kEndOfData},
        {"claims more than remains", "05 61 62", "", EFailure::kEndOfData},
    };
    for (const CStringCase& stringCase : cases) {
        const std::string strData = HexBytes(stringCase.m_pszHex);
        CArchiveReader reader(strData);
        std::string strRead = strBad;
        const bool bRead = reader.ReadString(strRead);
        EXPECT_EQ(reader.GetFailure(), stringCase.m_eFailure) << stringCase.m_pszName;
        EXPECT_EQ(bRead, stringCase.m_eFailure == EFailure::kNone) << stringCase.m_pszName;
        if (bRead) {
            EXPECT_EQ(strRead, stringCase.m_strExpected) << stringCase.m_pszName;
            // The position counts all the bytes claimed, even where the text is cut at a zero: "04
            // 61 00 62 63" gives "a" but ends at 5, so a following field would still be found at
            // its place.
            EXPECT_EQ(reader.GetPosition(), strData.size()) << stringCase.m_pszName;
        } else {
            EXPECT_EQ(strRead, strBad) << stringCase.m_pszName;
        }
    }
}

TEST(ArchiveReader, FirstFailureSticks) {
    // A 64-bit length of 0x80000000, 15 bytes in all, and then a complete int32 of 1.
    const std::string strData =
        HexBytes("FF FF FF FF FF FF FF 00 00 00 80 00 00 00 00 01 00 00 00");
    CArchiveReader reader(strData);
    std::string str;
    std::int32_t n = 0;
    EXPECT_FALSE(reader.ReadString(str));
    EXPECT_FALSE(reader.ReadInt32(n));  // four good bytes follow, but the read is over
    EXPECT_FALSE(reader.ReadInt32(n));
    EXPECT_EQ(n, 0);
    // Still the reason of the first read; the later calls have not replaced it with kEndOfData.
    EXPECT_EQ(reader.GetFailure(), EFailure::kTooLarge);
}

TEST(ArchiveReader, ReadsWhatTheWriterWrote) {
    // The literal is split because a hex escape takes in every hex digit that follows: "\x80caf"
    // would be read as one escape that is too large for a char.
    const std::string strNotUtf8 =
        "/srv/\xFF\xFE\x80"
        "caf\xE9";
    // Both sides of each change of prefix: 254 is the last 8-bit length, 255 the first 16-bit one,
    // 65533 the last 16-bit one and 65534 the first 32-bit one.
    const std::size_t lengths[] = {0, 1, 254, 255, 256, 65533, 65534, 65535, 70000};
    const double values[] = {0.0,
                             -0.0,
                             1000.0,
                             1.0 / 3.0,
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
    CArchiveWriter writer;
    writer.WriteString(strNotUtf8);
    for (std::size_t nLength : lengths) {
        // The letter changes with the length, 'u' for 254 and 'v' for 255, so strings of
        // neighbouring lengths differ in content too. None holds a zero byte, at which the reader
        // would end the text.
        writer.WriteString(std::string(nLength, static_cast<char>('a' + nLength % 26)));
        // The subtraction wraps as unsigned and the cast brings it back as a negative number:
        // 70000 is written as -70000. The numbers after each string also show whether the reader
        // stopped exactly at its end.
        writer.WriteInt32(static_cast<std::int32_t>(0 - nLength));
        writer.WriteUInt64(UINT64_MAX - nLength);
    }
    for (double d : values) {
        writer.WriteDouble(d);
    }

    CArchiveReader reader(writer.GetBytes());
    std::string str;
    ASSERT_TRUE(reader.ReadString(str));
    EXPECT_EQ(str, strNotUtf8);
    for (std::size_t nLength : lengths) {
        std::int32_t n32 = 0;
        std::uint64_t n64 = 0;
        // The stream holds no field types, so the reads must repeat the order of the writes:
        // string, int32, uint64. The && stops at the first one that fails.
        ASSERT_TRUE(reader.ReadString(str) && reader.ReadInt32(n32) && reader.ReadUInt64(n64));
        EXPECT_EQ(str, std::string(nLength, static_cast<char>('a' + nLength % 26)));
        EXPECT_EQ(n32, static_cast<std::int32_t>(0 - nLength));
        EXPECT_EQ(n64, UINT64_MAX - nLength);
    }
    for (double dWritten : values) {
        double dRead = 0.0;
        ASSERT_TRUE(reader.ReadDouble(dRead));
        // Compared as bits, since a NaN is not equal to itself and -0.0 == 0.0 would hide a lost
        // sign.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(dRead), std::bit_cast<std::uint64_t>(dWritten));
    }
    // Nothing may be left over once each written field has been read.
    EXPECT_EQ(reader.GetPosition(), writer.GetBytes().size());
}

}  // namespace

// SPDX-License-Identifier: MIT
#include "files/archivewriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "core/support/hexbytes.h"

namespace {

// Checks the exact bytes that CArchiveWriter produces, against hex written out by hand. Each write
// call appends to the writer's buffer, which GetBytes shows and TakeBytes empties, so a new writer
// is made for each case. Numbers come out in little-endian order and strings as a length prefix
// followed by their bytes. Fixing the bytes here matters because a round trip through the reader
// would not notice a mistake that both sides share.
struct CFieldCase {
    const char* m_pszName;
    std::function<void(CArchiveWriter&)> m_write;
    const char* m_pszHex;
};

TEST(ArchiveWriter, WritesNumbersLittleEndian) {
    const CFieldCase cases[] = {
        {"int32 1", [](CArchiveWriter& w) { w.WriteInt32(1); }, "01 00 00 00"},
        {"int32 -1", [](CArchiveWriter& w) { w.WriteInt32(-1); }, "FF FF FF FF"},
        {"int32 min", [](CArchiveWriter& w) { w.WriteInt32(INT32_MIN); }, "00 00 00 80"},
        {"int32 bytes in order", [](CArchiveWriter& w) { w.WriteInt32(0x01020304); },
         "04 03 02 01"},
        {"uint64 10", [](CArchiveWriter& w) { w.WriteUInt64(10); }, "0A 00 00 00 00 00 00 00"},
        {"uint64 bytes in order", [](CArchiveWriter& w) { w.WriteUInt64(0x0102030405060708); },
         "08 07 06 05 04 03 02 01"},
        {"uint64 max", [](CArchiveWriter& w) { w.WriteUInt64(UINT64_MAX); },
         "FF FF FF FF FF FF FF FF"},
        {"double 1000", [](CArchiveWriter& w) { w.WriteDouble(1000.0); },
         "00 00 00 00 00 40 8F 40"},
        {"double -0", [](CArchiveWriter& w) { w.WriteDouble(-0.0); }, "00 00 00 00 00 00 00 80"},
        {"double infinity",
         [](CArchiveWriter& w) { w.WriteDouble(std::numeric_limits<double>::infinity()); },
         "00 00 00 00 00 00 F0 7F"},
        {"fields packed without gaps",
         [](CArchiveWriter& w) {
             // The string takes three bytes, so the uint64 starts at offset 7; padding to an
             // aligned offset would make the result longer than these 15 bytes.
             w.WriteInt32(2);
             w.WriteString("ab");
             w.WriteUInt64(3);
         },
         "02 00 00 00 02 61 62 03 00 00 00 00 00 00 00"},
    };
    for (const CFieldCase& fieldCase : cases) {
        CArchiveWriter writer;
        fieldCase.m_write(writer);
        EXPECT_EQ(writer.GetBytes(), HexBytes(fieldCase.m_pszHex)) << fieldCase.m_pszName;
    }
}

TEST(ArchiveWriter, WritesTheShortestPrefixBeforeTheBytes) {
    // A form gives up its top values to the markers. 255 can't be the single byte FF, which
    // announces a 16-bit length, and so becomes FF FF 00. 65534 would be FF FE FF in the 16-bit
    // form, which the reader takes as the start of wide text, so it moves to 32 bits. 70000 is
    // 0x11170, hence 70 11 01 00 after the markers.
    const struct {
        std::size_t m_nLength;
        const char* m_pszPrefixHex;
    } cases[] = {
        {0, "00"},
        {1, "01"},
        {254, "FE"},
        {255, "FF FF 00"},
        {256, "FF 00 01"},
        {65533, "FF FD FF"},
        {65534, "FF FF FF FE FF 00 00"},
        {65535, "FF FF FF FF FF 00 00"},
        {70000, "FF FF FF 70 11 01 00"},
    };
    for (const auto& prefixCase : cases) {
        std::string strText(prefixCase.m_nLength, 'x');
        // Calling back() on an empty string is undefined, and length 0 is one of the cases.
        if (!strText.empty()) {
            strText.back() = 'y';  // shows that the bytes follow the prefix in order
        }
        CArchiveWriter writer;
        writer.WriteString(strText);
        EXPECT_EQ(writer.GetBytes(), HexBytes(prefixCase.m_pszPrefixHex) + strText)
            << prefixCase.m_nLength;
    }
}

// Lengths that no test can hold in memory.
TEST(ArchiveWriter, EncodesLengthsBeyondThirtyTwoBits) {
    // 0xFFFFFFFE is the last length in the 32-bit form; 0xFFFFFFFF is itself the marker for 64
    // bits, so the prefix grows from 7 bytes to 15.
    const struct {
        std::uint64_t m_nLength;
        const char* m_pszPrefixHex;
    } cases[] = {
        {4294967294, "FF FF FF FE FF FF FF"},
        {4294967295, "FF FF FF FF FF FF FF FF FF FF FF 00 00 00 00"},
        {UINT64_MAX, "FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF"},
    };
    for (const auto& prefixCase : cases) {
        CArchiveWriter writer;
        // Writes the prefix alone, so no string of that length has to exist.
        writer.WriteLengthPrefix(prefixCase.m_nLength);
        EXPECT_EQ(writer.GetBytes(), HexBytes(prefixCase.m_pszPrefixHex)) << prefixCase.m_nLength;
    }
}

TEST(ArchiveWriter, WritesStringBytesUnconverted) {
    const std::string strPath = "/home/\xE9t\xE9\xFF\x80/\xE3\x81\x82";
    CArchiveWriter writer;
    writer.WriteString(strPath);
    // The prefix counts bytes, not characters: 15 here, so 0F. One byte is enough only while the
    // path stays at 254 bytes or fewer.
    EXPECT_EQ(writer.GetBytes(), std::string(1, static_cast<char>(strPath.size())) + strPath);
}

TEST(ArchiveWriter, TakeBytesHandsOverAndStartsAfresh) {
    CArchiveWriter writer;
    writer.WriteInt32(7);
    EXPECT_EQ(writer.TakeBytes(), HexBytes("07 00 00 00"));
    writer.WriteInt32(8);
    // Just the second number: had the taken bytes stayed in the writer, 07 00 00 00 would come
    // first.
    EXPECT_EQ(writer.GetBytes(), HexBytes("08 00 00 00"));
}

}  // namespace

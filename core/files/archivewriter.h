// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Appends the fields of a result file to a byte buffer: little-endian numbers and strings
// with the shortest length prefix, packed without gaps (see resultfile.md).
class CArchiveWriter {
public:
    void WriteInt32(std::int32_t n);
    void WriteUInt64(std::uint64_t n);
    // The 8 bytes of the IEEE 754 double, NaN payloads included.
    void WriteDouble(double d);
    // str's bytes as they are, never converted, after the shortest length prefix.
    void WriteString(std::string_view str);
    // The shortest prefix for a string of nLength bytes, without the bytes. WriteString
    // uses it; on its own it encodes lengths too large to hold in memory.
    void WriteLengthPrefix(std::uint64_t nLength);

    // Everything written so far.
    const std::string& GetBytes() const { return m_strBytes; }
    // Hands over everything written so far and starts an empty buffer.
    std::string TakeBytes();

private:
    template <typename T>
    void WriteLittleEndian(T n);

    std::string m_strBytes;
};

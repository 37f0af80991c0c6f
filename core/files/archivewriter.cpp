// SPDX-License-Identifier: MIT
#include "files/archivewriter.h"

#include <bit>
#include <utility>

#include "files/archiveformat.h"

// Byte by byte, so that the file is the same on a big-endian machine.
template <typename T>
void CArchiveWriter::WriteLittleEndian(T n) {
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        m_strBytes.push_back(static_cast<char>(static_cast<std::uint8_t>(n >> (8 * i))));
    }
}

void CArchiveWriter::WriteInt32(std::int32_t n) {
    WriteLittleEndian(static_cast<std::uint32_t>(n));
}

void CArchiveWriter::WriteUInt64(std::uint64_t n) {
    WriteLittleEndian(n);
}

void CArchiveWriter::WriteDouble(double d) {
    WriteLittleEndian(std::bit_cast<std::uint64_t>(d));
}

void CArchiveWriter::WriteString(std::string_view str) {
    WriteLengthPrefix(str.size());
    m_strBytes.append(str);
}

// Each wider form starts with the all-ones value of the narrower one; 0xFFFE as a 16-bit
// length would read as the wide marker, so 65534 already takes the 32-bit form.
void CArchiveWriter::WriteLengthPrefix(std::uint64_t nLength) {
    using namespace ArchiveFormat;
    if (nLength < kLength16) {
        WriteLittleEndian(static_cast<std::uint8_t>(nLength));
        return;
    }
    WriteLittleEndian(kLength16);
    if (nLength < kWideMarker) {
        WriteLittleEndian(static_cast<std::uint16_t>(nLength));
        return;
    }
    WriteLittleEndian(kLength32);
    if (nLength < kLength64) {
        WriteLittleEndian(static_cast<std::uint32_t>(nLength));
        return;
    }
    WriteLittleEndian(kLength64);
    WriteLittleEndian(nLength);
}

std::string CArchiveWriter::TakeBytes() {
    return std::exchange(m_strBytes, std::string());
}

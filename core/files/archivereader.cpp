// SPDX-License-Identifier: MIT
#include "files/archivereader.h"

#include <bit>
#include <new>

#include "files/archiveformat.h"

namespace {

// Reads numbers and length-prefixed strings one after another from a block of bytes held in
// memory. Each read goes through TakeBytes, which checks what is left and moves the position on;
// the integers are put together from those bytes, and a string is a length prefix followed by its
// bytes. The first failure is kept, and from then on each read returns false, so a caller may do
// several reads and check once. Strings come out as they are stored or, when marked wide,
// converted from UTF-16LE to UTF-8.
char32_t UnitAt(std::string_view units, std::size_t nIndex) {
    return static_cast<char32_t>(static_cast<std::uint8_t>(units[nIndex])) |
           (static_cast<char32_t>(static_cast<std::uint8_t>(units[nIndex + 1])) << 8);
}

bool IsHighSurrogate(char32_t ch) {
    return ch >= 0xD800 && ch <= 0xDBFF;
}

bool IsLowSurrogate(char32_t ch) {
    return ch >= 0xDC00 && ch <= 0xDFFF;
}

}  // namespace

// Keeps the first failure, as later ones only follow from it. Returns false so that callers can
// fail and return in one statement.
bool CArchiveReader::Fail(EFailure eFailure) {
    if (m_eFailure == EFailure::kNone) {
        m_eFailure = eFailure;
    }
    return false;
}

bool CArchiveReader::TakeBytes(std::uint64_t nBytes, std::string_view& bytes) {
    if (m_eFailure != EFailure::kNone) {
        return false;
    }
    // Compared with what is left, not added to the position: a huge nBytes could make that sum
    // wrap around and pass. The position never goes beyond the size, so the subtraction cannot
    // wrap.
    if (nBytes > m_data.size() - m_nPosition) {
        return Fail(EFailure::kEndOfData);
    }
    bytes = m_data.substr(m_nPosition, static_cast<std::size_t>(nBytes));
    m_nPosition += bytes.size();
    return true;
}

// Puts the value together lowest byte first, whatever the byte order of the machine: 0x34 0x12
// gives 0x1234. On failure n keeps its old value.
template <typename T>
bool CArchiveReader::ReadLittleEndian(T& n) {
    std::string_view bytes;
    if (!TakeBytes(sizeof(T), bytes)) {
        return false;
    }
    T nValue = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        nValue |= static_cast<T>(static_cast<std::uint8_t>(bytes[i])) << (8 * i);
    }
    n = nValue;
    return true;
}

bool CArchiveReader::ReadInt32(std::int32_t& n) {
    std::uint32_t nBits = 0;
    if (!ReadLittleEndian(nBits)) {
        return false;
    }
    n = static_cast<std::int32_t>(nBits);
    return true;
}

bool CArchiveReader::ReadUInt64(std::uint64_t& n) {
    return ReadLittleEndian(n);
}

bool CArchiveReader::ReadDouble(double& d) {
    std::uint64_t nBits = 0;
    if (!ReadLittleEndian(nBits)) {
        return false;
    }
    d = std::bit_cast<double>(nBits);
    return true;
}

// The wide marker takes the place of the first 16-bit length and is followed by a
// complete prefix of its own, starting again with one byte.
bool CArchiveReader::ReadLength(std::uint64_t& nLength, bool& bWide) {
    bWide = false;
    std::uint8_t nLength8 = 0;
    if (!ReadLittleEndian(nLength8)) {
        return false;
    }
    if (nLength8 < ArchiveFormat::kLength16) {
        nLength = nLength8;
        return true;
    }
    std::uint16_t nLength16 = 0;
    if (!ReadLittleEndian(nLength16)) {
        return false;
    }
    // The bytes FF FE FF 03 announce a wide string of three units, that is six bytes. The marker
    // is looked for only once: after it, a 16-bit 0xFFFE is a plain length of 65534.
    if (nLength16 == ArchiveFormat::kWideMarker) {
        bWide = true;
        if (!ReadLittleEndian(nLength8)) {
            return false;
        }
        if (nLength8 < ArchiveFormat::kLength16) {
            nLength = nLength8;
            return true;
        }
        if (!ReadLittleEndian(nLength16)) {
            return false;
        }
    }
    return ReadLongLength(nLength16, nLength);
}

// Goes on from a 16-bit length already read, whether it came before or after a wide marker. Each
// width's highest value passes on to the next width.
bool CArchiveReader::ReadLongLength(std::uint16_t nLength16, std::uint64_t& nLength) {
    if (nLength16 < ArchiveFormat::kLength32) {
        nLength = nLength16;
        return true;
    }
    std::uint32_t nLength32 = 0;
    if (!ReadLittleEndian(nLength32)) {
        return false;
    }
    if (nLength32 < ArchiveFormat::kLength64) {
        nLength = nLength32;
        return true;
    }
    std::uint64_t nLength64 = 0;
    if (!ReadLittleEndian(nLength64)) {
        return false;
    }
    if (nLength64 > ArchiveFormat::kMaxLength) {
        return Fail(EFailure::kTooLarge);
    }
    nLength = nLength64;
    return true;
}

// The bytes are checked to be there before anything is allocated, so a made-up length
// can never cost more memory than the data itself.
bool CArchiveReader::ReadString(std::string& str) {
    std::uint64_t nLength = 0;
    bool bWide = false;
    std::string_view bytes;
    // kMaxLength keeps the doubled length of a wide string far from overflowing.
    if (!ReadLength(nLength, bWide) || !TakeBytes(bWide ? nLength * 2 : nLength, bytes)) {
        return false;
    }
    try {
        // Either kind of string ends at its first NUL, but the position is already past the full
        // stored length, so the next read starts at the right place.
        str = bWide ? WideToUtf8(bytes) : std::string(bytes.substr(0, bytes.find('\0')));
    } catch (const std::bad_alloc&) {
        return Fail(EFailure::kTooLarge);
    }
    return true;
}

std::string CArchiveReader::WideToUtf8(std::string_view units) {
    std::string str;
    for (std::size_t i = 0; i + 1 < units.size(); i += 2) {
        char32_t ch = UnitAt(units, i);
        if (ch == 0) {
            break;
        }
        // A pair needs all four bytes there. 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 =
        // 0x1F600, and the extra step skips the second unit.
        if (IsHighSurrogate(ch) && i + 3 < units.size() && IsLowSurrogate(UnitAt(units, i + 2))) {
            ch = 0x10000 + ((ch - 0xD800) << 10) + (UnitAt(units, i + 2) - 0xDC00);
            i += 2;
        } else if (IsHighSurrogate(ch) || IsLowSurrogate(ch)) {
            // Half a pair has no valid UTF-8 form, so the replacement character stands in for it.
            ch = 0xFFFD;
        }
        AppendUtf8(str, ch);
    }
    return str;
}

// The lead byte tells how many bytes follow, each with six bits: 0x20AC becomes E2 82 AC.
// Surrogates must be gone by now, as WideToUtf8 sees to, since they would be encoded like any
// other value.
void CArchiveReader::AppendUtf8(std::string& str, char32_t ch) {
    if (ch < 0x80) {
        str.push_back(static_cast<char>(ch));
    } else if (ch < 0x800) {
        str.push_back(static_cast<char>(0xC0 | (ch >> 6)));
        str.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    } else if (ch < 0x10000) {
        str.push_back(static_cast<char>(0xE0 | (ch >> 12)));
        str.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
        str.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    } else {
        str.push_back(static_cast<char>(0xF0 | (ch >> 18)));
        str.push_back(static_cast<char>(0x80 | ((ch >> 12) & 0x3F)));
        str.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
        str.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    }
}

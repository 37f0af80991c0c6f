// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Reads the fields that CArchiveWriter writes from bytes that may be cut short or made up,
// never past their end. The first failure sticks: every later read fails as well.
class CArchiveReader {
public:
    // Why reading stopped; the document (CBraskDoc) decides what the user is told.
    enum class EFailure {
        kNone,
        kEndOfData,  // the data ends inside a field, or a string claims more than remains
        kTooLarge,   // a 64-bit string length above the limit, or memory ran out
    };

    // data must outlive the reader.
    explicit CArchiveReader(std::string_view data) : m_data(data) {}
    explicit CArchiveReader(std::string&&) = delete;  // would dangle at once

    // Each returns false, and leaves its output unchanged, when the field cannot be read.
    bool ReadInt32(std::int32_t& n);
    bool ReadUInt64(std::uint64_t& n);
    bool ReadDouble(double& d);
    // A narrow string comes back as its bytes up to the first zero byte; a wide (UTF-16LE)
    // one is converted to UTF-8, with U+FFFD for an unpaired surrogate, and likewise ends
    // at its first zero unit.
    bool ReadString(std::string& str);

    EFailure GetFailure() const { return m_eFailure; }
    // Bytes consumed so far.
    std::size_t GetPosition() const { return m_nPosition; }

private:
    template <typename T>
    bool ReadLittleEndian(T& n);
    bool ReadLength(std::uint64_t& nLength, bool& bWide);
    bool ReadLongLength(std::uint16_t nLength16, std::uint64_t& nLength);
    bool TakeBytes(std::uint64_t nBytes, std::string_view& bytes);
    bool Fail(EFailure eFailure);

    static std::string WideToUtf8(std::string_view units);
    static void AppendUtf8(std::string& str, char32_t ch);

    std::string_view m_data;
    std::size_t m_nPosition = 0;
    EFailure m_eFailure = EFailure::kNone;
};

// SPDX-License-Identifier: MIT
#include "entryrecords.h"

#include <cassert>
#include <climits>

namespace {

// The first byte: the kind in the low two bits, then the marks.
constexpr unsigned kKindMask = 0x03;
constexpr unsigned kUnstatable = 0x04;
constexpr unsigned kSeveralNames = 0x08;

constexpr unsigned KindBits(EEntryKind eKind) {
    return static_cast<unsigned>(eKind) & kKindMask;
}

void AppendNumber(std::string& strRecords, std::uint64_t nValue) {
    while (nValue >= 0x80) {
        strRecords += static_cast<char>((nValue & 0x7f) | 0x80);
        nValue >>= 7;
    }
    strRecords += static_cast<char>(nValue);
}

const char* ReadNumber(const char* pNext, std::uint64_t& nValue) {
    nValue = 0;
    for (unsigned nShift = 0;; nShift += 7) {
        const auto nByte = static_cast<unsigned char>(*pNext++);
        nValue |= static_cast<std::uint64_t>(nByte & 0x7f) << nShift;
        if ((nByte & 0x80) == 0) {
            return pNext;
        }
    }
}

// Times as their distance from a recent moment, folded so that either side is small.
constexpr std::int64_t kTimeBase = 1'700'000'000;

std::uint64_t FoldTime(std::int64_t nTime) {
    const auto nOffset = static_cast<std::uint64_t>(nTime) - static_cast<std::uint64_t>(kTimeBase);
    return (nOffset << 1) ^ (static_cast<std::int64_t>(nOffset) < 0 ? ~0ull : 0ull);
}

std::int64_t UnfoldTime(std::uint64_t nFolded) {
    const std::uint64_t nOffset = (nFolded >> 1) ^ (0 - (nFolded & 1));
    return static_cast<std::int64_t>(nOffset + static_cast<std::uint64_t>(kTimeBase));
}

void AppendHead(std::string& strRecords, unsigned nFirst, std::string_view name) {
    // A file name is at most NAME_MAX bytes, which one byte holds.
    assert(!name.empty() && name.size() <= NAME_MAX);
    strRecords += static_cast<char>(nFirst);
    strRecords += static_cast<char>(name.size());
    strRecords += name;
}

}  // namespace

void CEntryRecords::AppendFolder(std::string& strRecords, std::string_view name) {
    AppendHead(strRecords, KindBits(EEntryKind::kFolder), name);
}

void CEntryRecords::AppendUnstatable(std::string& strRecords, std::string_view name) {
    AppendHead(strRecords, KindBits(EEntryKind::kFile) | kUnstatable, name);
}

void CEntryRecords::AppendStated(std::string& strRecords, std::string_view name,
                                 const CEntryStat& stat) {
    const bool bSeveralNames = stat.m_nLinks > 1;
    AppendHead(strRecords, KindBits(stat.m_eKind) | (bSeveralNames ? kSeveralNames : 0), name);
    AppendNumber(strRecords, stat.m_nBytes);
    AppendNumber(strRecords, stat.m_nAllocated / 512);  // st_blocks, as the stat had it
    AppendNumber(strRecords, FoldTime(stat.m_nModified));
    if (bSeveralNames) {
        AppendNumber(strRecords, stat.m_nLinks);
        AppendNumber(strRecords, stat.m_identity.m_nDevice);
        AppendNumber(strRecords, stat.m_identity.m_nInode);
    }
}

const char* CEntryRecords::Decode(const char* pRecord, CKeptEntry& entry) {
    const auto nFirst = static_cast<unsigned char>(pRecord[0]);
    const auto nNameLength = static_cast<unsigned char>(pRecord[1]);
    entry.m_name = std::string_view(pRecord + 2, nNameLength);
    entry.m_eKind = static_cast<EEntryKind>(nFirst & kKindMask);
    entry.m_bUnstatable = (nFirst & kUnstatable) != 0;
    const char* pNext = pRecord + 2 + nNameLength;
    if (entry.m_bUnstatable || entry.IsFolder()) {
        return pNext;
    }
    std::uint64_t nBlocks = 0;
    std::uint64_t nTime = 0;
    pNext = ReadNumber(pNext, entry.m_nBytes);
    pNext = ReadNumber(pNext, nBlocks);
    pNext = ReadNumber(pNext, nTime);
    entry.m_nAllocated = nBlocks * 512;
    entry.m_nModified = UnfoldTime(nTime);
    if ((nFirst & kSeveralNames) != 0) {
        pNext = ReadNumber(pNext, entry.m_nLinks);
        pNext = ReadNumber(pNext, entry.m_identity.m_nDevice);
        pNext = ReadNumber(pNext, entry.m_identity.m_nInode);
    }
    return pNext;
}

// SPDX-License-Identifier: MIT
#include "model/entryrecords.h"

#include <cassert>
#include <climits>

#include "model/severalnames.h"

namespace {

// The first byte: the kind in the low two bits, then the marks and how the space on disk
// is written. These bytes never leave the process, so they may change with the program.
constexpr unsigned kKindMask = 0x03;
constexpr unsigned kUnstatable = 0x04;
constexpr unsigned kSeveralNames = 0x08;
constexpr unsigned kAllocatedMask = 0x30;
constexpr unsigned kAllocatedWritten = 0x00;
constexpr unsigned kAllocatedNone = 0x10;
constexpr unsigned kAllocatedBlocks = 0x20;  // the size rounded up to kBlockBytes
constexpr unsigned kExcluded = 0x40;
// Only on a stated file: an entry without figures has no mode either.
constexpr unsigned kExecutable = 0x80;
// With kExcluded, which has no figures and so no other marks: left out for its device.
constexpr unsigned kOtherDevice = 0x08;

constexpr std::uint64_t kBlockBytes = 4096;

constexpr unsigned KindBits(EEntryKind eKind) {
    return static_cast<unsigned>(eKind) & kKindMask;
}

// Blocks of kBlockBytes that nBytes fill, without overflowing.
std::uint64_t BlocksFor(std::uint64_t nBytes) {
    return nBytes / kBlockBytes + (nBytes % kBlockBytes != 0 ? 1 : 0);
}

unsigned AllocatedBits(const CEntryStat& stat) {
    if (stat.m_nAllocated == 0) {
        return kAllocatedNone;
    }
    return stat.m_nAllocated / kBlockBytes == BlocksFor(stat.m_nBytes) &&
                   stat.m_nAllocated % kBlockBytes == 0
               ? kAllocatedBlocks
               : kAllocatedWritten;
}

void AppendNumber(std::string& strRecords, std::uint64_t nValue) {
    while (nValue >= 0x80) {
        strRecords += static_cast<char>((nValue & 0x7f) | 0x80);
        nValue >>= 7;
    }
    strRecords += static_cast<char>(nValue);
}

// A time as its distance from the one before, folded so that either side is small; the
// arithmetic wraps, so every pair of times comes back exactly.
std::uint64_t FoldTime(std::int64_t nTime, std::int64_t nBefore) {
    const std::uint64_t nOffset =
        static_cast<std::uint64_t>(nTime) - static_cast<std::uint64_t>(nBefore);
    return (nOffset << 1) ^ (static_cast<std::int64_t>(nOffset) < 0 ? ~0ull : 0ull);
}

std::int64_t UnfoldTime(std::uint64_t nFolded, std::int64_t nBefore) {
    const std::uint64_t nOffset = (nFolded >> 1) ^ (0 - (nFolded & 1));
    return static_cast<std::int64_t>(nOffset + static_cast<std::uint64_t>(nBefore));
}

}  // namespace

void CEntryRecords::AddHead(unsigned nFirst, std::string_view name) {
    // A file name is at most NAME_MAX bytes, which one byte holds.
    assert(!name.empty() && name.size() <= NAME_MAX);
    m_strRecords += static_cast<char>(nFirst);
    m_strRecords += static_cast<char>(name.size());
    m_strRecords += name;
}

void CEntryRecords::AddFolder(std::string_view name) {
    AddHead(KindBits(EEntryKind::kFolder), name);
}

void CEntryRecords::AddUnstatable(std::string_view name) {
    AddHead(KindBits(EEntryKind::kFile) | kUnstatable, name);
}

void CEntryRecords::AddExcluded(std::string_view name, EEntryKind eKind) {
    AddHead(KindBits(eKind) | kExcluded, name);
    ++m_nExcluded;
}

void CEntryRecords::AddOtherDevice(std::string_view name) {
    AddHead(KindBits(EEntryKind::kFolder) | kExcluded | kOtherDevice, name);
    ++m_nExcluded;
}

void CEntryRecords::AddStated(std::string_view name, const CEntryStat& stat) {
    const bool bSeveralNames = CSeveralNames::Has(stat.m_nLinks);
    const unsigned nAllocated = AllocatedBits(stat);
    const bool bExecutable = stat.m_bExecutable && stat.m_eKind == EEntryKind::kFile;
    AddHead(KindBits(stat.m_eKind) | (bSeveralNames ? kSeveralNames : 0) | nAllocated |
                (bExecutable ? kExecutable : 0),
            name);
    AppendNumber(m_strRecords, stat.m_nBytes);
    if (nAllocated == kAllocatedWritten) {
        AppendNumber(m_strRecords, stat.m_nAllocated / 512);  // st_blocks, as the stat had it
    }
    AppendNumber(m_strRecords, FoldTime(stat.m_nModified, m_nLastModified));
    m_nLastModified = stat.m_nModified;
    if (bSeveralNames) {
        AppendNumber(m_strRecords, stat.m_nLinks);
        AppendNumber(m_strRecords, stat.m_identity.m_nDevice);
        AppendNumber(m_strRecords, stat.m_identity.m_nInode);
        AppendNumber(m_strLinkedFiles, stat.m_identity.m_nDevice);
        AppendNumber(m_strLinkedFiles, stat.m_identity.m_nInode);
        AppendNumber(m_strLinkedFiles, stat.m_nAllocated / 512);
    }
}

void CEntryRecords::Add(const CKeptEntry& entry) {
    if (entry.m_bOtherDevice) {
        AddOtherDevice(entry.m_name);
    } else if (entry.m_bExcluded) {
        AddExcluded(entry.m_name, entry.m_eKind);
    } else if (entry.IsFolder()) {
        AddFolder(entry.m_name);
    } else if (entry.m_bUnstatable) {
        AddUnstatable(entry.m_name);
    } else {
        CEntryStat stat;
        stat.m_eKind = entry.m_eKind;
        stat.m_nBytes = entry.m_nBytes;
        stat.m_nAllocated = entry.m_nAllocated;
        stat.m_nModified = entry.m_nModified;
        stat.m_nLinks = entry.m_nLinks;
        stat.m_identity = entry.m_identity;
        stat.m_bExecutable = entry.m_bExecutable;
        AddStated(entry.m_name, stat);
    }
}

const char* CEntryRecords::Decode(const char* pRecord, CKeptEntry& entry,
                                  std::int64_t& nLastModified) {
    const auto nFirst = static_cast<unsigned char>(pRecord[0]);
    const auto nNameLength = static_cast<unsigned char>(pRecord[1]);
    entry = CKeptEntry{};
    entry.m_name = std::string_view(pRecord + 2, nNameLength);
    entry.m_eKind = static_cast<EEntryKind>(nFirst & kKindMask);
    entry.m_bUnstatable = (nFirst & kUnstatable) != 0;
    entry.m_bExcluded = (nFirst & kExcluded) != 0;
    const char* pNext = pRecord + 2 + nNameLength;
    if (entry.m_bExcluded) {
        entry.m_bOtherDevice = (nFirst & kOtherDevice) != 0;
        return pNext;
    }
    if (entry.m_bUnstatable || entry.IsFolder()) {
        return pNext;
    }
    entry.m_bExecutable = (nFirst & kExecutable) != 0;
    pNext = ReadNumber(pNext, entry.m_nBytes);
    switch (nFirst & kAllocatedMask) {
        case kAllocatedBlocks:
            entry.m_nAllocated = BlocksFor(entry.m_nBytes) * kBlockBytes;
            break;
        case kAllocatedWritten: {
            std::uint64_t nBlocks = 0;
            pNext = ReadNumber(pNext, nBlocks);
            entry.m_nAllocated = nBlocks * 512;
            break;
        }
        default:
            break;
    }
    std::uint64_t nTime = 0;
    pNext = ReadNumber(pNext, nTime);
    entry.m_nModified = UnfoldTime(nTime, nLastModified);
    nLastModified = entry.m_nModified;
    if ((nFirst & kSeveralNames) != 0) {
        pNext = ReadNumber(pNext, entry.m_nLinks);
        pNext = ReadNumber(pNext, entry.m_identity.m_nDevice);
        pNext = ReadNumber(pNext, entry.m_identity.m_nInode);
    }
    return pNext;
}

// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/entrystat.h"

// One entry of a kept folder as it was read, given out by CEntryRecords::ForEach.
struct CKeptEntry {
    std::string_view m_name;
    EEntryKind m_eKind = EEntryKind::kFile;
    bool m_bUnstatable = false;   // there, but its stat failed: it has no figures
    bool m_bExcluded = false;     // left out of the scan by a rule: it has no figures either
    bool m_bOtherDevice = false;  // left out as a sub-folder on another device, not by a pattern
    bool m_bExecutable = false;   // a stated regular file with any x bit
    std::uint64_t m_nBytes = 0;
    std::uint64_t m_nAllocated = 0;
    std::int64_t m_nModified = 0;  // seconds since the epoch
    std::uint64_t m_nLinks = 1;
    CFolderIdentity m_identity;  // only for a file with several names (m_nLinks > 1)

    bool IsFolder() const { return m_eKind == EEntryKind::kFolder; }
};

// The records of a part of a folder's listing, in the packed form in which a kept tree
// holds them: a byte for the kind and marks, a byte for the name's length, the name, then
// the figures as variable-length numbers. The space on disk is left out where it is none
// or the size rounded up to the usual 4 KiB block, and a time is written as its distance
// from the time before it, which files made together share. A folder's record is its name
// alone: its figures are in its own node. Only a file with several names carries its
// identity and link count. A few dozen bytes an entry, most of them its name.
class CEntryRecords {
public:
    void AddFolder(std::string_view name);
    void AddStated(std::string_view name, const CEntryStat& stat);
    void AddUnstatable(std::string_view name);
    // An entry that a scan rule left out: named, of its kind, without figures.
    void AddExcluded(std::string_view name, EEntryKind eKind);
    // A sub-folder left out for lying on another device than its folder.
    void AddOtherDevice(std::string_view name);
    // Another record as it was read.
    void Add(const CKeptEntry& entry);

    std::string_view Get() const { return m_strRecords; }
    // Apart from them, so that the disk usage of a folder's rows need not read every entry
    // below: each file with several names by its identity and space.
    std::string_view GetLinkedFiles() const { return m_strLinkedFiles; }
    void Reserve(std::size_t nBytes) { m_strRecords.reserve(nBytes); }
    // The records of entries that a scan rule left out.
    std::uint32_t GetExcludedCount() const { return m_nExcluded; }

    // Calls visit(const CKeptEntry&) for each record of the nBytes at pRecords, which one
    // CEntryRecords wrote.
    template <typename Visit>
    static void ForEach(const char* pRecords, std::size_t nBytes, Visit visit) {
        const char* pEnd = pRecords + nBytes;
        CKeptEntry entry;
        std::int64_t nLastModified = kFirstTime;
        while (pRecords < pEnd) {
            pRecords = Decode(pRecords, entry, nLastModified);
            visit(static_cast<const CKeptEntry&>(entry));
        }
    }

    // Calls visit(identity, nAllocated) for each record of GetLinkedFiles.
    template <typename Visit>
    static void ForEachLinkedFile(const char* pRecords, std::size_t nBytes, Visit visit) {
        const char* pEnd = pRecords + nBytes;
        while (pRecords < pEnd) {
            CFolderIdentity identity;
            std::uint64_t nBlocks = 0;
            pRecords = ReadNumber(
                ReadNumber(ReadNumber(pRecords, identity.m_nDevice), identity.m_nInode), nBlocks);
            visit(static_cast<const CFolderIdentity&>(identity), nBlocks * 512);
        }
    }

private:
    // Inline: a pass over every entry below a folder reads a few for each.
    static const char* ReadNumber(const char* pNext, std::uint64_t& nValue) {
        nValue = 0;
        for (unsigned nShift = 0;; nShift += 7) {
            const auto nByte = static_cast<unsigned char>(*pNext++);
            nValue |= static_cast<std::uint64_t>(nByte & 0x7f) << nShift;
            if ((nByte & 0x80) == 0) {
                return pNext;
            }
        }
    }
    // Where the first time of a part is measured from.
    static constexpr std::int64_t kFirstTime = 1'700'000'000;

    void AddHead(unsigned nFirst, std::string_view name);
    static const char* Decode(const char* pRecord, CKeptEntry& entry, std::int64_t& nLastModified);

    std::string m_strRecords;
    std::string m_strLinkedFiles;
    std::uint32_t m_nExcluded = 0;
    std::int64_t m_nLastModified = kFirstTime;
};

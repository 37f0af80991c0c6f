// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "folderlisting.h"

// One entry of a kept folder as it was read, given out by CEntryRecords::ForEach.
struct CKeptEntry {
    std::string_view m_name;
    EEntryKind m_eKind = EEntryKind::kFile;
    bool m_bUnstatable = false;  // there, but its stat failed: it has no figures
    std::uint64_t m_nBytes = 0;
    std::uint64_t m_nAllocated = 0;
    std::int64_t m_nModified = 0;  // seconds since the epoch
    std::uint64_t m_nLinks = 1;
    CFolderIdentity m_identity;  // only for a file with several names (m_nLinks > 1)

    bool IsFolder() const { return m_eKind == EEntryKind::kFolder; }
};

// The packed form in which a kept tree holds the entries of its folders, in listing order:
// a byte for the kind and marks, a byte for the name's length, the name, then the figures as
// variable-length numbers (a 20 KiB file takes three bytes of size). A folder's record is
// its name alone: its figures are in its own node. Only a file with several names carries
// its identity and link count. A few dozen bytes an entry, most of them its name.
class CEntryRecords {
public:
    // Appends the record of an entry that is there (a folder, a stated or an unstatable
    // entry) to strRecords.
    static void AppendFolder(std::string& strRecords, std::string_view name);
    static void AppendStated(std::string& strRecords, std::string_view name,
                             const CEntryStat& stat);
    static void AppendUnstatable(std::string& strRecords, std::string_view name);

    // Calls visit(const CKeptEntry&) for each of the records in the nBytes at pRecords.
    template <typename Visit>
    static void ForEach(const char* pRecords, std::size_t nBytes, Visit visit) {
        const char* pEnd = pRecords + nBytes;
        while (pRecords < pEnd) {
            CKeptEntry entry;
            pRecords = Decode(pRecords, entry);
            visit(static_cast<const CKeptEntry&>(entry));
        }
    }

private:
    static const char* Decode(const char* pRecord, CKeptEntry& entry);
};

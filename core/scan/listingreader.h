// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/bytecount.h"
#include "base/path.h"
#include "model/entryrecords.h"
#include "model/severalnames.h"
#include "scan/folderlisting.h"
#include "scan/folderreader.h"
#include "scan/scanrules.h"

// What the entries of one folder's listing came to, by the one rule that the scan and the
// update share.
struct CListingSums {
    ByteCount m_nBytes = 0;
    ByteCount m_nDiskBytes = 0;  // of the files of one name: the others count once, elsewhere
    std::uint64_t m_nFiles = 0;
    std::uint64_t m_nLinkedFiles = 0;
    std::uint64_t m_nExcluded = 0;
    bool m_bIncomplete = false;

    CListingSums& operator+=(const CListingSums& other) {
        m_nBytes += other.m_nBytes;
        m_nDiskBytes += other.m_nDiskBytes;
        m_nFiles += other.m_nFiles;
        m_nLinkedFiles += other.m_nLinkedFiles;
        m_nExcluded += other.m_nExcluded;
        m_bIncomplete = m_bIncomplete || other.m_bIncomplete;
        return *this;
    }
};

// Turns a folder's listed entries into figures and records; each reader keeps only what is
// its own (what a sub-folder found becomes, how a file of several names is watched).
class CListingReader {
public:
    // The rules as they bear on the open folder nHandle, or nothing without rules; makePath
    // gives its path, relative to strWorkingFolder or absolute, when a pattern needs it.
    template <typename MakePath>
    static std::optional<CFolderRules> RulesAt(CFolderListing& listing, int nHandle,
                                               const CScanRules* pRules,
                                               std::string_view strWorkingFolder,
                                               MakePath makePath) {
        if (pRules == nullptr) {
            return std::nullopt;
        }
        return CFolderReader::RulesFor(listing, nHandle, *pRules,
                                       [&] { return AbsolutePath(makePath(), strWorkingFolder); });
    }

    // Adds entry to sums and, when there are records, to pRecords. reader.Folder(entry) takes
    // a sub-folder to enter, reader.LinkedFile(entry) a file of several names.
    template <typename Reader>
    static void Take(CListedEntry& entry, CListingSums& sums, CEntryRecords* pRecords,
                     Reader& reader) {
        switch (entry.m_eOutcome) {
            case CListedEntry::EOutcome::kGone:
                break;
            case CListedEntry::EOutcome::kExcluded:
                ++sums.m_nExcluded;
                break;
            case CListedEntry::EOutcome::kUnstatable:
                sums.m_bIncomplete = true;
                ++sums.m_nFiles;
                break;
            case CListedEntry::EOutcome::kFolder:
                reader.Folder(entry);
                break;
            case CListedEntry::EOutcome::kStated:
                TakeFile(entry, sums, reader);
                break;
        }
        if (pRecords != nullptr) {
            Record(entry, *pRecords);
        }
    }

    // The record that a kept folder holds of entry; none for a gone one.
    static void Record(const CListedEntry& entry, CEntryRecords& records) {
        switch (entry.m_eOutcome) {
            case CListedEntry::EOutcome::kGone:
                break;
            case CListedEntry::EOutcome::kExcluded:
                if (entry.m_bOtherDevice) {
                    records.AddOtherDevice(entry.m_pszName);
                } else {
                    records.AddExcluded(entry.m_pszName, entry.m_stat.m_eKind);
                }
                break;
            case CListedEntry::EOutcome::kUnstatable:
                records.AddUnstatable(entry.m_pszName);
                break;
            case CListedEntry::EOutcome::kFolder:
                records.AddFolder(entry.m_pszName);
                break;
            case CListedEntry::EOutcome::kStated:
                records.AddStated(entry.m_pszName, entry.m_stat);
                break;
        }
    }

private:
    template <typename Reader>
    static void TakeFile(CListedEntry& entry, CListingSums& sums, Reader& reader) {
        if (CSeveralNames::Has(entry.m_stat.m_nLinks)) {
            reader.LinkedFile(entry);
            ++sums.m_nLinkedFiles;
        } else {
            sums.m_nDiskBytes += entry.m_stat.m_nAllocated;
        }
        sums.m_nBytes += entry.m_stat.m_nBytes;
        ++sums.m_nFiles;
    }
};

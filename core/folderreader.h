// SPDX-License-Identifier: MIT
#pragma once

#include <dirent.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "direntbatch.h"
#include "folderlisting.h"

// One entry of a folder's listing, as every reader of folders takes it.
struct CListedEntry {
    enum class EOutcome : std::uint8_t {
        kFolder,      // to be entered; not stat'ed when the listing said so itself
        kStated,      // anything else, with its stat
        kUnstatable,  // there, but its stat failed: an empty file, and its folder incomplete
        kGone,        // removed or replaced between the listing and the stat: not there
    };

    const char* m_pszName = nullptr;
    std::uint64_t m_nInode = 0;  // from the listing (for a mount point, the folder below it)
    EOutcome m_eOutcome = EOutcome::kGone;
    CEntryStat m_stat;  // for kStated, and for a kFolder that had to be stat'ed
};

// The one rule by which the scan, the update and the rows take each entry of a folder: a
// folder by the listing's type is not stat'ed, anything else is; an entry that vanished or
// turned into something else between the listing and its stat is a change on disk and not
// there, and one whose stat failed otherwise counts as an empty file in an incomplete
// folder.
class CFolderReader {
public:
    // Large enough that a folder of a hundred thousand files takes a few dozen reads.
    static constexpr std::size_t kBatchBytes = 64 * 1024;

    // Whether an errno from opening or stat'ing an entry means it is gone, not unreadable.
    static bool IsGone(int nError) {
        return nError == ENOENT || nError == ENOTDIR || nError == ELOOP || nError == ECANCELED;
    }

    // The entry pszName of the open folder nHandle, of the listing's type nType.
    static CListedEntry Take(CFolderListing& listing, int nHandle, const char* pszName,
                             unsigned char nType, std::uint64_t nInode) {
        CListedEntry entry;
        entry.m_pszName = pszName;
        entry.m_nInode = nInode;
        if (nType == DT_DIR) {
            entry.m_eOutcome = CListedEntry::EOutcome::kFolder;
            entry.m_stat.m_eKind = EEntryKind::kFolder;
            return entry;
        }
        const int nResult = listing.StatEntry(nHandle, pszName, entry.m_stat);
        if (nResult < 0) {
            entry.m_stat = {};
            entry.m_eOutcome = IsGone(-nResult) ? CListedEntry::EOutcome::kGone
                                                : CListedEntry::EOutcome::kUnstatable;
        } else {
            entry.m_eOutcome = entry.m_stat.IsFolder() ? CListedEntry::EOutcome::kFolder
                                                       : CListedEntry::EOutcome::kStated;
        }
        return entry;
    }

    // Calls visit(CListedEntry&) for each entry of one batch that ReadEntries filled from the
    // open folder nHandle, gone ones included; stops early when visit returns false.
    template <typename Visit>
    static void ForEachEntry(CFolderListing& listing, int nHandle, const char* pBatch, long nSize,
                             Visit visit) {
        bool bGoOn = true;
        ForEachDirEntry(pBatch, nSize,
                        [&](const char* pszName, unsigned char nType, std::uint64_t nInode) {
                            if (bGoOn) {
                                CListedEntry entry = Take(listing, nHandle, pszName, nType, nInode);
                                bGoOn = visit(entry);
                            }
                        });
    }

    // Reads the open folder nHandle to its end into pBuffer (kBatchBytes long), visiting
    // each entry as ForEachEntry does. Returns the last read's result: 0 at the end, or
    // -errno when the listing broke off (the folder is then incomplete).
    template <typename Visit>
    static long ReadAll(CFolderListing& listing, int nHandle, char* pBuffer, Visit visit) {
        long nSize;
        while ((nSize = listing.ReadEntries(nHandle, pBuffer, kBatchBytes)) > 0) {
            ForEachEntry(listing, nHandle, pBuffer, nSize, visit);
        }
        return nSize;
    }
};

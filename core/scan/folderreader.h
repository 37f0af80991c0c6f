// SPDX-License-Identifier: MIT
#pragma once

#include <dirent.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scan/direntbatch.h"
#include "scan/folderlisting.h"
#include "scan/scanrules.h"

// One entry of a folder's listing, as every reader of folders takes it.
struct CListedEntry {
    enum class EOutcome : std::uint8_t {
        kFolder,      // to be entered; not stat'ed when the listing said so itself
        kStated,      // anything else, with its stat
        kUnstatable,  // there, but its stat failed: an empty file, and its folder incomplete
        kGone,        // removed or replaced between the listing and the stat: not there
        kExcluded,    // left out by a scan rule: of its kind (m_stat.m_eKind), without figures
    };

    const char* m_pszName = nullptr;
    std::uint64_t m_nInode = 0;  // from the listing (for a mount point, the folder below it)
    EOutcome m_eOutcome = EOutcome::kGone;
    bool m_bOtherDevice = false;  // kExcluded as a sub-folder on another device, not by a pattern
    CEntryStat m_stat;            // for kStated, and for a kFolder that had to be stat'ed
};

// The scan rules as they bear on the entries of one open folder, worked out once for it.
struct CFolderRules {
    const CScanRules& m_rules;
    std::string m_strPath;                  // its absolute path, when a pattern looks at paths
    std::optional<std::uint64_t> m_device;  // when sub-folders on other devices are left out
};

// The one rule by which the scan, the update and the rows take each entry of a folder: a
// folder by the listing's type is not stat'ed, anything else is; an entry that vanished or
// turned into something else between the listing and its stat is a change on disk and not
// there, and one whose stat failed otherwise counts as an empty file in an incomplete
// folder. With scan rules, an entry that a pattern takes is left out before its stat where
// the listing's type tells its kind, and a sub-folder on another device after it.
class CFolderReader {
public:
    // Large enough that a folder of a hundred thousand files takes a few dozen reads.
    static constexpr std::size_t kBatchBytes = 64 * 1024;

    // Whether an errno from opening or stat'ing an entry means it is gone, not unreadable.
    static bool IsGone(int nError) {
        return nError == ENOENT || nError == ENOTDIR || nError == ELOOP || nError == ECANCELED;
    }

    // The rules for the open folder nHandle, whose absolute path makePath() gives (asked only
    // when a pattern needs it).
    template <typename MakePath>
    static CFolderRules RulesFor(CFolderListing& listing, int nHandle, const CScanRules& rules,
                                 MakePath makePath) {
        CFolderRules folder{rules, {}, std::nullopt};
        if (rules.NeedsPaths()) {
            folder.m_strPath = makePath();
        }
        CEntryStat stat;
        if (rules.IsOneFileSystem() && listing.StatOpenFolder(nHandle, stat)) {
            folder.m_device = stat.m_identity.m_nDevice;
        }
        return folder;
    }

    // The entry pszName of the open folder nHandle, of the listing's type nType, under pRules
    // (nullptr: none).
    static CListedEntry Take(CFolderListing& listing, int nHandle, const char* pszName,
                             unsigned char nType, std::uint64_t nInode,
                             const CFolderRules* pRules = nullptr) {
        CListedEntry entry;
        entry.m_pszName = pszName;
        entry.m_nInode = nInode;
        if (pRules != nullptr && IsLeftOutByListing(*pRules, pszName, nType, entry)) {
            return entry;
        }
        if (nType == DT_DIR && (pRules == nullptr || !pRules->m_device)) {
            entry.m_eOutcome = CListedEntry::EOutcome::kFolder;
            entry.m_stat.m_eKind = EEntryKind::kFolder;
            return entry;
        }
        const int nResult = listing.StatEntry(nHandle, pszName, entry.m_stat);
        if (nResult < 0) {
            entry.m_stat = {};
            entry.m_eOutcome = IsGone(-nResult) ? CListedEntry::EOutcome::kGone
                               : nType == DT_DIR
                                   ? CListedEntry::EOutcome::kFolder  // its open tells
                                   : CListedEntry::EOutcome::kUnstatable;
            entry.m_stat.m_eKind = nType == DT_DIR ? EEntryKind::kFolder : EEntryKind::kFile;
            return entry;
        }
        entry.m_eOutcome = entry.m_stat.IsFolder() ? CListedEntry::EOutcome::kFolder
                                                   : CListedEntry::EOutcome::kStated;
        if (pRules != nullptr) {
            LeaveOutByStat(*pRules, nType, entry);
        }
        return entry;
    }

    // The part of Take that needs no stat: whether a pattern leaves the entry out by its name
    // and the kind that the listing's type nType tells (it cannot tell from DT_UNKNOWN). Sets
    // entry's outcome and kind when it does.
    static bool IsLeftOutByListing(const CFolderRules& rules, const char* pszName,
                                   unsigned char nType, CListedEntry& entry) {
        if (nType == DT_UNKNOWN || !rules.m_rules.HasPatterns()) {
            return false;
        }
        return LeaveOutIfMatched(rules, pszName, KindOfType(nType), entry);
    }

    // Calls visit(CListedEntry&) for each entry of one batch that ReadEntries filled from the
    // open folder nHandle, gone ones included; stops early when visit returns false.
    template <typename Visit>
    static void ForEachEntry(CFolderListing& listing, int nHandle, const char* pBatch, long nSize,
                             const CFolderRules* pRules, Visit visit) {
        bool bGoOn = true;
        ForEachDirEntry(
            pBatch, nSize, [&](const char* pszName, unsigned char nType, std::uint64_t nInode) {
                if (bGoOn) {
                    CListedEntry entry = Take(listing, nHandle, pszName, nType, nInode, pRules);
                    bGoOn = visit(entry);
                }
            });
    }

    // A folder's listing read to its end before any of it is taken, a copy of each read: with
    // caches left out, a tag may come in any part, and nothing inside a cache counts.
    struct CWholeListing {
        std::vector<std::vector<char>> m_batches;
        long m_nEnd = 0;  // of the last read: 0, or -errno when the listing broke off
    };
    // Reads through pBuffer, kBatchBytes long.
    static CWholeListing ReadWhole(CFolderListing& listing, int nHandle, char* pBuffer) {
        CWholeListing whole;
        while ((whole.m_nEnd = listing.ReadEntries(nHandle, pBuffer, kBatchBytes)) > 0) {
            whole.m_batches.emplace_back(pBuffer, pBuffer + whole.m_nEnd);
        }
        return whole;
    }
    // Whether the listing holds a cache's tag (see CScanRules). The file is read only when the
    // listing names one, without following a link.
    static bool HoldsCacheTag(CFolderListing& listing, int nHandle, const CWholeListing& whole) {
        bool bTag = false;
        for (const std::vector<char>& batch : whole.m_batches) {
            ForEachDirEntry(batch.data(), static_cast<long>(batch.size()),
                            [&](const char* pszName, unsigned char nType, std::uint64_t) {
                                bTag = bTag || (IsCacheTagName(pszName, nType) &&
                                                ReadsAsCacheTag(listing, nHandle));
                            });
        }
        return bTag;
    }

    // Reads the open folder nHandle to its end into pBuffer (kBatchBytes long), visiting each
    // entry as ForEachEntry does. Returns the last read's result: 0 at the end, or -errno when
    // the listing broke off (the folder is then incomplete). With pbCache, when pRules leave
    // out caches and the folder is one, *pbCache is set and nothing is visited.
    template <typename Visit>
    static long ReadAll(CFolderListing& listing, int nHandle, char* pBuffer,
                        const CFolderRules* pRules, bool* pbCache, Visit visit) {
        if (pbCache != nullptr && pRules != nullptr && pRules->m_rules.ExcludesCaches()) {
            const CWholeListing whole = ReadWhole(listing, nHandle, pBuffer);
            *pbCache = HoldsCacheTag(listing, nHandle, whole);
            for (std::size_t i = 0; i < whole.m_batches.size() && !*pbCache; ++i) {
                ForEachEntry(listing, nHandle, whole.m_batches[i].data(),
                             static_cast<long>(whole.m_batches[i].size()), pRules, visit);
            }
            return whole.m_nEnd;
        }
        long nSize;
        while ((nSize = listing.ReadEntries(nHandle, pBuffer, kBatchBytes)) > 0) {
            ForEachEntry(listing, nHandle, pBuffer, nSize, pRules, visit);
        }
        return nSize;
    }

private:
    static EEntryKind KindOfType(unsigned char nType) {
        switch (nType) {
            case DT_REG:
                return EEntryKind::kFile;
            case DT_DIR:
                return EEntryKind::kFolder;
            case DT_LNK:
                return EEntryKind::kLink;
            default:
                return EEntryKind::kOther;
        }
    }

    static bool LeaveOutIfMatched(const CFolderRules& rules, const char* pszName, EEntryKind eKind,
                                  CListedEntry& entry) {
        if (!rules.m_rules.MatchesPattern(rules.m_strPath, pszName, eKind == EEntryKind::kFolder)) {
            return false;
        }
        entry.m_eOutcome = CListedEntry::EOutcome::kExcluded;
        entry.m_stat = {};
        entry.m_stat.m_eKind = eKind;
        return true;
    }

    // After the stat: the patterns for an entry of unknown type, and the device of a folder.
    static void LeaveOutByStat(const CFolderRules& rules, unsigned char nType,
                               CListedEntry& entry) {
        if (nType == DT_UNKNOWN && rules.m_rules.HasPatterns() &&
            LeaveOutIfMatched(rules, entry.m_pszName, entry.m_stat.m_eKind, entry)) {
            return;
        }
        if (entry.m_eOutcome == CListedEntry::EOutcome::kFolder && rules.m_device &&
            entry.m_stat.m_identity.m_nDevice != *rules.m_device) {
            entry.m_eOutcome = CListedEntry::EOutcome::kExcluded;
            entry.m_bOtherDevice = true;
        }
    }

    static bool IsCacheTagName(const char* pszName, unsigned char nType) {
        return (nType == DT_REG || nType == DT_UNKNOWN) &&
               std::strcmp(pszName, CScanRules::kCacheTagName) == 0;
    }
    static bool ReadsAsCacheTag(CFolderListing& listing, int nHandle) {
        char start[CScanRules::kCacheTagSignature.size()];
        const long nRead =
            listing.ReadFileStart(nHandle, CScanRules::kCacheTagName, start, sizeof start);
        return nRead > 0 &&
               CScanRules::IsCacheTag(std::string_view(start, static_cast<std::size_t>(nRead)));
    }
};

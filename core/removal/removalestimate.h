// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/entryrecords.h"
#include "model/keptfolder.h"

class CKeptTree;

// What removing an item would take and free, told from the kept tree before the user is
// asked: no walk of the disk. By disk usage an inode is freed only when its last name goes,
// so a file of several names frees its space when all of them lie inside the item, and
// nothing when one lies outside.
struct CRemovalEstimate {
    std::uint64_t m_nFiles = 0;          // entries that go that are not folders
    std::uint64_t m_nFolders = 0;        // the item included, when it is one
    std::uint64_t m_nDiskBytes = 0;      // what the removal frees
    std::uint64_t m_nNotFreedBytes = 0;  // held by inodes that keep a name outside
    std::uint64_t m_nUnreadable = 0;     // folders not read in full: more may stay or go
    // Entries the scan left out, by a rule or as another device's folder, and caches: their
    // figures are not known.
    std::uint64_t m_nLeftOut = 0;
    std::vector<std::string> m_mountPoints;  // mounts below, which are not entered and stay

    // The kept folder (in tree), its path from the tree; mountTable in the form of
    // /proc/self/mountinfo.
    static CRemovalEstimate OfFolder(const CKeptTree& tree, const CKeptFolder& folder,
                                     std::string_view mountTable);
    // A file as its folder's records hold it.
    static CRemovalEstimate OfFile(const CKeptEntry& entry);
};

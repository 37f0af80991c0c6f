// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <unordered_map>

#include "scan/folderlisting.h"

// The files with more than one name met in one scan, for the disk-usage measure: each inode
// takes its space once, and it goes to the child of the scanned folder that comes first in
// the listing among those holding one of its names, as du's walk in listing order counts
// it. Thread-safe; the table is split so that workers rarely wait on each other.
class CHardLinks {
public:
    // A name of an inode of nAllocated bytes, found below (or as) child number nChild.
    void Add(const CFolderIdentity& identity, std::uint64_t nAllocated, std::size_t nChild);
    // Calls take(nChild, nAllocated) once per inode, then forgets them all.
    void TakeAll(const std::function<void(std::size_t, std::uint64_t)>& take);

private:
    struct CInode {
        std::uint64_t m_nAllocated;
        std::size_t m_nChild;
    };
    struct CShard {
        std::mutex m_mutex;
        std::unordered_map<CFolderIdentity, CInode, CFolderIdentityHash> m_inodes;
    };

    std::array<CShard, 16> m_shards;
};

// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "model/entrystat.h"

// By disk usage, a file with more than one name takes its space once: it goes to the child
// of the listed folder that comes first in the listing among those holding one of its names,
// as du's walk in listing order counts it. Every other name counts 0. Add and TakeAll are
// thread-safe, their table split so that the scan's workers rarely wait on each other.
class CSeveralNames {
public:
    // Whether a file of nLinks names takes its space by this rule rather than where it is.
    static bool Has(std::uint64_t nLinks) { return nLinks > 1; }

    // A name of an inode of nAllocated bytes, found below (or as) child number nChild.
    void Add(const CFolderIdentity& identity, std::uint64_t nAllocated, std::size_t nChild);
    // Calls take(nChild, nAllocated) once per inode, then forgets them all.
    void TakeAll(const std::function<void(std::size_t, std::uint64_t)>& take);
    // Forgets every name, of both forms.
    void Clear();

    // The same rule for one reader that meets the names in listing order, and so needs no
    // shares worked out afterwards: whether this is the first name of its inode met, the one
    // that takes its space. Not thread-safe; Reserve makes room for about nNames of them.
    void Reserve(std::size_t nNames) { m_firstNames.reserve(nNames); }
    bool IsFirstName(const CFolderIdentity& identity) {
        return m_firstNames.insert(identity).second;
    }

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
    std::unordered_set<CFolderIdentity, CFolderIdentityHash> m_firstNames;
};

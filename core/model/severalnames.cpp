// SPDX-License-Identifier: MIT
#include "model/severalnames.h"

#include <algorithm>

// Spreads inodes over shards by their hash, so all names of one inode meet under one lock and the
// lowest child number wins in whatever order they come. TakeAll belongs after the last Add: an
// inode added again once its shard is cleared would be handed out twice.
void CSeveralNames::Add(const CFolderIdentity& identity, std::uint64_t nAllocated,
                        std::size_t nChild) {
    CShard& shard = m_shards[CFolderIdentityHash()(identity) % m_shards.size()];
    std::lock_guard lock(shard.m_mutex);
    const auto [it, bNew] = shard.m_inodes.try_emplace(identity, CInode{nAllocated, nChild});
    if (!bNew) {
        it->second.m_nChild = std::min(it->second.m_nChild, nChild);
    }
}

void CSeveralNames::TakeAll(const std::function<void(std::size_t, std::uint64_t)>& take) {
    for (CShard& shard : m_shards) {
        std::lock_guard lock(shard.m_mutex);
        for (const auto& [identity, inode] : shard.m_inodes) {
            // Runs with the shard locked, so take must not call back into Add or TakeAll.
            take(inode.m_nChild, inode.m_nAllocated);
        }
        shard.m_inodes.clear();
    }
}

void CSeveralNames::Clear() {
    TakeAll([](std::size_t, std::uint64_t) {});
    m_firstNames.clear();
}

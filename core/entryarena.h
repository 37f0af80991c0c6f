// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

// A run of entry records (see CEntryRecords) of one kept folder, as one read of a part of
// its listing gave them. A folder's runs are chained in listing order.
struct CEntryRun {
    CEntryRun* m_pNext = nullptr;
    std::uint32_t m_nSequence = 0;  // the place of its part in the folder's listing
    std::uint32_t m_nEntries = 0;
    std::uint32_t m_nBytes = 0;  // of the records that follow this header

    const char* GetRecords() const { return reinterpret_cast<const char*>(this + 1); }
};

// Where the runs of a kept tree live: large chunks that are only ever appended to, so that
// an entry costs its record and nothing per allocation. A run that a folder no longer uses
// (it was read again, or left the tree) is counted as dropped; its room comes back when the
// tree copies what is still used into a fresh arena (see CKeptTree::CompactEntries).
class CEntryArena {
public:
    CEntryArena() = default;
    CEntryArena(const CEntryArena&) = delete;
    CEntryArena& operator=(const CEntryArena&) = delete;

    // A new run holding a copy of records. Thread-safe.
    CEntryRun* AddRun(std::uint32_t nSequence, std::uint32_t nEntries, std::string_view records);
    // Counts the runs of the chain from pRun on as no longer used.
    void Drop(const CEntryRun* pRun);

    // Bytes of runs in use and dropped, headers included.
    std::size_t GetUsedBytes() const { return m_nUsed - m_nDropped; }
    std::size_t GetDroppedBytes() const { return m_nDropped; }

private:
    static constexpr std::size_t kChunkBytes = 1 << 20;

    std::mutex m_mutex;  // guards the chunks and the room left in the last
    std::vector<std::unique_ptr<char[]>> m_chunks;
    char* m_pFree = nullptr;
    std::size_t m_nFree = 0;
    std::size_t m_nUsed = 0;
    std::size_t m_nDropped = 0;  // changed only between scans
};

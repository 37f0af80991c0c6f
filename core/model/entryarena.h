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
    // Sequences from here on hold the files with several names (see
    // CEntryRecords::AddLinkedFile), after the entries.
    static constexpr std::uint32_t kLinkedFiles = 1u << 31;

    CEntryRun* m_pNext = nullptr;
    std::uint32_t m_nSequence = 0;  // the place of its part in the folder's listing
    std::uint32_t m_nBytes = 0;     // of the records that follow this header

    const char* GetRecords() const { return reinterpret_cast<const char*>(this + 1); }
    bool HoldsLinkedFiles() const { return m_nSequence >= kLinkedFiles; }
};

// Where the runs and folder names of a kept tree live: large chunks that are only ever
// appended to, so that an entry costs its record and nothing per allocation. Room that the
// tree no longer uses (a folder read again, renamed or gone) is counted as dropped; it comes
// back when the tree copies what is still used into a fresh arena (see
// CKeptTree::CompactEntries).
class CEntryArena {
public:
    CEntryArena() = default;
    CEntryArena(const CEntryArena&) = delete;
    CEntryArena& operator=(const CEntryArena&) = delete;

    // A new run holding a copy of records. Thread-safe.
    CEntryRun* AddRun(std::uint32_t nSequence, std::string_view records);
    // A copy of name, not terminated. Thread-safe.
    const char* AddName(std::string_view name);
    // Counts the runs of the chain from pRun on, or a name, as no longer used.
    void DropRuns(const CEntryRun* pRun);
    void DropName(std::size_t nLength);

    // Bytes in use and dropped, run headers included.
    std::size_t GetUsedBytes() const { return m_nUsed - m_nDropped; }
    std::size_t GetDroppedBytes() const { return m_nDropped; }

private:
    static constexpr std::size_t kChunkBytes = 1 << 20;

    char* Allocate(std::size_t nBytes, std::size_t nAlign);

    std::mutex m_mutex;  // guards the chunks and the room left in the last
    std::vector<std::unique_ptr<char[]>> m_chunks;
    char* m_pFree = nullptr;
    std::size_t m_nFree = 0;
    std::size_t m_nUsed = 0;
    std::size_t m_nDropped = 0;  // changed only between scans
};

// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <deque>

#include "model/usageentry.h"

// Opaque handle of one entry in a CUsageEntryList; 0 is no position.
using POSITION = std::uint64_t;

// The ordered entries of a scan result. Positions stay valid, and keep naming the same
// entry, until RemoveAll; a position from before RemoveAll is recognised as stale, so
// that a view holding old positions can never reach an entry that is gone.
class CUsageEntryList {
public:
    CUsageEntryList() = default;
    CUsageEntryList(const CUsageEntryList&) = default;
    CUsageEntryList(CUsageEntryList&&) = default;
    // Assigning takes the other's entries as ReplaceWith does: the positions of the entries
    // this held before are void, as a view may still hold them.
    CUsageEntryList& operator=(const CUsageEntryList& other);
    CUsageEntryList& operator=(CUsageEntryList&& other);
    ~CUsageEntryList() = default;

    POSITION AddTail(const CUsageEntry& entry);
    POSITION AddTail(CUsageEntry&& entry);
    void RemoveAll();
    // Takes over other's entries; positions from before, and other's, are void.
    void ReplaceWith(CUsageEntryList&& other);

    POSITION GetHeadPosition() const;
    // Returns the entry at pos and moves pos to the next entry, or to 0 after the last.
    CUsageEntry& GetNext(POSITION& pos);
    const CUsageEntry& GetNext(POSITION& pos) const;
    // pos must be valid.
    CUsageEntry& GetAt(POSITION pos);
    const CUsageEntry& GetAt(POSITION pos) const;
    // The entry at pos, or nullptr when pos is 0 or from before the last RemoveAll.
    const CUsageEntry* Find(POSITION pos) const;
    [[nodiscard]] bool IsValid(POSITION pos) const;

    std::int32_t GetCount() const { return static_cast<std::int32_t>(m_entries.size()); }
    bool IsEmpty() const { return m_entries.empty(); }

private:
    POSITION MakePosition(std::size_t nIndex) const;
    static std::size_t IndexOf(POSITION pos) {
        return static_cast<std::size_t>(pos & 0xFFFFFFFFu) - 1;
    }

    // A deque never moves its elements on append, so references into it stay valid too.
    std::deque<CUsageEntry> m_entries;
    std::uint32_t m_nGeneration = 1;  // bumped by RemoveAll to void older positions
};

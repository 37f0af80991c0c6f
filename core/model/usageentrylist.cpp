// SPDX-License-Identifier: MIT
#include "model/usageentrylist.h"

#include <cassert>

// Packs the list's generation into the high 32 bits of a position and the index plus one into the
// low 32, so generation 1 and index 0 give 0x100000001 and no entry gets 0. RemoveAll moves the
// generation on, and ReplaceWith and both assignments go through it, which is how IsValid can tell
// older positions from current ones.
POSITION CUsageEntryList::MakePosition(std::size_t nIndex) const {
    return (static_cast<POSITION>(m_nGeneration) << 32) | static_cast<POSITION>(nIndex + 1);
}

POSITION CUsageEntryList::AddTail(const CUsageEntry& entry) {
    m_entries.push_back(entry);
    return MakePosition(m_entries.size() - 1);
}

POSITION CUsageEntryList::AddTail(CUsageEntry&& entry) {
    m_entries.push_back(std::move(entry));
    return MakePosition(m_entries.size() - 1);
}

void CUsageEntryList::RemoveAll() {
    std::deque<CUsageEntry>().swap(m_entries);
    ++m_nGeneration;
    if (m_nGeneration == 0) {
        m_nGeneration = 1;  // 0 would let position 0 look like a real one
    }
}

void CUsageEntryList::ReplaceWith(CUsageEntryList&& other) {
    RemoveAll();
    // Only the entries are taken: the generation stays this list's own, already moved on by
    // RemoveAll, so its old positions cannot match the new entries.
    m_entries = std::move(other.m_entries);
    other.RemoveAll();
}

CUsageEntryList& CUsageEntryList::operator=(const CUsageEntryList& other) {
    if (this != &other) {
        // Copying comes first, so if it throws this list still has its entries and positions.
        CUsageEntryList copy(other);
        ReplaceWith(std::move(copy));
    }
    return *this;
}

CUsageEntryList& CUsageEntryList::operator=(CUsageEntryList&& other) {
    if (this != &other) {
        ReplaceWith(std::move(other));
    }
    return *this;
}

POSITION CUsageEntryList::GetHeadPosition() const {
    return m_entries.empty() ? 0 : MakePosition(0);
}

bool CUsageEntryList::IsValid(POSITION pos) const {
    // Low bits of 0 make IndexOf wrap to the largest index, which the size check turns away.
    return pos != 0 && (pos >> 32) == m_nGeneration && IndexOf(pos) < m_entries.size();
}

CUsageEntry& CUsageEntryList::GetAt(POSITION pos) {
    assert(IsValid(pos));
    return m_entries[IndexOf(pos)];
}

const CUsageEntry& CUsageEntryList::GetAt(POSITION pos) const {
    assert(IsValid(pos));
    return m_entries[IndexOf(pos)];
}

const CUsageEntry* CUsageEntryList::Find(POSITION pos) const {
    return IsValid(pos) ? &m_entries[IndexOf(pos)] : nullptr;
}

CUsageEntry& CUsageEntryList::GetNext(POSITION& pos) {
    CUsageEntry& entry = GetAt(pos);
    const std::size_t nNext = IndexOf(pos) + 1;
    pos = nNext < m_entries.size() ? MakePosition(nNext) : 0;
    return entry;
}

const CUsageEntry& CUsageEntryList::GetNext(POSITION& pos) const {
    // The cast changes nothing in the list: the other overload writes only to pos.
    return const_cast<CUsageEntryList*>(this)->GetNext(pos);
}

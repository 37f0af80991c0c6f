// SPDX-License-Identifier: MIT
#include "model/entryarena.h"

#include <cstring>
#include <new>

namespace {

constexpr std::size_t RunBytes(std::size_t nRecordBytes) {
    // Runs stay aligned for their headers.
    constexpr std::size_t kAlign = alignof(CEntryRun);
    return (sizeof(CEntryRun) + nRecordBytes + kAlign - 1) / kAlign * kAlign;
}

}  // namespace

char* CEntryArena::Allocate(std::size_t nBytes, std::size_t nAlign) {
    std::lock_guard lock(m_mutex);
    const std::size_t nPadding =
        (nAlign - reinterpret_cast<std::uintptr_t>(m_pFree) % nAlign) % nAlign;
    if (nBytes + nPadding > m_nFree) {
        // A run larger than a quarter chunk (a folder of many thousand entries read as one)
        // gets a chunk of its own; the last chunk's room stays for the next. Not zeroed: a
        // chunk's pages are touched only as runs fill them.
        const bool bOwnChunk = nBytes > kChunkBytes / 4;
        auto pChunk = std::make_unique_for_overwrite<char[]>(bOwnChunk ? nBytes : kChunkBytes);
        char* pRoom = pChunk.get();
        if (!bOwnChunk) {
            m_pFree = pRoom + nBytes;
            m_nFree = kChunkBytes - nBytes;
        }
        m_chunks.push_back(std::move(pChunk));
        m_nUsed += nBytes;
        return pRoom;
    }
    char* pRoom = m_pFree + nPadding;
    m_pFree = pRoom + nBytes;
    m_nFree -= nBytes + nPadding;
    m_nUsed += nBytes;
    return pRoom;
}

CEntryRun* CEntryArena::AddRun(std::uint32_t nSequence, std::string_view records) {
    char* pRoom = Allocate(RunBytes(records.size()), alignof(CEntryRun));
    auto* pRun = new (pRoom)
        CEntryRun{.m_nSequence = nSequence, .m_nBytes = static_cast<std::uint32_t>(records.size())};
    std::memcpy(pRoom + sizeof(CEntryRun), records.data(), records.size());
    return pRun;
}

const char* CEntryArena::AddName(std::string_view name) {
    char* pRoom = Allocate(name.size(), 1);
    std::memcpy(pRoom, name.data(), name.size());
    return pRoom;
}

void CEntryArena::DropRuns(const CEntryRun* pRun) {
    for (; pRun != nullptr; pRun = pRun->m_pNext) {
        m_nDropped += RunBytes(pRun->m_nBytes);
    }
}

void CEntryArena::DropName(std::size_t nLength) {
    m_nDropped += nLength;
}

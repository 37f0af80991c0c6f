// SPDX-License-Identifier: MIT
#include "entryarena.h"

#include <cstring>
#include <new>

namespace {

constexpr std::size_t RunBytes(std::size_t nRecordBytes) {
    // Runs stay aligned for their headers.
    constexpr std::size_t kAlign = alignof(CEntryRun);
    return (sizeof(CEntryRun) + nRecordBytes + kAlign - 1) / kAlign * kAlign;
}

}  // namespace

CEntryRun* CEntryArena::AddRun(std::uint32_t nSequence, std::uint32_t nEntries,
                               std::string_view records) {
    const std::size_t nBytes = RunBytes(records.size());
    char* pRoom = nullptr;
    {
        std::lock_guard lock(m_mutex);
        if (nBytes > m_nFree) {
            // A run larger than a chunk (a folder of many thousand entries read as one) gets
            // one of its own; the last chunk's room stays for the next.
            const bool bOwnChunk = nBytes > kChunkBytes / 4;
            // Not zeroed: a chunk's pages are touched only as runs fill them.
            auto pChunk = std::make_unique_for_overwrite<char[]>(bOwnChunk ? nBytes : kChunkBytes);
            pRoom = pChunk.get();
            if (!bOwnChunk) {
                m_pFree = pRoom + nBytes;
                m_nFree = kChunkBytes - nBytes;
            }
            m_chunks.push_back(std::move(pChunk));
        } else {
            pRoom = m_pFree;
            m_pFree += nBytes;
            m_nFree -= nBytes;
        }
        m_nUsed += nBytes;
    }
    auto* pRun = new (pRoom) CEntryRun{.m_nSequence = nSequence,
                                       .m_nEntries = nEntries,
                                       .m_nBytes = static_cast<std::uint32_t>(records.size())};
    std::memcpy(pRoom + sizeof(CEntryRun), records.data(), records.size());
    return pRun;
}

void CEntryArena::Drop(const CEntryRun* pRun) {
    for (; pRun != nullptr; pRun = pRun->m_pNext) {
        m_nDropped += RunBytes(pRun->m_nBytes);
    }
}

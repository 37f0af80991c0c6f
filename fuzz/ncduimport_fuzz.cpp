// SPDX-License-Identifier: MIT
// Reads arbitrary bytes as an export of the terminal viewers, gzip or not. Besides crashes and
// sanitizer reports, it checks that what reads is whole: a message or figures, never both,
// figures that add up, and each child once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <unordered_set>

#include "files/ncduimport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(pData), nSize));
    CNcduImport::CLimits limits;
    limits.m_nMaxBytes = 1 << 20;
    limits.m_nMaxDepth = 1000;
    limits.m_nMaxPath = 4096;
    limits.m_nMaxToken = 8192;
    CImportFailure failure;
    const auto exported = CNcduImport::Read(in, limits, failure);
    if (exported.has_value() == (failure.m_eReason != EImportReason::kNone)) {
        std::abort();
    }
    if (exported) {
        const CScanResult result = exported->ListFolder();
        ByteCount nTotal = 0;
        std::unordered_set<std::string> names;
        bool bRepeated = false;
        const CUsageEntryList& entries = result.m_entries;
        for (POSITION pos = entries.GetHeadPosition(); pos != 0;) {
            const CUsageEntry& entry = entries.GetNext(pos);
            nTotal += entry.m_nBytes;
            bRepeated |= !names.insert(entry.m_strName).second;
        }
        if (bRepeated || nTotal != result.m_nTotalBytes ||
            nTotal != exported->GetFolder().m_bytes.Get() ||
            static_cast<std::uint64_t>(entries.GetCount()) > exported->m_nItems) {
            std::abort();
        }
    }
    return 0;
}

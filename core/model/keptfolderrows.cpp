// SPDX-License-Identifier: MIT
#include "model/keptfolderrows.h"

#include <cerrno>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>

#include "model/kepttree.h"

namespace {

using CSeenInodes = std::unordered_set<CFolderIdentity, CFolderIdentityHash>;

// The disk bytes of the files with several names below folder that no earlier child
// holds: each inode counts once, for the first child in listing order.
ByteCount FirstLinkedBytes(const CKeptFolder& folder, CSeenInodes& seen) {
    ByteCount nBytes = 0;
    CKeptTree::ForEachFolderBelow(
        folder, [](const CKeptFolder& child) { return child.m_nLinkedFilesBelow != 0; },
        [&](const CKeptFolder& next) {
            CKeptTree::ForEachLinkedFile(
                next, [&](const CFolderIdentity& identity, std::uint64_t nAllocated) {
                    if (seen.insert(identity).second) {
                        nBytes += nAllocated;
                    }
                });
        });
    return nBytes;
}

}  // namespace

void CKeptFolderRows::List(const CKeptTree& tree, const CKeptFolder& folder, CScanResult& result,
                           bool bRules) {
    result.m_entries.RemoveAll();
    result.m_nScanError = folder.m_nOpenError;
    result.m_nUnreadableFolders =
        folder.m_bIncomplete || (folder.m_nOpenError != 0 && folder.m_nOpenError != ENOENT) ? 1 : 0;
    std::map<std::string_view, const CKeptFolder*, std::less<>> kept;
    for (const CKeptFolder* pChild : folder.Children()) {
        kept.emplace(pChild->GetName(), pChild);
    }
    const std::uint64_t nGeneration = tree.GetGeneration();
    const bool bKnown = m_pListed == &folder && m_nListedGeneration == nGeneration;
    CSeenInodes seen;
    if (!bKnown) {
        m_listedDiskBytes.clear();
        seen.reserve(folder.m_nLinkedFilesBelow);
        m_nListedExcluded = bRules ? tree.CountExcludedBelow(folder) : 0;
    }
    result.m_nExcludedItems = m_nListedExcluded;
    std::size_t nRow = 0;
    CKeptTree::ForEachEntry(folder, [&](const CKeptEntry& record) {
        CUsageEntry entry{.m_strName = std::string(record.m_name),
                          .m_bExcluded = record.m_bExcluded};
        if (record.IsFolder()) {
            entry.m_bFolder = 1;
            const auto it = record.m_bExcluded ? kept.end() : kept.find(record.m_name);
            entry.m_bExcluded = entry.m_bExcluded || (it != kept.end() && it->second->m_bCache);
            if (it != kept.end() && !entry.m_bExcluded) {
                entry.m_nBytes = it->second->m_bytes.Get();
                entry.m_nDiskBytes =
                    bKnown ? m_listedDiskBytes[nRow]
                           : it->second->m_nDiskBytes + FirstLinkedBytes(*it->second, seen);
                entry.m_nUnreadable = it->second->m_nUnreadable;
            }
        } else if (!record.m_bUnstatable && !record.m_bExcluded) {
            entry.m_nBytes = record.m_nBytes;
            const bool bFirst =
                bKnown || record.m_nLinks < 2 || seen.insert(record.m_identity).second;
            entry.m_nDiskBytes = bKnown   ? m_listedDiskBytes[nRow]
                                 : bFirst ? record.m_nAllocated
                                          : 0;
        }
        if (!bKnown) {
            m_listedDiskBytes.push_back(entry.m_nDiskBytes);
        }
        ++nRow;
        result.m_entries.AddTail(std::move(entry));
    });
    m_pListed = &folder;
    m_nListedGeneration = nGeneration;
    result.ComputeFigures();
}

ByteCount CKeptFolderRows::DiskBytesBelow(const CKeptFolder& folder) {
    CSeenInodes seen;
    return folder.m_nDiskBytes + FirstLinkedBytes(folder, seen);
}

// SPDX-License-Identifier: MIT
#include "model/keptfolderrows.h"

#include <cerrno>
#include <map>
#include <string>
#include <string_view>

#include "model/kepttree.h"
#include "model/severalnames.h"

namespace {

// The disk bytes of the files with several names below folder whose first names these are.
ByteCount FirstLinkedBytes(const CKeptFolder& folder, CSeveralNames& names) {
    ByteCount nBytes = 0;
    // The count takes in a folder's own files with several names and those at any depth, so a
    // child with zero has nothing in its subtree that could add to the sum.
    CKeptTree::ForEachFolderBelow(
        folder, [](const CKeptFolder& child) { return child.m_nLinkedFilesBelow != 0; },
        [&](const CKeptFolder& next) {
            CKeptTree::ForEachLinkedFile(
                next, [&](const CFolderIdentity& identity, std::uint64_t nAllocated) {
                    if (names.IsFirstName(identity)) {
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
    // A folder that vanished before it was opened (ENOENT) is not counted as unreadable, while
    // EACCES, for example, gives 1.
    result.m_nUnreadableFolders =
        folder.m_bIncomplete || (folder.m_nOpenError != 0 && folder.m_nOpenError != ENOENT) ? 1 : 0;
    // The child chain is not in listing order, since new children go to its front, so each folder
    // record finds its node by name here. The keys are views of the nodes' names.
    std::map<std::string_view, const CKeptFolder*, std::less<>> kept;
    for (const CKeptFolder* pChild : folder.Children()) {
        kept.emplace(pChild->GetName(), pChild);
    }
    const std::uint64_t nGeneration = tree.GetGeneration();
    // The pointer alone would not do: the pool hands a freed node's address out again, and entries
    // can change under the same node. Each such change raises the generation.
    const bool bKnown = m_pListed == &folder && m_nListedGeneration == nGeneration;
    // One set serves all rows, so their order decides who is charged: a file of 4096 bytes named
    // in row 0 and again below the folder in row 3 adds 4096 to row 0 and nothing to row 3.
    CSeveralNames names;  // met in listing order
    if (!bKnown) {
        m_listedDiskBytes.clear();
        names.Reserve(folder.m_nLinkedFilesBelow);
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
            // A cache's record carries no mark of its own; the mark is on its node, so the row
            // takes it from there and stays without figures.
            entry.m_bExcluded = entry.m_bExcluded || (it != kept.end() && it->second->m_bCache);
            if (it != kept.end() && !entry.m_bExcluded) {
                entry.m_nBytes = it->second->m_bytes.Get();
                // m_nDiskBytes leaves out the files with several names, so those not met in an
                // earlier row are added to it.
                entry.m_nDiskBytes =
                    bKnown ? m_listedDiskBytes[nRow]
                           : it->second->m_nDiskBytes + FirstLinkedBytes(*it->second, names);
                entry.m_nUnreadable = it->second->m_nUnreadable;
            }
        } else if (!record.m_bUnstatable && !record.m_bExcluded) {
            entry.m_nBytes = record.m_nBytes;
            // With remembered figures the set is not consulted, and a file with a single name
            // never needs to enter it.
            const bool bFirst = bKnown || !CSeveralNames::Has(record.m_nLinks) ||
                                names.IsFirstName(record.m_identity);
            entry.m_nDiskBytes = bKnown   ? m_listedDiskBytes[nRow]
                                 : bFirst ? record.m_nAllocated
                                          : 0;
        }
        if (!bKnown) {
            // Rows without figures store their zero too, or nRow would point at another entry's
            // figure in the next listing.
            m_listedDiskBytes.push_back(entry.m_nDiskBytes);
        }
        ++nRow;
        result.m_entries.AddTail(std::move(entry));
    });
    m_pListed = &folder;
    m_nListedGeneration = nGeneration;
    result.ComputeFigures();
}

// Starts with an empty set of names, so the result can exceed the folder's row in List, where a
// file shared with an earlier row counts as 0.
ByteCount CKeptFolderRows::DiskBytesBelow(const CKeptFolder& folder) {
    CSeveralNames names;
    return folder.m_nDiskBytes + FirstLinkedBytes(folder, names);
}

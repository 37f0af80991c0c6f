// SPDX-License-Identifier: MIT
#include "model/kepttree.h"

#include <algorithm>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "base/path.h"
#include "model/keptobserver.h"

namespace {

// pFolder and every folder below it, parents first.
std::vector<CKeptFolder*> Subtree(CKeptFolder* pFolder) {
    // The list is its own queue: children are appended while it is walked. It is walked by index
    // because push_back may move the elements and would invalidate an iterator.
    std::vector<CKeptFolder*> folders{pFolder};
    for (std::size_t i = 0; i < folders.size(); ++i) {
        for (CKeptFolder* pChild : folders[i]->Children()) {
            folders.push_back(pChild);
        }
    }
    return folders;
}

// Has to run before FreeNodes, while the nodes can still be read. Without an observer there is
// nothing to do.
void Forget(const std::vector<CKeptFolder*>& folders, CKeptTreeObserver* pObserver) {
    if (pObserver != nullptr) {
        for (CKeptFolder* pFolder : folders) {
            pObserver->FolderLeaving(pFolder);
        }
    }
}

std::uint64_t SaturatingAdd(std::uint64_t nSum, std::uint64_t nAdded) {
    return SaturatedUInt64(static_cast<ByteCount>(nSum) + nAdded);
}

// An unsigned sum that wrapped is smaller than its operands: 4294967290 + 10 gives 4, which is
// below nSum, so the result is held at 4294967295.
std::uint32_t SaturatingAdd32(std::uint32_t nSum, std::uint32_t nAdded) {
    return nSum + nAdded < nSum ? ~0u : nSum + nAdded;
}

}  // namespace

CKeptTree::CKeptTree() : m_pArena(std::make_unique<CEntryArena>()) {}

CKeptTree::~CKeptTree() = default;

// Every node pointer from before is invalid afterwards. NewNode does not count what it makes, so
// the root is counted here.
CKeptFolder* CKeptTree::Reset(const std::string& strPath) {
    Clear();
    m_nFolders = 1;
    m_pRoot = NewNode(strPath);
    return m_pRoot;
}

// The generation is raised, never set back, so that figures remembered for an earlier state cannot
// match a new one. The observer is told first because the nodes are destroyed right after.
void CKeptTree::Clear() {
    ++m_nGeneration;
    if (m_pObserver != nullptr) {
        m_pObserver->TreeCleared();
    }
    m_nodeBlocks.clear();
    // With no block left, a "full" last block makes the next NewNode allocate one instead of
    // reaching for back() of an empty list.
    m_nUsedInLastBlock = kNodesPerBlock;
    m_pFreeNodes = nullptr;
    m_pArena = std::make_unique<CEntryArena>();
    m_excludedRecords.clear();
    m_nFolders = 0;
    m_pRoot = nullptr;
}

// Takes a freed node if there is one, else the next of the last block. The node comes back
// unlinked and uncounted; both are up to the caller.
CKeptFolder* CKeptTree::NewNode(std::string_view name) {
    CKeptFolder* pNode = m_pFreeNodes;
    if (pNode != nullptr) {
        m_pFreeNodes = pNode->m_pNextSibling;
        // Rebuilding the node in place sets every field to its default, m_bFree and the atomics
        // included, which could not be assigned as a whole. The free list's link had to be read
        // before this.
        pNode->~CKeptFolder();
        new (pNode) CKeptFolder();
    } else {
        if (m_nUsedInLastBlock == kNodesPerBlock) {
            m_nodeBlocks.push_back(std::make_unique<CKeptFolder[]>(kNodesPerBlock));
            m_nUsedInLastBlock = 0;
        }
        pNode = &m_nodeBlocks.back()[m_nUsedInLastBlock++];
    }
    pNode->m_pName = m_pArena->AddName(name);
    pNode->m_nNameLength = static_cast<std::uint32_t>(name.size());
    return pNode;
}

// The nodes must already be out of their parents' chains, and the list must hold the whole
// subtree: m_pNextSibling becomes the free list's link here, so the children could not be found by
// walking afterwards.
void CKeptTree::FreeNodes(const std::vector<CKeptFolder*>& folders) {
    ++m_nGeneration;
    for (CKeptFolder* pFolder : folders) {
        DropEntries(pFolder);
        m_pArena->DropName(pFolder->m_nNameLength);
        pFolder->m_pFirstChild = nullptr;
        pFolder->m_bFree = true;
        pFolder->m_pNextSibling = m_pFreeNodes;
        m_pFreeNodes = pFolder;
    }
    m_nFolders -= folders.size();
}

// The child goes to the front of the chain, which needs no walk but leaves the children in reverse
// order of adding. An existing child of that name is not looked for, and no totals change.
CKeptFolder* CKeptTree::AddChild(CKeptFolder* pParent, std::string_view name) {
    ++m_nGeneration;
    std::lock_guard lock(m_mutex);
    CKeptFolder* pChild = NewNode(name);
    pChild->m_pParent = pParent;
    pChild->m_pNextSibling = pParent->m_pFirstChild;
    pParent->m_pFirstChild = pChild;
    ++m_nFolders;
    return pChild;
}

void CKeptTree::AddEntries(CKeptFolder* pFolder, std::uint32_t nSequence,
                           const CEntryRecords& records) {
    ++m_nGeneration;
    CEntryRun* pRun = m_pArena->AddRun(nSequence, records.Get());
    // The offset kLinkedFiles sorts these runs behind those of the entries in the one chain that
    // both share.
    CEntryRun* pLinked =
        records.GetLinkedFiles().empty()
            ? nullptr
            : m_pArena->AddRun(CEntryRun::kLinkedFiles + nSequence, records.GetLinkedFiles());
    std::lock_guard lock(m_mutex);
    InsertRun(pFolder, pRun);
    if (pLinked != nullptr) {
        InsertRun(pFolder, pLinked);
    }
    if (records.GetExcludedCount() != 0) {
        // A listing may come in several parts, each with its own count, so they add up.
        m_excludedRecords[pFolder] += records.GetExcludedCount();
    }
}

// Keeps the chain in ascending m_nSequence whatever order the parts come in: 1 arriving after 0
// and 2 goes between them. Walking by the address of the link lets the head be replaced like any
// other.
void CKeptTree::InsertRun(CKeptFolder* pFolder, CEntryRun* pRun) {
    CEntryRun** ppNext = &pFolder->m_pRuns;
    while (*ppNext != nullptr && (*ppNext)->m_nSequence < pRun->m_nSequence) {
        ppNext = &(*ppNext)->m_pNext;
    }
    pRun->m_pNext = *ppNext;
    *ppNext = pRun;
}

void CKeptTree::DropEntries(CKeptFolder* pFolder) {
    ++m_nGeneration;
    m_pArena->DropRuns(pFolder->m_pRuns);
    pFolder->m_pRuns = nullptr;
    if (!m_excludedRecords.empty()) {
        // The map is keyed by the node's address. A count left behind would pass to the next
        // folder that gets this node from the pool.
        m_excludedRecords.erase(pFolder);
    }
}

std::uint64_t CKeptTree::CountExcludedBelow(const CKeptFolder& folder) const {
    std::uint64_t nExcluded = 0;
    for (const CKeptFolder* pFolder : SubtreeOf(folder, [](const CKeptFolder&) { return true; })) {
        // A cache's folder counts as one item left out, but not when it is the folder asked about.
        // Two excluded records and one cache below give 3.
        nExcluded += pFolder->m_bCache && pFolder != &folder ? 1 : 0;
        if (const auto it = m_excludedRecords.find(pFolder); it != m_excludedRecords.end()) {
            nExcluded += it->second;
        }
    }
    return nExcluded;
}

// Copies the live names and entries to a new arena once the dropped bytes reach both 4 MiB and the
// used bytes: with 10 MiB used it waits for 10 MiB dropped. Only what hangs below m_pRoot is
// copied, so it must not run between Detach and Attach: the detached nodes would point into the
// arena that is released at the end.
void CKeptTree::CompactEntries() {
    constexpr std::size_t kWorthIt = 4 << 20;
    if (m_pRoot == nullptr ||
        m_pArena->GetDroppedBytes() < std::max(kWorthIt, m_pArena->GetUsedBytes())) {
        return;
    }
    auto pFresh = std::make_unique<CEntryArena>();
    for (CKeptFolder* pFolder : Subtree(m_pRoot)) {
        pFolder->m_pName = pFresh->AddName(pFolder->GetName());
        if (pFolder->m_pRuns != nullptr) {
            CEntryRecords records;
            // The records are decoded and written anew, not joined as bytes, because each run
            // measures its first time from the fixed start and the later ones from the time
            // before. All parts thus become one run, in the same order.
            ForEachEntry(*pFolder, [&](const CKeptEntry& entry) { records.Add(entry); });
            pFolder->m_pRuns = pFresh->AddRun(0, records.Get());
            if (!records.GetLinkedFiles().empty()) {
                pFolder->m_pRuns->m_pNext =
                    pFresh->AddRun(CEntryRun::kLinkedFiles, records.GetLinkedFiles());
            }
        }
    }
    // The old arena has to live until here, as the names and records copied above are read from
    // it. The nodes keep their addresses, so m_excludedRecords still fits.
    m_pArena = std::move(pFresh);
}

// Turns pFolder into a folder without content but leaves it in its place, with its name and
// identity. The totals must be taken before anything changes, as the parents are corrected by the
// difference.
void CKeptTree::Empty(CKeptFolder* pFolder) {
    const CTotals before = TotalsOf(*pFolder);
    std::vector<CKeptFolder*> folders = Subtree(pFolder);
    // The observer is told of pFolder as well, although its node stays.
    Forget(folders, m_pObserver);
    DropEntries(pFolder);
    folders.erase(folders.begin());  // pFolder itself stays
    FreeNodes(folders);
    pFolder->m_pFirstChild = nullptr;
    pFolder->m_ownBytes.Reset();
    pFolder->m_nOwnDiskBytes = 0;
    pFolder->m_nOwnFiles = 0;
    pFolder->m_nOwnLinkedFiles = 0;
    pFolder->m_bIncomplete = false;
    pFolder->m_bDirty = false;
    pFolder->m_bUnread = false;
    pFolder->m_bCache = false;
    ComputeFolderTotals(*pFolder);
    // Needs the folder's new totals, so it comes after they are computed.
    MoveParentTotals(*pFolder, before);
}

// Makes strPath the root above the present one, keeping all that was read. With the root "/a/b/c"
// and strPath "/a", the rest is "b/c": a node "b" is made, marked unread like the new root, and
// the old root becomes its child "c". Returns false and changes nothing if there is no tree or the
// root does not lie below strPath.
bool CKeptTree::GraftUnder(const std::string& strPath) {
    if (m_pRoot == nullptr) {
        return false;
    }
    const std::string strPrefix = FolderPrefix(strPath);
    // A copy, as the old root's name is given up below while rest still views this string.
    const std::string strRoot(m_pRoot->GetName());
    if (!strRoot.starts_with(strPrefix) || strRoot.size() == strPrefix.size()) {
        return false;
    }
    CKeptFolder* pOld = m_pRoot;
    m_pRoot = NewNode(strPath);
    m_pRoot->m_bUnread = true;
    ++m_nFolders;
    CKeptFolder* pParent = m_pRoot;
    std::string_view rest = std::string_view(strRoot).substr(strPrefix.size());
    // Makes a folder for each part but the last, which stays in rest as the old root's new name.
    for (std::size_t nSlash; (nSlash = rest.find('/')) != std::string_view::npos;
         rest.remove_prefix(nSlash + 1)) {
        pParent = AddChild(pParent, rest.substr(0, nSlash));
        pParent->m_bUnread = true;
    }
    m_pArena->DropName(pOld->m_nNameLength);
    pOld->m_pName = m_pArena->AddName(rest);
    pOld->m_nNameLength = static_cast<std::uint32_t>(rest.size());
    pOld->m_pParent = pParent;
    pOld->m_pNextSibling = pParent->m_pFirstChild;
    pParent->m_pFirstChild = pOld;
    // Goes from the lowest new folder up, so each one sums children whose totals are final. Those
    // of the old root are unchanged by the move.
    for (CKeptFolder* pNew = pParent; pNew != nullptr; pNew = pNew->m_pParent) {
        ComputeFolderTotals(*pNew);
    }
    pParent->MarkStale();
    return true;
}

// The parents' totals still include the child afterwards; correcting them is left to the caller.
void CKeptTree::RemoveChild(CKeptFolder* pParent, CKeptFolder* pChild) {
    Detach(pParent, pChild);
    Drop(pChild);
}

// Only unlinks: the subtree keeps its entries, it still counts in m_nFolders and the observer is
// not told. So it can be put elsewhere with Attach or given up with Drop.
void CKeptTree::Detach(CKeptFolder* pParent, CKeptFolder* pChild) {
    ++m_nGeneration;
    CKeptFolder** ppNext = &pParent->m_pFirstChild;
    while (*ppNext != nullptr && *ppNext != pChild) {
        ppNext = &(*ppNext)->m_pNextSibling;
    }
    if (*ppNext != nullptr) {
        *ppNext = pChild->m_pNextSibling;
    }
    pChild->m_pParent = nullptr;
    pChild->m_pNextSibling = nullptr;
}

void CKeptTree::Attach(CKeptFolder* pParent, CKeptFolder* pChild, std::string_view name) {
    ++m_nGeneration;
    // A move under the same name keeps the stored one. Otherwise the old length is reported to the
    // arena before it is overwritten.
    if (pChild->GetName() != name) {
        m_pArena->DropName(pChild->m_nNameLength);
        pChild->m_pName = m_pArena->AddName(name);
        pChild->m_nNameLength = static_cast<std::uint32_t>(name.size());
    }
    pChild->m_pParent = pParent;
    pChild->m_pNextSibling = pParent->m_pFirstChild;
    pParent->m_pFirstChild = pChild;
}

// The folder must be out of its parent's chain, or that chain would run on into the free list.
void CKeptTree::Drop(CKeptFolder* pDetached) {
    const std::vector<CKeptFolder*> folders = Subtree(pDetached);
    Forget(folders, m_pObserver);
    FreeNodes(folders);
}

// Children before parents, without recursion: trees can be deep.
void CKeptTree::ComputeTotals(CKeptFolder* pFolder) {
    if (pFolder == nullptr) {
        return;
    }
    const std::vector<CKeptFolder*> order = Subtree(pFolder);
    // Subtree puts parents first, so going backwards each folder finds its children's totals done.
    // The parents of pFolder itself are not updated.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        ComputeFolderTotals(**it);
    }
}

// Reads only the direct children's totals, which must be up to date, and overwrites the folder's
// own with the sum.
void CKeptTree::ComputeFolderTotals(CKeptFolder& folder) {
    ByteCount nBytes = folder.m_ownBytes.Get();
    folder.m_nDiskBytes = folder.m_nOwnDiskBytes;
    folder.m_nUnreadable = folder.m_bIncomplete ? 1 : 0;
    folder.m_nLinkedFilesBelow = folder.m_nOwnLinkedFiles;
    folder.m_nFilesBelow = folder.m_nOwnFiles;
    folder.m_nFoldersBelow = 0;
    folder.m_bStaleBelow = folder.NeedsReading();
    for (const CKeptFolder* pChild : folder.Children()) {
        nBytes += pChild->m_bytes.Get();
        folder.m_nDiskBytes = SaturatingAdd(folder.m_nDiskBytes, pChild->m_nDiskBytes);
        folder.m_nUnreadable += pChild->m_nUnreadable;
        folder.m_nLinkedFilesBelow += pChild->m_nLinkedFilesBelow;
        folder.m_nFilesBelow = SaturatingAdd32(folder.m_nFilesBelow, pChild->m_nFilesBelow);
        // The child itself is the one added: children with 3 and 0 folders below them give 5.
        folder.m_nFoldersBelow += pChild->m_nFoldersBelow + 1;
        folder.m_bStaleBelow = folder.m_bStaleBelow || pChild->m_bStaleBelow;
    }
    folder.m_bytes.Set(nBytes);
}

CKeptTree::CTotals CKeptTree::TotalsOf(const CKeptFolder& folder) {
    // Counts the folder itself among the folders, as its parents do.
    return {folder.m_bytes.Get(),       folder.m_nDiskBytes,  folder.m_nFilesBelow,
            folder.m_nFoldersBelow + 1, folder.m_nUnreadable, folder.m_nLinkedFilesBelow};
}

// The counts wrap around as unsigned numbers do, so a change can be added whichever way it
// goes; a sum that saturated stays saturated.
void CKeptTree::MoveParentTotals(const CKeptFolder& folder, const CTotals& before) {
    const CTotals after = TotalsOf(folder);
    for (CKeptFolder* pParent = folder.m_pParent; pParent != nullptr;
         pParent = pParent->m_pParent) {
        pParent->m_bytes.Set(pParent->m_bytes.Get() + after.m_nBytes - before.m_nBytes);
        // How far a saturated sum went past the limit is not known, so subtracting from it would
        // give a false figure.
        if (pParent->m_nDiskBytes != ~std::uint64_t{0}) {
            pParent->m_nDiskBytes = SaturatedUInt64(static_cast<ByteCount>(pParent->m_nDiskBytes) +
                                                    after.m_nDiskBytes - before.m_nDiskBytes);
        }
        pParent->m_nFilesBelow += after.m_nFiles - before.m_nFiles;
        pParent->m_nFoldersBelow += after.m_nFolders - before.m_nFolders;
        pParent->m_nUnreadable += after.m_nUnreadable - before.m_nUnreadable;
        pParent->m_nLinkedFilesBelow += after.m_nLinkedFiles - before.m_nLinkedFiles;
    }
}

// Walks the chain, so its cost grows with the number of children; nullptr if none has the name.
CKeptFolder* CKeptTree::FindChild(const CKeptFolder& folder, std::string_view name) {
    for (CKeptFolder* pChild : folder.Children()) {
        if (pChild->GetName() == name) {
            return pChild;
        }
    }
    return nullptr;
}

bool CKeptTree::IsBelow(std::string_view strPath, std::string_view strFolder) {
    return strPath != strFolder && IsBelowOrSame(strPath, strFolder);
}

std::string CKeptTree::PathOf(const CKeptFolder& folder) {
    std::vector<std::string_view> names;
    // Collects from the folder up, so the last name is the root's, which is a full path.
    for (const CKeptFolder* pFolder = &folder; pFolder != nullptr; pFolder = pFolder->m_pParent) {
        names.push_back(pFolder->GetName());
    }
    return PathFromNames(names);
}

CKeptFolder* CKeptTree::Find(const std::string& strPath) const {
    return Descend(strPath, false);
}

CKeptFolder* CKeptTree::FindNearest(const std::string& strPath) const {
    return Descend(strPath, true);
}

// Both lookups share this walk, one name at a time. With "b" kept in "/a", the path "/a/b/c/d"
// gives nullptr from Find and "b" from FindNearest. A path outside the root gives nullptr either
// way.
CKeptFolder* CKeptTree::Descend(const std::string& strPath, bool bNearest) const {
    if (m_pRoot == nullptr) {
        return nullptr;
    }
    const std::string_view root = m_pRoot->GetName();
    if (strPath == root) {
        return m_pRoot;
    }
    // Comparing with the prefix, not the bare name, keeps "/a/bc" from passing as something below
    // "/a/b".
    const std::string strPrefix = FolderPrefix(root);
    if (!strPath.starts_with(strPrefix)) {
        return nullptr;
    }
    std::string_view rest = std::string_view(strPath).substr(strPrefix.size());
    CKeptFolder* pFolder = m_pRoot;
    while (pFolder != nullptr && !rest.empty()) {
        const std::size_t nSlash = rest.find('/');
        // For the last part nSlash is npos, and substr then takes all that is left.
        CKeptFolder* pChild = FindChild(*pFolder, rest.substr(0, nSlash));
        if (pChild == nullptr && bNearest) {
            break;
        }
        pFolder = pChild;
        rest = nSlash == std::string_view::npos ? std::string_view() : rest.substr(nSlash + 1);
    }
    return pFolder;
}

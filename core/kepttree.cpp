// SPDX-License-Identifier: MIT
#include "kepttree.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "folderwatcher.h"

namespace {

// pFolder and every folder below it, parents first.
std::vector<CKeptFolder*> Subtree(CKeptFolder* pFolder) {
    std::vector<CKeptFolder*> folders{pFolder};
    for (std::size_t i = 0; i < folders.size(); ++i) {
        for (const auto& pChild : folders[i]->m_children) {
            folders.push_back(pChild.get());
        }
    }
    return folders;
}

void Forget(const std::vector<CKeptFolder*>& folders, CFolderWatcher* pWatcher) {
    if (pWatcher != nullptr) {
        for (CKeptFolder* pFolder : folders) {
            pWatcher->Forget(pFolder);
        }
    }
}

}  // namespace

CKeptFolder* CKeptTree::Reset(const std::string& strPath) {
    m_pRoot = std::make_unique<CKeptFolder>(nullptr, strPath);
    m_pArena = std::make_unique<CEntryArena>();  // after the nodes that used it
    m_nFolders = 1;
    return m_pRoot.get();
}

CKeptFolder* CKeptTree::AddChild(CKeptFolder* pParent, std::string strName) {
    auto pChild = std::make_unique<CKeptFolder>(pParent, std::move(strName));
    std::lock_guard lock(m_mutex);
    ++m_nFolders;
    return pParent->m_children.emplace_back(std::move(pChild)).get();
}

void CKeptTree::AddLinkedFile(CKeptFolder* pFolder, const CFolderIdentity& identity,
                              std::uint64_t nAllocated) {
    std::lock_guard lock(m_mutex);
    pFolder->m_linkedFiles.emplace_back(identity, nAllocated);
}

void CKeptTree::AddEntries(CKeptFolder* pFolder, std::uint32_t nSequence, std::uint32_t nEntries,
                           std::string_view records) {
    CEntryRun* pRun = m_pArena->AddRun(nSequence, nEntries, records);
    std::lock_guard lock(m_mutex);
    CEntryRun** ppNext = &pFolder->m_pRuns;
    while (*ppNext != nullptr && (*ppNext)->m_nSequence < nSequence) {
        ppNext = &(*ppNext)->m_pNext;
    }
    pRun->m_pNext = *ppNext;
    *ppNext = pRun;
}

void CKeptTree::DropEntries(CKeptFolder* pFolder) {
    m_pArena->Drop(pFolder->m_pRuns);
    pFolder->m_pRuns = nullptr;
}

void CKeptTree::DropSubtreeEntries(const std::vector<CKeptFolder*>& folders) {
    for (CKeptFolder* pFolder : folders) {
        DropEntries(pFolder);
    }
}

void CKeptTree::CompactEntries() {
    constexpr std::size_t kWorthIt = 4 << 20;
    if (!m_pRoot || m_pArena->GetDroppedBytes() < std::max(kWorthIt, m_pArena->GetUsedBytes())) {
        return;
    }
    auto pFresh = std::make_unique<CEntryArena>();
    std::string strRecords;
    for (CKeptFolder* pFolder : Subtree(m_pRoot.get())) {
        strRecords.clear();
        std::uint32_t nEntries = 0;
        for (const CEntryRun* pRun = pFolder->m_pRuns; pRun != nullptr; pRun = pRun->m_pNext) {
            strRecords.append(pRun->GetRecords(), pRun->m_nBytes);
            nEntries += pRun->m_nEntries;
        }
        pFolder->m_pRuns =
            pFolder->m_pRuns != nullptr ? pFresh->AddRun(0, nEntries, strRecords) : nullptr;
    }
    m_pArena = std::move(pFresh);
}

void CKeptTree::Empty(CKeptFolder* pFolder, CFolderWatcher* pWatcher) {
    const std::vector<CKeptFolder*> folders = Subtree(pFolder);
    Forget(folders, pWatcher);
    DropSubtreeEntries(folders);
    m_nFolders -= folders.size() - 1;
    pFolder->m_children.clear();
    pFolder->m_linkedFiles.clear();
    pFolder->m_ownBytes.Reset();
    pFolder->m_ownDiskBytes.Reset();
    pFolder->m_nOwnFiles = 0;
    pFolder->m_bIncomplete = false;
    pFolder->m_bDirty = false;
    pFolder->m_bUnread = false;
}

bool CKeptTree::GraftUnder(const std::string& strPath) {
    if (!m_pRoot) {
        return false;
    }
    const std::string strPrefix = strPath == "/" ? strPath : strPath + '/';
    const std::string strRoot = m_pRoot->m_strName;
    if (!strRoot.starts_with(strPrefix) || strRoot.size() == strPrefix.size()) {
        return false;
    }
    std::unique_ptr<CKeptFolder> pOld = std::move(m_pRoot);
    const std::size_t nFolders = m_nFolders;
    m_pRoot = std::make_unique<CKeptFolder>(nullptr, strPath);
    m_nFolders = 1;
    CKeptFolder* pParent = m_pRoot.get();
    pParent->m_bUnread = true;
    std::string_view rest = std::string_view(strRoot).substr(strPrefix.size());
    for (std::size_t nSlash; (nSlash = rest.find('/')) != std::string_view::npos;
         rest.remove_prefix(nSlash + 1)) {
        pParent = AddChild(pParent, std::string(rest.substr(0, nSlash)));
        pParent->m_bUnread = true;
    }
    pOld->m_pParent = pParent;
    pOld->m_strName = std::string(rest);
    pParent->m_children.push_back(std::move(pOld));
    m_nFolders += nFolders;
    pParent->MarkStale();
    return true;
}

void CKeptTree::RemoveChild(CKeptFolder* pParent, CKeptFolder* pChild, CFolderWatcher* pWatcher) {
    const std::vector<CKeptFolder*> folders = Subtree(pChild);
    Forget(folders, pWatcher);
    DropSubtreeEntries(folders);
    m_nFolders -= folders.size();
    std::erase_if(pParent->m_children, [pChild](const auto& p) { return p.get() == pChild; });
}

// Children before parents, without recursion: trees can be deep.
void CKeptTree::ComputeTotals(CKeptFolder* pFolder) {
    if (pFolder == nullptr) {
        return;
    }
    const std::vector<CKeptFolder*> order = Subtree(pFolder);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        ComputeFolderTotals(**it);
    }
}

void CKeptTree::ComputeFolderTotals(CKeptFolder& folder) {
    folder.m_nBytes = folder.m_ownBytes.Get();
    folder.m_nDiskBytes = folder.m_ownDiskBytes.Get();
    folder.m_nUnreadable = folder.m_bIncomplete ? 1 : 0;
    folder.m_nLinkedFilesBelow = folder.m_linkedFiles.size();
    folder.m_nFilesBelow = folder.m_nOwnFiles;
    folder.m_nFoldersBelow = folder.m_children.size();
    folder.m_bStaleBelow = folder.NeedsReading();
    for (const auto& pChild : folder.m_children) {
        folder.m_nBytes += pChild->m_nBytes;
        folder.m_nDiskBytes += pChild->m_nDiskBytes;
        folder.m_nUnreadable += pChild->m_nUnreadable;
        folder.m_nLinkedFilesBelow += pChild->m_nLinkedFilesBelow;
        folder.m_nFilesBelow += pChild->m_nFilesBelow;
        folder.m_nFoldersBelow += pChild->m_nFoldersBelow;
        folder.m_bStaleBelow = folder.m_bStaleBelow || pChild->m_bStaleBelow;
    }
}

void CKeptTree::ComputeParentTotals(CKeptFolder* pFolder) {
    for (CKeptFolder* pParent = pFolder->m_pParent; pParent != nullptr;
         pParent = pParent->m_pParent) {
        ComputeFolderTotals(*pParent);
    }
}

CKeptFolder* CKeptTree::Find(const std::string& strPath) const {
    if (!m_pRoot) {
        return nullptr;
    }
    const std::string& strRoot = m_pRoot->m_strName;
    if (strPath == strRoot) {
        return m_pRoot.get();
    }
    const std::string strPrefix = strRoot == "/" ? strRoot : strRoot + '/';
    if (!strPath.starts_with(strPrefix)) {
        return nullptr;
    }
    std::string_view rest = std::string_view(strPath).substr(strPrefix.size());
    CKeptFolder* pFolder = m_pRoot.get();
    while (pFolder != nullptr && !rest.empty()) {
        const std::size_t nSlash = rest.find('/');
        const std::string_view name = rest.substr(0, nSlash);
        CKeptFolder* pNext = nullptr;
        for (const auto& pChild : pFolder->m_children) {
            if (pChild->m_strName == name) {
                pNext = pChild.get();
                break;
            }
        }
        pFolder = pNext;
        rest = nSlash == std::string_view::npos ? std::string_view() : rest.substr(nSlash + 1);
    }
    return pFolder;
}

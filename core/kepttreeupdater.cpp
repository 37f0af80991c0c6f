// SPDX-License-Identifier: MIT
#include "kepttreeupdater.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "folderreader.h"
#include "scanwaiter.h"

namespace {

std::string ChildPath(const std::string& strFolder, std::string_view name) {
    return (strFolder.ends_with('/') ? strFolder : strFolder + '/') + std::string(name);
}

bool IsUnwatchedBelow(const CMountTree::CNode* pMounts, bool bParentUnwatched) {
    return bParentUnwatched || (pMounts != nullptr && pMounts->m_bUnwatched);
}

std::size_t DepthOf(const CKeptFolder* pFolder) {
    std::size_t nDepth = 0;
    for (; pFolder->m_pParent != nullptr; pFolder = pFolder->m_pParent) {
        ++nDepth;
    }
    return nDepth;
}

}  // namespace

// Only the folders marked stale are visited, children before parents, so that each one's
// totals are summed again from its sub-folders' once these are up to date; what is new
// below them is placed afterwards, moved or walked, and its parents summed again.
void CKeptTreeUpdater::Update(CKeptFolder* pFolder, const std::string& strPath,
                              CScanWaiter* pWaiter) {
    m_strUpdating = strPath;
    m_counts = {};
    if (pFolder->m_bStaleBelow) {
        // Mount points are no events: the table is read again, so that a new sub-folder
        // that is a kernel file system or a loop of bind mounts is left out as a walk leaves
        // it out.
        m_pMounts = CMountTree::Read(m_listing, strPath);
        VisitStale(pFolder, strPath, m_pMounts->Root(), m_pMounts->IsRootUnwatched());
        PlaceNewFolders();
        RunWalks(pWaiter);
        for (const auto& [identity, pDetached] : std::exchange(m_detached, {})) {
            m_tree.Drop(pDetached);  // left the tree, or came back where nothing knew it
        }
        ComputeTouchedTotals();
        m_pMounts.reset();
    }
    CKeptTree::ComputeParentTotals(pFolder);
}

void CKeptTreeUpdater::VisitStale(CKeptFolder* pFolder, const std::string& strPath,
                                  const CMountTree::CNode* pMounts, bool bUnwatched) {
    struct CPending {
        CKeptFolder* m_pFolder;
        std::string m_strPath;
        const CMountTree::CNode* m_pMounts;
        bool m_bUnwatched;
        bool m_bRead = false;  // its own part is done; its totals wait for its sub-folders
    };
    std::vector<CPending> pending{{pFolder, strPath, pMounts, bUnwatched}};
    while (!pending.empty()) {
        CPending& next = pending.back();
        if (next.m_bRead || m_scanner.GetProgress().IsAbortRequested()) {
            // Stopped: what was not reached keeps its marks, for the next update.
            CKeptTree::ComputeFolderTotals(*next.m_pFolder);
            pending.pop_back();
            continue;
        }
        next.m_bRead = true;
        CKeptFolder* pNext = next.m_pFolder;
        const bool bWalk = (pNext->m_nWatch < 0 && !pNext->m_bUnread) || pNext->m_bIncomplete;
        if (bWalk || ((pNext->m_bDirty || pNext->m_bUnread) &&
                      !Relist(pNext, next.m_strPath, next.m_pMounts, next.m_bUnwatched))) {
            QueueWalk(pNext, next.m_strPath, next.m_pMounts, next.m_bUnwatched);
            pending.pop_back();
            continue;
        }
        const std::string strFolderPath = next.m_strPath;
        const CMountTree::CNode* pFolderMounts = next.m_pMounts;
        const bool bFolderUnwatched = next.m_bUnwatched;
        for (CKeptFolder* pChild : pNext->Children()) {
            if (pChild->m_bStaleBelow) {
                const CMountTree::CNode* pChildMounts =
                    CMountTree::FindChild(pFolderMounts, pChild->GetName());
                pending.push_back({pChild, ChildPath(strFolderPath, pChild->GetName()),
                                   pChildMounts, IsUnwatchedBelow(pChildMounts, bFolderUnwatched)});
            }
        }
    }
}

void CKeptTreeUpdater::QueueWalk(CKeptFolder* pFolder, const std::string& strPath,
                                 const CMountTree::CNode* pMounts, bool bUnwatched) {
    m_tree.Empty(pFolder);
    m_walks.push_back({pFolder, strPath, pMounts, bUnwatched});
}

// A new sub-folder that is one that left its listing in this update moves with its nodes
// and watches (they follow the inode); it is brought up to date where it is now, which may
// find more. The rest are walked.
void CKeptTreeUpdater::PlaceNewFolders() {
    while (!m_newFolders.empty()) {
        for (CNewFolder& folder : std::exchange(m_newFolders, {})) {
            CKeptFolder* pParent = folder.m_pParent;
            if (m_scanner.GetProgress().IsAbortRequested()) {
                pParent->m_bDirty = true;  // the rest of its new sub-folders next time
                pParent->MarkStale();
                continue;
            }
            m_touched.push_back(pParent);
            const auto it = folder.m_pMounts == nullptr
                                ? m_detached.find({pParent->m_identity.m_nDevice, folder.m_nInode})
                                : m_detached.end();
            if (it == m_detached.end()) {
                QueueWalk(m_tree.AddChild(pParent, folder.m_strName), folder.m_strPath,
                          folder.m_pMounts, folder.m_bUnwatched);
                continue;
            }
            CKeptFolder* pMoved = it->second;
            m_detached.erase(it);
            m_tree.Attach(pParent, pMoved, folder.m_strName);
            ++m_counts.m_nMoved;
            if (pMoved->m_bStaleBelow) {
                VisitStale(pMoved, folder.m_strPath, folder.m_pMounts, folder.m_bUnwatched);
            }
        }
    }
}

void CKeptTreeUpdater::RunWalks(CScanWaiter* pWaiter) {
    if (m_walks.empty()) {
        return;
    }
    m_counts.m_nWalked = m_walks.size();
    m_scanner.BeginWalksInto(m_walks, m_strUpdating);
    if (pWaiter != nullptr) {
        pWaiter->WaitForScan(m_scanner, m_strUpdating);
    }
    while (!m_scanner.WaitFor(std::chrono::hours(1))) {
    }
    for (const CFolderScanner::CWalkRoot& walk : m_walks) {
        if (walk.m_pFolder->m_pParent != nullptr) {
            m_touched.push_back(walk.m_pFolder->m_pParent);
        }
    }
    m_walks.clear();
}

// The parents of what was moved or walked after the visit had summed them, deepest first,
// each once.
void CKeptTreeUpdater::ComputeTouchedTotals() {
    std::vector<std::pair<std::size_t, CKeptFolder*>> folders;
    for (CKeptFolder* pTouched : std::exchange(m_touched, {})) {
        for (CKeptFolder* pFolder = pTouched; pFolder != nullptr; pFolder = pFolder->m_pParent) {
            folders.emplace_back(DepthOf(pFolder), pFolder);
        }
    }
    std::sort(folders.begin(), folders.end(), std::greater<>());
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    for (const auto& [nDepth, pFolder] : folders) {
        CKeptTree::ComputeFolderTotals(*pFolder);
    }
}

void CKeptTreeUpdater::AddFile(CKeptFolder* pFolder, int nHandle, CListedEntry& entry) {
    CEntryStat& stat = entry.m_stat;
    if (stat.m_nLinks > 1) {
        m_watcher.WatchLinkedFile(m_listing, nHandle, entry.m_pszName, pFolder, stat);
    }
    pFolder->m_ownBytes.Add(stat.m_nBytes);
    ++pFolder->m_nOwnFiles;
    if (stat.m_nLinks > 1) {
        ++pFolder->m_nOwnLinkedFiles;
    } else {
        pFolder->m_nOwnDiskBytes += stat.m_nAllocated;
    }
}

// One listing of the folder's own entries with a statx of each file; its sub-folders keep
// their nodes when the same folder (by inode) is still there under the same name. Those
// that are not are detached, as they may have moved elsewhere.
bool CKeptTreeUpdater::Relist(CKeptFolder* pFolder, const std::string& strPath,
                              const CMountTree::CNode* pMounts, bool bUnwatched) {
    pFolder->m_bDirty = false;  // before the read: a change from now on marks it again
    pFolder->m_bIncomplete = false;
    const int nHandle = m_listing.OpenFolder(CFolderListing::kNoFolder, strPath.c_str());
    pFolder->m_nOpenError = nHandle < 0 ? -nHandle : 0;
    if (nHandle < 0) {
        return false;
    }
    ++m_counts.m_nListed;
    m_tree.DropEntries(pFolder);
    // Its own watch stays where it is in place: only its linked files change.
    m_watcher.ForgetLinkedFiles(pFolder);
    if (pFolder->m_nWatch < 0) {
        m_watcher.WatchFolder(nHandle, pFolder);  // a folder never read before
    }
    pFolder->m_bUnread = false;
    pFolder->m_ownBytes.Reset();
    pFolder->m_nOwnDiskBytes = 0;
    pFolder->m_nOwnFiles = 0;
    pFolder->m_nOwnLinkedFiles = 0;
    CEntryStat stat;
    if (m_listing.StatOpenFolder(nHandle, stat)) {
        pFolder->m_nOwnDiskBytes += stat.m_nAllocated;
    }

    std::map<std::string, std::uint64_t, std::less<>> folders;  // name and inode
    CEntryRecords records;
    auto pBuffer = std::make_unique<char[]>(CFolderReader::kBatchBytes);
    const long nEnd =
        CFolderReader::ReadAll(m_listing, nHandle, pBuffer.get(), [&](CListedEntry& entry) {
            switch (entry.m_eOutcome) {
                case CListedEntry::EOutcome::kGone:
                    break;
                case CListedEntry::EOutcome::kFolder:
                    folders.emplace(entry.m_pszName, entry.m_nInode);
                    records.AddFolder(entry.m_pszName);
                    break;
                case CListedEntry::EOutcome::kUnstatable:
                    pFolder->m_bIncomplete = true;
                    ++pFolder->m_nOwnFiles;
                    records.AddUnstatable(entry.m_pszName);
                    break;
                case CListedEntry::EOutcome::kStated:
                    AddFile(pFolder, nHandle, entry);
                    records.AddStated(entry.m_pszName, entry.m_stat);
                    break;
            }
            return true;
        });
    m_listing.CloseFolder(nHandle);
    m_tree.AddEntries(pFolder, 0, records);
    if (nEnd < 0) {
        pFolder->m_bIncomplete = true;
    }

    std::vector<CKeptFolder*> gone;
    for (CKeptFolder* pChild : pFolder->Children()) {
        const auto it = folders.find(pChild->GetName());
        const bool bSame = it != folders.end() && (pChild->m_identity.m_nInode == 0 ||
                                                   pChild->m_identity.m_nInode == it->second);
        if (bSame) {
            folders.erase(it);
        } else {
            gone.push_back(pChild);
        }
    }
    for (CKeptFolder* pChild : gone) {
        m_tree.Detach(pFolder, pChild);
        if (pChild->m_identity.m_nInode == 0 ||
            !m_detached.emplace(pChild->m_identity, pChild).second) {
            m_tree.Drop(pChild);
        }
    }
    for (const auto& [strName, nInode] : folders) {
        const CMountTree::CNode* pChildMounts = CMountTree::FindChild(pMounts, strName);
        if (pChildMounts == nullptr || !pChildMounts->m_bExcluded) {
            m_newFolders.push_back({pFolder, strName, ChildPath(strPath, strName), pChildMounts,
                                    IsUnwatchedBelow(pChildMounts, bUnwatched), nInode});
        }
    }
    return true;
}

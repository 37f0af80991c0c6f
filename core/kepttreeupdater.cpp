// SPDX-License-Identifier: MIT
#include "kepttreeupdater.h"

#include <chrono>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "folderreader.h"
#include "scanwaiter.h"

namespace {

std::string ChildPath(const std::string& strFolder, const std::string& strName) {
    return (strFolder.ends_with('/') ? strFolder : strFolder + '/') + strName;
}

}  // namespace

// Only the folders marked stale are visited, children before parents, so that each one's
// totals are summed again from its sub-folders' once these are up to date.
void CKeptTreeUpdater::Update(CKeptFolder* pFolder, const std::string& strPath,
                              CScanWaiter* pWaiter) {
    m_strUpdating = strPath;
    if (pFolder->m_bStaleBelow) {
        UpdateStale(pFolder, strPath, pWaiter);
    }
    CKeptTree::ComputeParentTotals(pFolder);
}

void CKeptTreeUpdater::UpdateStale(CKeptFolder* pFolder, const std::string& strPath,
                                   CScanWaiter* pWaiter) {
    // Mount points are no events: the table is read again, so that a new sub-folder that is
    // a kernel file system or a loop of bind mounts is left out as a walk leaves it out.
    const std::unique_ptr<CMountTree> pMounts = CMountTree::Read(m_listing, strPath);
    struct CPending {
        CKeptFolder* m_pFolder;
        std::string m_strPath;
        const CMountTree::CNode* m_pMounts;
        bool m_bRead = false;  // its own part is done; its totals wait for its sub-folders
    };
    std::vector<CPending> pending{{pFolder, strPath, pMounts->Root()}};
    m_walkedNow.clear();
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
                      !Relist(pNext, next.m_strPath, next.m_pMounts, pWaiter))) {
            Walk(pNext, next.m_strPath, pWaiter);  // its totals are then summed in full
            pending.pop_back();
            continue;
        }
        const std::string strFolderPath = next.m_strPath;
        const CMountTree::CNode* pFolderMounts = next.m_pMounts;
        for (CKeptFolder* pChild : pNext->Children()) {
            if (pChild->m_bStaleBelow && !m_walkedNow.contains(pChild)) {
                const std::string strName(pChild->GetName());
                pending.push_back({pChild, ChildPath(strFolderPath, strName),
                                   CMountTree::FindChild(pFolderMounts, strName)});
            }
        }
    }
}

void CKeptTreeUpdater::Walk(CKeptFolder* pFolder, const std::string& strPath,
                            CScanWaiter* pWaiter) {
    m_tree.Empty(pFolder);
    m_walkedNow.insert(pFolder);
    m_scanner.BeginWalkInto(pFolder, strPath);
    if (pWaiter != nullptr) {
        pWaiter->WaitForScan(m_scanner, m_strUpdating);
    }
    while (!m_scanner.WaitFor(std::chrono::hours(1))) {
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
// their nodes when the same folder (by inode) is still there under the same name.
bool CKeptTreeUpdater::Relist(CKeptFolder* pFolder, const std::string& strPath,
                              const CMountTree::CNode* pMounts, CScanWaiter* pWaiter) {
    pFolder->m_bDirty = false;  // before the read: a change from now on marks it again
    pFolder->m_bIncomplete = false;
    const int nHandle = m_listing.OpenFolder(CFolderListing::kNoFolder, strPath.c_str());
    pFolder->m_nOpenError = nHandle < 0 ? -nHandle : 0;
    if (nHandle < 0) {
        return false;
    }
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
    m_tree.AddEntries(pFolder, 0, records.Get());
    if (nEnd < 0) {
        pFolder->m_bIncomplete = true;
    }

    // Sub-folders gone (or replaced) leave with what is below them; new ones are walked.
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
        m_tree.RemoveChild(pFolder, pChild);
    }
    for (const auto& [strName, nInode] : folders) {
        const CMountTree::CNode* pChildMounts = CMountTree::FindChild(pMounts, strName);
        if (m_scanner.GetProgress().IsAbortRequested()) {
            pFolder->m_bDirty = true;  // the rest of its new sub-folders next time
            break;
        }
        if (pChildMounts == nullptr || !pChildMounts->m_bExcluded) {
            Walk(m_tree.AddChild(pFolder, strName), ChildPath(strPath, strName), pWaiter);
        }
    }
    return true;
}

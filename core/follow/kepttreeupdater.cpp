// SPDX-License-Identifier: MIT
#include "follow/kepttreeupdater.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/path.h"
#include "base/scanwaiter.h"
#include "model/severalnames.h"
#include "scan/folderreader.h"
#include "scan/listingreader.h"

bool CKeptTreeUpdater::IsInTree(const CKeptFolder* pFolder) const {
    while (pFolder->m_pParent != nullptr) {
        pFolder = pFolder->m_pParent;
    }
    return pFolder == m_tree.GetRoot();
}

// Only the folders marked stale are visited; what is new below them is placed afterwards,
// moved or walked. Every change moves the totals of the parents by as much, so that they
// hold at every step.
void CKeptTreeUpdater::Update(CKeptFolder* pFolder, const std::string& strPath,
                              CScanWaiter* pWaiter) {
    m_strUpdating = strPath;
    m_counts = {};
    if (m_pRules != nullptr && m_pRules->NeedsPaths()) {
        std::error_code error;
        m_strWorkingFolder = std::filesystem::current_path(error).string();
    }
    if (pFolder->m_bStaleBelow) {
        // Mount points are no events: the table is read again, so that a new sub-folder
        // that is a kernel file system or a loop of bind mounts is left out as a walk leaves
        // it out.
        m_pMounts = CMountTree::Read(m_listing, strPath);
        for (int nRound = 0; nRound < 2; ++nRound) {
            VisitStale({pFolder, strPath, m_pMounts->Root(), m_pMounts->IsRootUnwatched()});
            PlaceNewFolders();
            RunWalks(pWaiter);
            if (!MarkFormerSingleNames()) {
                break;  // a second round reads the folders of their first names
            }
        }
        for (const auto& [identity, pDetached] : std::exchange(m_detached, {})) {
            m_tree.Drop(pDetached);  // left the tree, or came back where nothing knew it
        }
        m_pMounts.reset();
    }
}

CKeptFolder* CKeptTreeUpdater::WalkAgain(std::vector<std::string> folders,
                                         const std::string& strFolder, CScanWaiter* pWaiter) {
    m_counts = {};
    // Shortest first: a subtree emptied takes the nodes below it along.
    std::sort(folders.begin(), folders.end(),
              [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
    CKeptFolder* pAbove = nullptr;  // the highest emptied folder above strFolder
    std::string strAbove;
    for (const std::string& strPath : folders) {
        CKeptFolder* pKept = m_tree.FindNearest(strPath);
        if (pKept == nullptr) {
            continue;
        }
        std::string strKept = CKeptTree::PathOf(*pKept);
        m_tree.Empty(pKept);           // now unwatched: walked by the update
        pKept->m_bStaleBelow = false;  // as emptied it is, but its parents are not yet
        pKept->MarkStale();
        if (pAbove == nullptr && CKeptTree::IsBelow(strFolder, strKept)) {
            pAbove = pKept;
            strAbove = std::move(strKept);
        }
    }
    if (pAbove != nullptr) {
        Update(pAbove, strAbove, pWaiter);
    }
    return m_tree.Find(strFolder);
}

CKeptFolder* CKeptTreeUpdater::FindOnceUpdated(const std::string& strFolder, CScanWaiter* pWaiter) {
    m_counts = {};
    CKeptFolder* pNearest = m_tree.FindNearest(strFolder);
    if (pNearest == nullptr || !pNearest->m_bStaleBelow) {
        return nullptr;
    }
    Update(pNearest, CKeptTree::PathOf(*pNearest), pWaiter);
    return m_tree.Find(strFolder);
}

// The stale folders are gathered parents first; those to list again are read on the
// scanner's workers, then their listings are taken in the same order (a folder emptied or
// dropped by its parent's takes nothing).
void CKeptTreeUpdater::VisitStale(CFolderPlace place) {
    std::vector<CFolderPlace> pending{std::move(place)};
    std::vector<CKeptFolder*> visited;
    std::vector<CRelist> relists;
    while (!pending.empty() && !m_scanner.GetProgress().IsAbortRequested()) {
        CFolderPlace next = std::move(pending.back());
        pending.pop_back();
        CKeptFolder* pNext = next.m_pKept;
        visited.push_back(pNext);
        if ((pNext->m_nWatch < 0 && !pNext->m_bUnread) || pNext->m_bIncomplete) {
            QueueWalk(std::move(next));
            continue;
        }
        for (CKeptFolder* pChild : pNext->Children()) {
            if (pChild->m_bStaleBelow) {
                pending.push_back(next.ChildAt(pChild->GetName(), pChild));
            }
        }
        if (pNext->m_bDirty || pNext->m_bUnread) {
            relists.emplace_back().m_place = std::move(next);
        }
    }
    // Stopped: what was not reached keeps its marks, for the next update.
    m_scanner.RunOnWorkers(relists.size(), [&](std::size_t i) {
        if (!m_scanner.GetProgress().IsAbortRequested()) {
            Read(relists[i]);
        }
    });
    for (CRelist& relist : relists) {
        Apply(relist);
    }
    std::vector<CKeptFolder*> unreached;
    for (const CFolderPlace& left : pending) {
        unreached.push_back(left.m_pKept);
    }
    SettleMarks(visited, unreached);
}

// Before any node is reused, which only placing new folders does.
void CKeptTreeUpdater::SettleMarks(const std::vector<CKeptFolder*>& visited,
                                   const std::vector<CKeptFolder*>& unreached) {
    for (CKeptFolder* pFolder : visited) {
        if (!pFolder->m_bFree) {
            pFolder->m_bStaleBelow = false;
        }
    }
    for (CKeptFolder* pFolder : visited) {
        if (!pFolder->m_bFree && pFolder->NeedsReading()) {
            pFolder->MarkStale();
        }
    }
    for (CKeptFolder* pFolder : unreached) {
        pFolder->m_bStaleBelow = false;
        pFolder->MarkStale();
    }
}

void CKeptTreeUpdater::QueueWalk(CFolderPlace place) {
    m_tree.Empty(place.m_pKept);
    m_walks.push_back(std::move(place));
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
            CFolderPlace& place = folder.m_place;
            const std::string_view name = LastComponent(place.m_strPath);
            const auto it = place.m_pMounts == nullptr
                                ? m_detached.find({pParent->m_identity.m_nDevice, folder.m_nInode})
                                : m_detached.end();
            if (it == m_detached.end()) {
                place.m_pKept = m_tree.AddChild(pParent, name);
                CKeptTree::MoveParentTotals(*place.m_pKept, {});
                QueueWalk(std::move(place));
                continue;
            }
            place.m_pKept = it->second;
            m_detached.erase(it);
            m_tree.Attach(pParent, place.m_pKept, name);
            CKeptTree::MoveParentTotals(*place.m_pKept, {});
            ++m_counts.m_nMoved;
            if (place.m_pKept->m_bStaleBelow) {
                VisitStale(std::move(place));
            }
        }
    }
}

void CKeptTreeUpdater::RunWalks(CScanWaiter* pWaiter) {
    TakeWalksStillDue();
    if (m_walks.empty()) {
        return;
    }
    m_counts.m_nWalked += m_walks.size();
    std::vector<CKeptTree::CTotals> before;
    for (const CFolderPlace& walk : m_walks) {
        before.push_back(CKeptTree::TotalsOf(*walk.m_pKept));
    }
    m_scanner.BeginWalksInto(m_walks);
    if (pWaiter != nullptr) {
        pWaiter->WaitForScan(m_scanner, m_strUpdating);
    }
    while (!m_scanner.WaitFor(std::chrono::hours(1))) {
    }
    for (std::size_t i = 0; i < m_walks.size(); ++i) {
        CKeptFolder* pWalked = m_walks[i].m_pKept;
        CKeptTree::MoveParentTotals(*pWalked, before[i]);
        if (pWalked->m_bStaleBelow && pWalked->m_pParent != nullptr) {
            pWalked->m_pParent->MarkStale();  // its marks were settled before the walk
        }
        // Whatever was walked is new to the tree, its files of several names included.
        std::vector<const CKeptFolder*> pending{pWalked};
        while (!pending.empty()) {
            const CKeptFolder* pNext = pending.back();
            pending.pop_back();
            if (pNext->m_nLinkedFilesBelow == 0) {
                continue;
            }
            NoteNewNames(*pNext, {});
            for (const CKeptFolder* pChild : pNext->Children()) {
                pending.push_back(pChild);
            }
        }
    }
    m_walks.clear();
}

// A folder queued to be walked may have left its listing since: moved within the tree, it was
// queued again under its new path, and only that walk is due; moved out, or dropped, it is
// not walked at all.
void CKeptTreeUpdater::TakeWalksStillDue() {
    std::vector<CFolderPlace> due;
    std::unordered_set<const CKeptFolder*> seen;
    for (auto it = m_walks.rbegin(); it != m_walks.rend(); ++it) {
        if (seen.insert(it->m_pKept).second && !it->m_pKept->m_bFree && IsInTree(it->m_pKept)) {
            due.push_back(std::move(*it));
        }
    }
    m_walks = std::move(due);
}

void CKeptTreeUpdater::Read(CRelist& relist) {
    CKeptFolder* pFolder = relist.m_place.m_pKept;
    relist.m_bRead = true;
    pFolder->m_bDirty = false;  // before the read: a change from now on marks it again
    const int nHandle =
        m_listing.OpenFolder(CFolderListing::kNoFolder, relist.m_place.m_strPath.c_str());
    if (nHandle < 0) {
        relist.m_nError = -nHandle;
        return;
    }
    CEntryStat stat;
    if (m_listing.StatOpenFolder(nHandle, stat)) {
        if (pFolder->m_identity.m_nInode != 0 && stat.m_identity != pFolder->m_identity) {
            m_listing.CloseFolder(nHandle);
            relist.m_nError = ENOENT;  // another folder took its place: it is walked
            return;
        }
        relist.m_identity = stat.m_identity;
        relist.m_nOwnDiskBytes += stat.m_nAllocated;
    }
    // Its own watch stays where it is in place: only its linked files change.
    m_watcher.ForgetLinkedFiles(pFolder);
    if (pFolder->m_nWatch < 0) {
        m_watcher.WatchFolder(nHandle, pFolder);  // a folder never read before
    }
    auto pBuffer = std::make_unique<char[]>(CFolderReader::kBatchBytes);
    const std::optional<CFolderRules> rules = RulesAt(relist, nHandle);
    // The folder scanned itself is read whatever it holds.
    bool* pbCache = pFolder->m_pParent != nullptr ? &relist.m_bCache : nullptr;
    CListingSums sums;
    // The update's own part: sub-folders are matched to kept nodes by name and inode later.
    struct CReader {
        CKeptTreeUpdater& m_updater;
        CRelist& m_relist;
        int m_nHandle;
        void Folder(const CListedEntry& entry) {
            m_relist.m_folders.emplace(entry.m_pszName, entry.m_nInode);
        }
        void LinkedFile(CListedEntry& entry) {
            m_updater.m_watcher.WatchLinkedFile(m_updater.m_listing, m_nHandle, entry.m_pszName,
                                                m_relist.m_place.m_pKept, entry.m_stat);
        }
    } reader{*this, relist, nHandle};
    const long nEnd =
        CFolderReader::ReadAll(m_listing, nHandle, pBuffer.get(), rules ? &*rules : nullptr,
                               pbCache, [&](CListedEntry& entry) {
                                   CListingReader::Take(entry, sums, &relist.m_records, reader);
                                   return true;
                               });
    m_listing.CloseFolder(nHandle);
    AddSums(relist, sums);
    relist.m_bIncomplete = relist.m_bIncomplete || nEnd < 0;
    if (relist.m_bCache) {
        relist.m_nOwnDiskBytes = 0;  // nothing of a cache counts, its own blocks included
    }
}

void CKeptTreeUpdater::AddSums(CRelist& relist, const CListingSums& sums) {
    relist.m_nOwnBytes += sums.m_nBytes;
    relist.m_nOwnDiskBytes += static_cast<std::uint64_t>(sums.m_nDiskBytes);
    relist.m_nOwnFiles += static_cast<std::uint32_t>(sums.m_nFiles);
    relist.m_nOwnLinkedFiles += static_cast<std::uint32_t>(sums.m_nLinkedFiles);
    relist.m_bIncomplete = relist.m_bIncomplete || sums.m_bIncomplete;
}

std::optional<CFolderRules> CKeptTreeUpdater::RulesAt(const CRelist& relist, int nHandle) const {
    return CListingReader::RulesAt(m_listing, nHandle, m_pRules, m_strWorkingFolder,
                                   [&] { return relist.m_place.m_strPath; });
}

// Its sub-folders keep their nodes when the same folder (by inode) is still there under the
// same name; those that are not are detached, as they may have moved elsewhere.
void CKeptTreeUpdater::Apply(CRelist& relist) {
    CKeptFolder* pFolder = relist.m_place.m_pKept;
    if (pFolder->m_bFree || !relist.m_bRead) {
        return;  // went with its parent's listing, or keeps its marks for the next update
    }
    if (!IsInTree(pFolder)) {
        // Its parent's listing took it out: it was read where it no longer is, and will be
        // read again wherever it comes back.
        pFolder->m_bDirty = true;
        return;
    }
    pFolder->m_nOpenError = static_cast<std::uint8_t>(relist.m_nError);
    if (relist.m_nError != 0) {
        QueueWalk(relist.m_place);
        return;
    }
    ++m_counts.m_nListed;
    const CKeptTree::CTotals totalsBefore = CKeptTree::TotalsOf(*pFolder);
    pFolder->m_bUnread = false;
    if (relist.m_identity.m_nInode != 0) {
        pFolder->m_identity = relist.m_identity;  // new to a folder made to hold the kept root
    }
    pFolder->m_bIncomplete = relist.m_bIncomplete;
    // Become a cache, its sub-folders leave its listing; no longer one, they are all new.
    pFolder->m_bCache = relist.m_bCache;
    pFolder->m_ownBytes.Reset();
    pFolder->m_ownBytes.Add(relist.m_nOwnBytes);
    pFolder->m_nOwnDiskBytes = relist.m_nOwnDiskBytes;
    pFolder->m_nOwnFiles = relist.m_nOwnFiles;
    pFolder->m_nOwnLinkedFiles = relist.m_nOwnLinkedFiles;
    std::vector<CFolderIdentity> before;
    CKeptTree::ForEachLinkedFile(*pFolder, [&](const CFolderIdentity& identity, std::uint64_t) {
        before.push_back(identity);
    });
    m_tree.DropEntries(pFolder);
    m_tree.AddEntries(pFolder, 0, relist.m_records);
    NoteNewNames(*pFolder, before);

    std::map<std::string, std::uint64_t, std::less<>>& folders = relist.m_folders;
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
        CFolderPlace place = relist.m_place.ChildAt(strName);
        if (!place.IsLeftOut()) {
            m_newFolders.push_back({pFolder, std::move(place), nInode});
        }
    }
    CKeptTree::ComputeFolderTotals(*pFolder);  // a sum over what its listing held already
    CKeptTree::MoveParentTotals(*pFolder, totalsBefore);
}

void CKeptTreeUpdater::NoteNewNames(const CKeptFolder& folder,
                                    const std::vector<CFolderIdentity>& before) {
    CKeptTree::ForEachEntry(folder, [&](const CKeptEntry& entry) {
        if (CSeveralNames::Has(entry.m_nLinks) &&
            std::find(before.begin(), before.end(), entry.m_identity) == before.end()) {
            m_newNames.emplace_back(entry.m_nBytes, entry.m_nModified);
        }
    });
}

// A name made with link() tells only its own folder and the inode: the folder of the first
// name hears nothing, and its record still says one name. Each such record of the same size
// and time is taken for one, and its folder read again, which watches the inode from then
// on. A pass over every record, when files gain names.
bool CKeptTreeUpdater::MarkFormerSingleNames() {
    if (m_newNames.empty() || m_tree.GetRoot() == nullptr) {
        return false;
    }
    std::sort(m_newNames.begin(), m_newNames.end());
    bool bMarked = false;
    std::vector<CKeptFolder*> pending{m_tree.GetRoot()};
    while (!pending.empty()) {
        CKeptFolder* pFolder = pending.back();
        pending.pop_back();
        bool bHolds = false;
        CKeptTree::ForEachEntry(*pFolder, [&](const CKeptEntry& entry) {
            bHolds = bHolds || (!CSeveralNames::Has(entry.m_nLinks) && !entry.IsFolder() &&
                                !entry.m_bUnstatable &&
                                std::binary_search(m_newNames.begin(), m_newNames.end(),
                                                   std::pair(entry.m_nBytes, entry.m_nModified)));
        });
        if (bHolds) {
            pFolder->m_bDirty = true;
            pFolder->MarkStale();
            bMarked = true;
        }
        for (CKeptFolder* pChild : pFolder->Children()) {
            pending.push_back(pChild);
        }
    }
    m_newNames.clear();
    return bMarked;
}

// SPDX-License-Identifier: MIT
#include "engine/folderusage.h"

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "base/path.h"
#include "base/scanwaiter.h"
#include "follow/folderwatcher.h"
#include "follow/kepttreeupdater.h"
#include "follow/watchbudget.h"
#include "model/keptfolderrows.h"
#include "model/kepttree.h"
#include "scan/folderreader.h"
#include "scan/folderscanner.h"
#include "scan/mounttree.h"
#include "scan/posixfolderlisting.h"

struct CFolderUsage::CKeeping {
    CKeeping(CFolderListing& listing, CFolderScanner& scanner,
             std::optional<std::size_t> maxWatches)
        : m_maxWatches(maxWatches),
          m_watcher(maxWatches.value_or(static_cast<std::size_t>(-1))),
          m_updater(listing, scanner, m_tree, m_watcher) {
        m_tree.SetObserver(&m_watcher);
    }

    const std::optional<std::size_t> m_maxWatches;  // or a budget at each walk of a tree
    CKeptTree m_tree;
    CFolderWatcher m_watcher;
    CKeptTreeUpdater m_updater;
    std::string m_strMounts;     // the mount table at the last scan
    bool m_bPlaceStale = false;  // the root's place changed: its watches are put again
    CKeptFolderRows m_rows;
};

namespace {

// Descriptors a scan wants free below the reserve: a parent and a child to open it through,
// and two more so that the workers need not take turns.
constexpr int kScanDescriptors = 4;

}  // namespace

CFolderUsage::CFolderUsage()
    : m_pOwnListing(std::make_unique<CPosixFolderListing>()), m_pListing(m_pOwnListing.get()) {}

CFolderUsage::CFolderUsage(CFolderListing& listing) : m_pListing(&listing) {}

CFolderUsage::~CFolderUsage() = default;

CFolderScanner& CFolderUsage::Scanner() {
    if (!m_pScanner) {
        m_pScanner =
            std::make_unique<CFolderScanner>(*m_pListing, 0, CFolderWatcher::PrepareWorkerThread);
        m_pScanner->SetDiskUsageWanted(m_bDiskUsage);
        m_pScanner->SetScanRules(RulesInForce());
    }
    return *m_pScanner;
}

CScanProgress& CFolderUsage::GetProgress() {
    return Scanner().GetProgress();
}

void CFolderUsage::KeepScannedTree(std::optional<std::size_t> maxWatches) {
    if (m_pKeeping) {
        return;
    }
    m_pKeeping = std::make_unique<CKeeping>(*m_pListing, Scanner(), maxWatches);
    m_pKeeping->m_updater.SetScanRules(RulesInForce());
    FollowRules();
    Scanner().SetKeptTree(&m_pKeeping->m_tree);
    Scanner().SetWatchSink(&m_pKeeping->m_watcher);
}

int CFolderUsage::GetChangeDescriptor() const {
    return m_pKeeping ? m_pKeeping->m_watcher.GetDescriptor() : -1;
}

bool CFolderUsage::ReadChanges(const std::string& strFolder) {
    if (!m_pKeeping) {
        return false;
    }
    std::vector<CKeptFolder*> marked;
    CFolderWatcher& watcher = m_pKeeping->m_watcher;
    watcher.ReadEvents(&marked);
    const bool bPlaceChanged = NotePlaceChanges();
    // Not kept (not there now, say), the folder shown may come in the kept folder nearest
    // above it.
    const CKeptFolder* pShown = m_pKeeping->m_tree.Find(strFolder);
    const CKeptFolder* pAbove =
        pShown != nullptr ? pShown : m_pKeeping->m_tree.FindNearest(strFolder);
    if (pAbove == nullptr) {
        return false;
    }
    // The root's place leads to every folder kept.
    if (watcher.HasOverflowed() || bPlaceChanged) {
        return true;
    }
    // A change above the folder shown may be a rename of its path.
    for (const CKeptFolder* pFolder = pAbove; pFolder != nullptr; pFolder = pFolder->m_pParent) {
        if (std::find(marked.begin(), marked.end(), pFolder) != marked.end()) {
            return true;
        }
    }
    if (pShown == nullptr) {
        return false;
    }
    for (const CKeptFolder* pMarked : marked) {
        for (const CKeptFolder* pFolder = pMarked; pFolder != nullptr;
             pFolder = pFolder->m_pParent) {
            if (pFolder == pShown) {
                return true;
            }
        }
    }
    return false;
}

bool CFolderUsage::NotePlaceChanges() {
    const bool bChanged = m_pKeeping->m_watcher.TakePlaceChanged();
    m_pKeeping->m_bPlaceStale = m_pKeeping->m_bPlaceStale || bChanged;
    return bChanged;
}

// The watches of the root's place are put again once it changed, or the root did; true when
// they were.
bool CFolderUsage::FollowPlace() {
    const CKeptFolder* pRoot = m_pKeeping->m_tree.GetRoot();
    const std::string strRoot = pRoot != nullptr ? std::string(pRoot->GetName()) : std::string();
    CFolderWatcher& watcher = m_pKeeping->m_watcher;
    if (!m_pKeeping->m_bPlaceStale && watcher.GetPlaceWatched() == strRoot) {
        return false;
    }
    watcher.WatchPlace(strRoot);
    m_pKeeping->m_bPlaceStale = false;
    return true;
}

bool CFolderUsage::IsKeptAtPath(const std::string& strFolder) {
    const CKeptFolder* pFolder = m_pKeeping ? m_pKeeping->m_tree.Find(strFolder) : nullptr;
    CFolderIdentity identity;
    return pFolder != nullptr && pFolder->m_identity.m_nInode != 0 &&
           m_pListing->IdentifyFolder(strFolder, identity) == 0 && identity == pFolder->m_identity;
}

void CFolderUsage::SetDescriptorReserve(int nDescriptors) {
    if (m_pOwnListing) {
        m_pOwnListing->SetDescriptorReserve(nDescriptors);
        m_bReserve = nDescriptors > 0;
    }
}

void CFolderUsage::CheckDescriptorRoom() const {
    if (m_bReserve && m_pListing == m_pOwnListing.get() &&
        !m_pOwnListing->HasRoom(kScanDescriptors)) {
        throw std::system_error(std::make_error_code(std::errc::too_many_files_open), "scan");
    }
}

void CFolderUsage::Scan(CScanResult& result, CScanWaiter* pWaiter) {
    CheckDescriptorRoom();
    GetProgress().Reset();  // a stop request was for the scan before
    if (!m_pKeeping) {
        ScanInFull(result, pWaiter);
        return;
    }
    ScanKept(result, pWaiter);
    // The way to a root is watched once the root has been read: should it have changed in
    // between, the path is held against the root again.
    if (FollowPlace() && !IsRootAtItsPath()) {
        ScanKept(result, pWaiter);
        FollowPlace();
    }
}

bool CFolderUsage::IsRootAtItsPath() {
    const CKeptFolder* pRoot = m_pKeeping->m_tree.GetRoot();
    return pRoot == nullptr || pRoot->m_identity.m_nInode == 0 ||
           IsKeptAtPath(std::string(pRoot->GetName()));
}

void CFolderUsage::ScanKept(CScanResult& result, CScanWaiter* pWaiter) {
    m_pKeeping->m_watcher.ReadEvents();
    NotePlaceChanges();
    CKeptTree& tree = m_pKeeping->m_tree;
    const std::vector<std::string> changedMounts = TakeMountChanges(result.m_strFolder);
    CKeptFolder* pFolder = tree.Find(result.m_strFolder);
    CKeptFolder* pFormerRoot = tree.GetRoot();
    if (pFolder == nullptr && tree.GraftUnder(result.m_strFolder)) {
        pFolder = tree.GetRoot();  // above what was kept: only the rest is walked
        RecheckFormerRoot(*pFormerRoot);
    }
    m_bWalkedLastScan = false;
    if (pFolder != nullptr || tree.FindNearest(result.m_strFolder) != nullptr) {
        pFolder = Untrust(changedMounts, result.m_strFolder, pWaiter);
        if (pFolder == nullptr) {
            pFolder = m_pKeeping->m_updater.FindOnceUpdated(result.m_strFolder, pWaiter);
            m_bWalkedLastScan =
                m_bWalkedLastScan || m_pKeeping->m_updater.GetCounts().m_nWalked > 0;
        }
        // Not there (a mount above it hides it, say): what is kept above it stays, to show
        // it when it comes.
        if (pFolder == nullptr && !LeadsToFolder(result)) {
            return;
        }
    }
    if (pFolder == nullptr) {
        // Not kept: walk it in full into a new tree.
        ScanInFull(result, pWaiter);
        return;
    }
    if (!LeadsToKeptFolder(*pFolder, result)) {
        return;
    }
    m_pKeeping->m_updater.Update(pFolder, result.m_strFolder, pWaiter);
    m_bWalkedLastScan = m_bWalkedLastScan || m_pKeeping->m_updater.GetCounts().m_nWalked > 0;
    tree.CompactEntries();
    m_pKeeping->m_rows.List(tree, *pFolder, result, RulesInForce() != nullptr);
}

// The folder scanned is read whatever it holds; below a new root it is a sub-folder like any
// other, which a cache's tag leaves out. The tag is the walk's to read: the folder is walked
// again when its listing names one.
void CFolderUsage::RecheckFormerRoot(CKeptFolder& folder) {
    if (!m_rules.ExcludesCaches()) {
        return;
    }
    bool bTagNamed = false;
    CKeptTree::ForEachEntry(folder, [&](const CKeptEntry& entry) {
        bTagNamed = bTagNamed || (entry.m_eKind == EEntryKind::kFile &&
                                  entry.m_name == CScanRules::kCacheTagName);
    });
    if (bTagNamed) {
        m_pKeeping->m_tree.Empty(&folder);  // now unwatched: walked by the update
        folder.MarkStale();
    }
}

// The watches follow the folders, not their paths: a folder above the one asked for may have
// been renamed, or the folder removed and another made in its place, without a word to it.
// False, with the result of a folder that is not there (or that cannot be reached), when the
// path leads to no folder; a folder that took its place is walked afresh. The path is
// followed through descriptors, so that a folder beyond PATH_MAX is found as the scan finds
// it.
bool CFolderUsage::LeadsToKeptFolder(CKeptFolder& folder, CScanResult& result) {
    if (folder.m_identity.m_nInode == 0) {
        return true;  // never opened: nothing to hold the path against
    }
    CFolderIdentity identity;
    const int nResult = m_pListing->IdentifyFolder(result.m_strFolder, identity);
    if (nResult == 0) {
        if (identity == folder.m_identity) {
            return true;
        }
        m_pKeeping->m_tree.Empty(&folder);  // now unwatched: walked by the update
        folder.MarkStale();
        return true;
    }
    ShowNoFolder(result, -nResult);
    return false;
}

bool CFolderUsage::LeadsToFolder(CScanResult& result) {
    CFolderIdentity identity;
    const int nResult = m_pListing->IdentifyFolder(result.m_strFolder, identity);
    if (nResult < 0) {
        ShowNoFolder(result, -nResult);
    }
    return nResult == 0;
}

void CFolderUsage::ShowNoFolder(CScanResult& result, int nError) {
    result.m_entries.RemoveAll();
    result.m_nScanError = nError;
    result.m_nUnreadableFolders = CFolderReader::IsGone(nError) ? 0 : 1;
    result.m_nExcludedItems = 0;
    result.ComputeFigures();
}

// Mounts make no events: the lines of the mount table that decide what the kept tree or
// strFolder holds and that came or went since the last scan give the mount points whose
// subtrees are no longer known. Mounts elsewhere (a USB stick, a container's) do not count.
std::vector<std::string> CFolderUsage::TakeMountChanges(const std::string& strFolder) {
    const CKeptFolder* pRoot = m_pKeeping->m_tree.GetRoot();
    const std::vector<std::string> paths = {
        RealPathOf(strFolder), pRoot != nullptr ? RealPathOf(std::string(pRoot->GetName())) : ""};
    std::string strMounts = m_pListing->ReadMountInfo();
    std::vector<std::string> mountPoints =
        CMountTree::ChangedMountPoints(m_pKeeping->m_strMounts, strMounts, paths);
    m_pKeeping->m_strMounts = std::move(strMounts);
    return mountPoints;
}

// A path that leads nowhere now is taken as it is: no real path would concern every mount.
std::string CFolderUsage::RealPathOf(const std::string& strPath) const {
    std::string strReal = m_pListing->GetRealPath(strPath);
    return strReal.empty() ? strPath : strReal;
}

// What no event could tell of is walked again as a first walk walks it, with the same
// watches: after lost events the whole tree, after a mount change the subtree of the kept
// folder at (or nearest above) each mount point that came or went. The rest stays as it is
// kept, its watches above the folder shown included. A subtree above strFolder is walked at
// once, the others when they are next shown; returns strFolder's node afterwards, or nullptr
// when that walk did not find it.
CKeptFolder* CFolderUsage::Untrust(const std::vector<std::string>& mountPoints,
                                   const std::string& strFolder, CScanWaiter* pWaiter) {
    CKeptTree& tree = m_pKeeping->m_tree;
    CFolderWatcher& watcher = m_pKeeping->m_watcher;
    if (mountPoints.empty() && !watcher.HasOverflowed()) {
        return tree.Find(strFolder);
    }
    const std::string strRealRoot = RealPathOf(std::string(tree.GetRoot()->GetName()));
    std::vector<std::string> untrusted;
    if (watcher.HasOverflowed()) {
        watcher.ForgetAll();  // every watch at once, where one at a time takes long
        if (!m_pKeeping->m_maxWatches) {
            watcher.SetMaxWatches(CWatchBudget::Default());
        }
        untrusted.push_back(CKeptTree::PathOf(*tree.GetRoot()));
    }
    for (const std::string& strMountPoint : mountPoints) {
        if (const CKeptFolder* pKept = KeptAtOrAbove(strRealRoot, strMountPoint)) {
            untrusted.push_back(CKeptTree::PathOf(*pKept));
        }
    }
    CKeptFolder* pFolder = m_pKeeping->m_updater.WalkAgain(untrusted, strFolder, pWaiter);
    m_bWalkedLastScan = m_bWalkedLastScan || m_pKeeping->m_updater.GetCounts().m_nWalked > 0;
    return pFolder;
}

// The kept folder at the real path strPath, or the deepest one above it; the root for a mount
// point at or above it; nullptr for one beside it.
CKeptFolder* CFolderUsage::KeptAtOrAbove(const std::string& strRealRoot,
                                         const std::string& strPath) const {
    const CKeptTree& tree = m_pKeeping->m_tree;
    if (strPath == strRealRoot || CKeptTree::IsBelow(strRealRoot, strPath)) {
        return tree.GetRoot();
    }
    if (!CKeptTree::IsBelow(strPath, strRealRoot)) {
        return nullptr;
    }
    const std::string_view rest = std::string_view(strPath).substr(strRealRoot.size());
    return tree.FindNearest(
        JoinPath(CKeptTree::PathOf(*tree.GetRoot()),
                 rest.substr(std::min(rest.find_first_not_of('/'), rest.size()))));
}

void CFolderUsage::Rescan(CScanResult& result, CScanWaiter* pWaiter) {
    if (m_pKeeping) {
        if (CKeptFolder* pFolder = m_pKeeping->m_tree.Find(result.m_strFolder)) {
            m_pKeeping->m_tree.Empty(pFolder);  // now unwatched
            pFolder->MarkStale();
        }
    }
    Scan(result, pWaiter);
}

void CFolderUsage::ScanInFull(CScanResult& result, CScanWaiter* pWaiter) {
    m_bWalkedLastScan = true;
    if (m_pKeeping && !m_pKeeping->m_maxWatches) {
        // Counted once the watches of the tree before are given back.
        m_pKeeping->m_watcher.ForgetAll();
        m_pKeeping->m_watcher.SetMaxWatches(CWatchBudget::Default());
    }
    // The workers fill a list of their own: a window may still draw rows of the old result
    // from result.m_entries while it waits.
    CUsageEntryList entries;
    CFolderScanner& scanner = Scanner();
    const bool bOpened = scanner.BeginScanChildren(result.m_strFolder, entries);
    if (bOpened && pWaiter != nullptr) {
        pWaiter->WaitForScan(scanner, result.m_strFolder);
    }
    while (bOpened && !scanner.WaitFor(std::chrono::hours(1))) {
    }
    result.m_entries.ReplaceWith(std::move(entries));
    result.m_nScanError = scanner.GetRootError();
    const bool bRootUnreadable =
        bOpened ? scanner.IsRootIncomplete() : result.m_nScanError != ENOENT;
    result.m_nUnreadableFolders = bRootUnreadable ? 1 : 0;
    result.m_nExcludedItems = bOpened ? scanner.GetExcludedCount() : 0;
    result.ComputeFigures();
}

// The kept folder's children as it was last read, which the update has just brought up to
// date: files with the figures of their stat, sub-folders with their kept totals.
std::optional<CFolderContents> CFolderUsage::KeptContents(const std::string& strFolder) const {
    const CKeptFolder* pFolder = m_pKeeping ? m_pKeeping->m_tree.Find(strFolder) : nullptr;
    if (pFolder == nullptr) {
        return std::nullopt;
    }
    return CFolderContents{.m_nBytes = pFolder->m_bytes.Get(),
                           .m_nDiskBytes = CKeptFolderRows::DiskBytesBelow(*pFolder),
                           .m_nFiles = pFolder->m_nFilesBelow,
                           .m_nFolders = pFolder->m_nFoldersBelow,
                           .m_nUnreadable = pFolder->m_nUnreadable,
                           .m_nLinkedFiles = pFolder->m_nLinkedFilesBelow};
}

// A kept folder's figures are at hand, and those of the row it has; any other is walked apart
// from the scanner, which a scan may need meanwhile.
std::unique_ptr<CContentsWalk> CFolderUsage::ContentsBelow(const std::string& strFolder,
                                                           int nFolder, bool bTreeSettled,
                                                           const CContentsWalk::CDone& done) const {
    if (const auto kept = bTreeSettled ? KeptContents(strFolder) : std::nullopt) {
        done(*kept);
        return nullptr;
    }
    return std::make_unique<CContentsWalk>(*m_pListing, m_rules, m_bDiskUsage, strFolder, nFolder,
                                           done);
}

const CKeptTree* CFolderUsage::GetKeptTree() const {
    return m_pKeeping ? &m_pKeeping->m_tree : nullptr;
}

CFolderUsage::CUnfollowed CFolderUsage::KeptUnfollowed(const std::string& strFolder) const {
    CUnfollowed unfollowed;
    const CKeptFolder* pFolder = m_pKeeping ? m_pKeeping->m_tree.Find(strFolder) : nullptr;
    std::vector<const CKeptFolder*> pending;
    if (pFolder != nullptr) {
        pending.push_back(pFolder);
    }
    while (!pending.empty()) {
        const CKeptFolder* pNext = pending.back();
        pending.pop_back();
        // One that cannot be opened has nothing to follow: its parent's watch tells when it
        // opens up.
        if (pNext->m_nWatch < 0 && pNext->m_nOpenError == 0) {
            ++unfollowed.m_nAll;
            unfollowed.m_nBeyondLimit += pNext->m_bWatchRefused ? 1 : 0;
        }
        for (const CKeptFolder* pChild : pNext->Children()) {
            pending.push_back(pChild);
        }
    }
    return unfollowed;
}

void CFolderUsage::SetDiskUsageWanted(bool bWanted) {
    m_bDiskUsage = bWanted;
    if (m_pScanner) {
        m_pScanner->SetDiskUsageWanted(bWanted);
    }
}

void CFolderUsage::SetScanRules(const CScanRules& rules) {
    if (rules == m_rules) {
        return;
    }
    m_rules = rules;
    if (m_pScanner) {
        m_pScanner->SetScanRules(RulesInForce());
    }
    if (m_pKeeping) {
        m_pKeeping->m_updater.SetScanRules(RulesInForce());
        m_pKeeping->m_tree.Clear();
        FollowRules();
    }
}

void CFolderUsage::FollowRules() {
    m_pKeeping->m_watcher.SetScanRules(m_rules);
}

void CFolderUsage::SetListing(CFolderListing& listing) {
    const bool bKeeping = m_pKeeping != nullptr;
    const std::optional<std::size_t> maxWatches =
        bKeeping ? m_pKeeping->m_maxWatches : std::nullopt;
    m_pKeeping.reset();
    m_pScanner.reset();
    m_pListing = &listing;
    if (bKeeping) {
        KeepScannedTree(maxWatches);
    }
}

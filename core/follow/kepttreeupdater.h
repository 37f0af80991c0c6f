// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "follow/folderwatcher.h"
#include "model/kepttree.h"
#include "scan/folderlisting.h"
#include "scan/folderplace.h"
#include "scan/folderreader.h"
#include "scan/folderscanner.h"
#include "scan/mounttree.h"
#include "scan/scanrules.h"

class CScanWaiter;
struct CListingSums;

// Brings a subtree of a kept tree up to date with the disk before its figures are used. A
// folder marked dirty is listed again (its own entries; its sub-folders keep their nodes);
// a folder without a watch (never watched, or its watch lost) or one that could not be read
// in full is walked in full. A sub-folder that left one listed folder and appears in another
// (the same device and inode under a new name) is moved there with its nodes and watches;
// the other new ones are walked, all in one job of the scanner. Afterwards every kept
// figure of the subtree equals a full walk's at the moment its folder was read.
class CKeptTreeUpdater {
public:
    CKeptTreeUpdater(CFolderListing& listing, CFolderScanner& scanner, CKeptTree& tree,
                     CFolderWatcher& watcher)
        : m_listing(listing), m_scanner(scanner), m_tree(tree), m_watcher(watcher) {}

    // Listings leave out what pRules say (which must outlive the updater; nullptr: nothing), as
    // the scans that made the tree did.
    void SetScanRules(const CScanRules* pRules) { m_pRules = pRules; }
    // pFolder is the node of the folder strPath; pWaiter (or nobody) waits for the walks.
    void Update(CKeptFolder* pFolder, const std::string& strPath, CScanWaiter* pWaiter);

    // Empties the kept folders at the paths folders (or the nearest above each that the tree
    // holds), which no event could follow, to be walked again with their watches as a first
    // walk leaves them; the highest of them above strFolder is walked at once, the others when
    // an update reaches them. strFolder's node afterwards, or nullptr.
    CKeptFolder* WalkAgain(std::vector<std::string> folders, const std::string& strFolder,
                           CScanWaiter* pWaiter);
    // The node of strFolder, below the root but not held: the folder nearest above it that
    // is held is brought up to date first, which finds it if it came since. nullptr when it
    // is still not held.
    CKeptFolder* FindOnceUpdated(const std::string& strFolder, CScanWaiter* pWaiter);

    // What the last update did: folders listed again, walked in full (each with all below
    // it) and moved without a walk.
    struct CCounts {
        std::size_t m_nListed = 0;
        std::size_t m_nWalked = 0;
        std::size_t m_nMoved = 0;
    };
    const CCounts& GetCounts() const { return m_counts; }

private:
    // A folder found in a listing that its folder's node does not hold.
    struct CNewFolder {
        CKeptFolder* m_pParent;
        CFolderPlace m_place;  // by its path; no node yet
        std::uint64_t m_nInode;
    };

    // A folder to list again, and what its listing gave.
    struct CRelist {
        CFolderPlace m_place;  // by its path
        bool m_bRead = false;  // not when the update was stopped first
        int m_nError = 0;      // of opening it: it is then walked
        CFolderIdentity m_identity;
        CEntryRecords m_records;
        ByteCount m_nOwnBytes = 0;
        std::uint64_t m_nOwnDiskBytes = 0;
        std::uint32_t m_nOwnFiles = 0;
        std::uint32_t m_nOwnLinkedFiles = 0;
        bool m_bIncomplete = false;
        bool m_bCache = false;  // it holds a cache's tag, which the rules leave out
        std::map<std::string, std::uint64_t, std::less<>> m_folders;  // name and inode
    };

    void VisitStale(CFolderPlace place);
    // On a worker: one listing of the folder's own entries with a statx of each.
    void Read(CRelist& relist);
    static void AddSums(CRelist& relist, const CListingSums& sums);
    std::optional<CFolderRules> RulesAt(const CRelist& relist, int nHandle) const;
    // Back on the updating thread: the listing becomes the folder's.
    void Apply(CRelist& relist);
    bool IsInTree(const CKeptFolder* pFolder) const;
    void QueueWalk(CFolderPlace place);
    void PlaceNewFolders();
    void RunWalks(CScanWaiter* pWaiter);
    void TakeWalksStillDue();
    // Files that have more names than before: their other names may be kept as files of one
    // name, whose folders no write through the new names reaches. Those folders (found by
    // the files' size and time) are marked to be read again; true when any was.
    void NoteNewNames(const CKeptFolder& folder, const std::vector<CFolderIdentity>& before);
    bool MarkFormerSingleNames();
    // After a visit: each folder visited stays marked stale only while something at or below
    // it still needs reading; those the visit did not reach keep their marks.
    static void SettleMarks(const std::vector<CKeptFolder*>& visited,
                            const std::vector<CKeptFolder*>& unreached);

    CFolderListing& m_listing;
    CFolderScanner& m_scanner;
    CKeptTree& m_tree;
    CFolderWatcher& m_watcher;
    const CScanRules* m_pRules = nullptr;
    std::string m_strWorkingFolder;  // of the updating thread, for a tree kept at a relative path
    // Of the update under way: the folder asked for (the one the waiter names, whatever
    // part of it is walked), its mount points, which make no events, read once;
    std::string m_strUpdating;
    std::unique_ptr<CMountTree> m_pMounts;
    // the sub-folders that left their listing, by identity, and those new to theirs;
    std::unordered_map<CFolderIdentity, CKeptFolder*, CFolderIdentityHash> m_detached;
    std::vector<CNewFolder> m_newFolders;
    // and what is to be walked.
    std::vector<CFolderPlace> m_walks;
    // The size and time of files with more names than the tree knew of.
    std::vector<std::pair<std::uint64_t, std::int64_t>> m_newNames;
    CCounts m_counts;
};

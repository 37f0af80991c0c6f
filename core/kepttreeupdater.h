// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <unordered_set>

#include "folderlisting.h"
#include "folderreader.h"
#include "folderscanner.h"
#include "folderwatcher.h"
#include "kepttree.h"

class CScanWaiter;

// Brings a subtree of a kept tree up to date with the disk before its figures are used. A
// folder marked dirty is listed again (its own entries; its sub-folders keep their nodes,
// and new ones are walked in full); a folder without a watch (never watched, or its watch
// lost) or one that could not be read in full is walked in full. Afterwards every kept
// figure of the subtree equals a full walk's at the moment its folder was read.
class CKeptTreeUpdater {
public:
    CKeptTreeUpdater(CFolderListing& listing, CFolderScanner& scanner, CKeptTree& tree,
                     CFolderWatcher& watcher)
        : m_listing(listing), m_scanner(scanner), m_tree(tree), m_watcher(watcher) {}

    // pFolder is the node of the folder strPath; pWaiter (or nobody) waits for the walks.
    void Update(CKeptFolder* pFolder, const std::string& strPath, CScanWaiter* pWaiter);

private:
    // Walks strPath in full into pFolder, emptied first.
    void Walk(CKeptFolder* pFolder, const std::string& strPath, CScanWaiter* pWaiter);
    void UpdateStale(CKeptFolder* pFolder, const std::string& strPath, CScanWaiter* pWaiter);
    // False when the folder could not be listed (it is then walked).
    void AddFile(CKeptFolder* pFolder, int nHandle, CListedEntry& entry);
    bool Relist(CKeptFolder* pFolder, const std::string& strPath, const CMountTree::CNode* pMounts,
                CScanWaiter* pWaiter);

    CFolderListing& m_listing;
    CFolderScanner& m_scanner;
    CKeptTree& m_tree;
    CFolderWatcher& m_watcher;
    // The folder the update was asked for: the one the waiter names, whatever part of it is
    // walked.
    std::string m_strUpdating;
    // The folders walked by this update: a sub-folder new to its parent is not visited
    // again, even when it could not be read or watched.
    std::unordered_set<const CKeptFolder*> m_walkedNow;
};

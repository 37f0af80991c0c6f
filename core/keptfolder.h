// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bytecount.h"
#include "bytesum.h"
#include "entryarena.h"
#include "folderlisting.h"

// One folder of a kept tree (see CKeptTree): what a later update needs to give the figures
// of a full walk without walking, and every entry in it as it was last read.
struct CKeptFolder {
    CKeptFolder(CKeptFolder* pParent, std::string strName)
        : m_pParent(pParent), m_strName(std::move(strName)) {}
    // Frees what is below a level at a time: a frame per level would run out of stack on a
    // tree some hundred thousand folders deep.
    ~CKeptFolder() {
        std::vector<std::unique_ptr<CKeptFolder>> below = std::move(m_children);
        while (!below.empty()) {
            const std::unique_ptr<CKeptFolder> pFolder = std::move(below.back());
            below.pop_back();
            std::move(pFolder->m_children.begin(), pFolder->m_children.end(),
                      std::back_inserter(below));
            pFolder->m_children.clear();
        }
    }
    CKeptFolder(const CKeptFolder&) = delete;
    CKeptFolder& operator=(const CKeptFolder&) = delete;

    // Set once, but for a tree's old root that becomes a sub-folder of a new one (see
    // CKeptTree::Graft).
    CKeptFolder* m_pParent;      // nullptr for the tree's root
    std::string m_strName;       // within the parent; the full path for the root
    CFolderIdentity m_identity;  // set when the folder was opened
    int m_nOpenError = 0;        // the errno of its last opening, 0 when it opened
    // Its entries, in listing order (see CEntryRecords); the runs live in the tree's arena.
    CEntryRun* m_pRuns = nullptr;

    // The files directly inside: their apparent bytes, and the disk bytes of the folder
    // itself and of the files with one name. Added to by the scan's workers.
    CByteSum m_ownBytes;
    CByteSum m_ownDiskBytes;
    // The entries directly inside that are not folders, counted as m_ownBytes is.
    std::atomic<std::uint64_t> m_nOwnFiles{0};
    // The files directly inside with more than one name and their allocated bytes: by disk
    // usage an inode counts once, for the first child of the shown folder that holds it.
    std::vector<std::pair<CFolderIdentity, std::uint64_t>> m_linkedFiles;
    // Its own listing, or a file in it, could not be read in full.
    std::atomic<bool> m_bIncomplete{false};
    // Something in it changed since it was read: its own entries must be read again.
    std::atomic<bool> m_bDirty{false};
    // Made to hold a kept sub-folder and never read: its own entries are to be read and
    // watched, and its other sub-folders walked.
    bool m_bUnread = false;
    // Its watch (see CFolderWatcher), or -1: without one its figures may be stale.
    std::atomic<int> m_nWatch{-1};
    // The watches of its files with several names; kept by CFolderWatcher, under its lock.
    std::vector<int> m_linkedWatches;

    std::vector<std::unique_ptr<CKeptFolder>> m_children;

    // Set by CKeptTree from the above, over this folder and all below it:
    ByteCount m_nBytes = 0;
    ByteCount m_nDiskBytes = 0;  // but for the files with more than one name
    std::uint64_t m_nUnreadable = 0;
    std::size_t m_nLinkedFilesBelow = 0;
    std::uint64_t m_nFilesBelow = 0;    // not counting folders
    std::uint64_t m_nFoldersBelow = 0;  // not counting this one
    // This folder or one below it needs reading before its figures are used; so are all its
    // parents then, which lets an update pass by every folder that is up to date. Touched
    // only between scans, on the thread that runs them.
    bool m_bStaleBelow = false;

    // Its own entries must be read again, or it must be walked.
    bool NeedsReading() const { return m_nWatch < 0 || m_bIncomplete || m_bDirty || m_bUnread; }
    // Marks this folder and its parents as holding something to read.
    void MarkStale() {
        for (CKeptFolder* pFolder = this; pFolder != nullptr && !pFolder->m_bStaleBelow;
             pFolder = pFolder->m_pParent) {
            pFolder->m_bStaleBelow = true;
        }
    }
};

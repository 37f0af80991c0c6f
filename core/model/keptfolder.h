// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "base/bytecount.h"
#include "base/bytesum.h"
#include "model/entryarena.h"
#include "model/entrystat.h"

// One folder of a kept tree (see CKeptTree): what a later update needs to give the figures
// of a full walk without walking, and every entry in it as it was last read. Nodes live in
// the tree's pool and hold no allocation of their own: the name and the entries are in the
// tree's arena, the sub-folders a chain through m_pFirstChild and m_pNextSibling.
struct CKeptFolder {
    // The sub-folders, as a range for loops.
    class CChildren {
    public:
        class iterator {
        public:
            using value_type = CKeptFolder*;
            using difference_type = std::ptrdiff_t;
            explicit iterator(CKeptFolder* pFolder = nullptr) : m_pFolder(pFolder) {}
            CKeptFolder* operator*() const { return m_pFolder; }
            iterator& operator++() {
                m_pFolder = m_pFolder->m_pNextSibling;
                return *this;
            }
            iterator operator++(int) {
                iterator old = *this;
                ++*this;
                return old;
            }
            bool operator==(const iterator&) const = default;

        private:
            CKeptFolder* m_pFolder;
        };
        explicit CChildren(CKeptFolder* pFirst) : m_pFirst(pFirst) {}
        iterator begin() const { return iterator(m_pFirst); }
        iterator end() const { return iterator(); }
        bool empty() const { return m_pFirst == nullptr; }

    private:
        CKeptFolder* m_pFirst;
    };

    CChildren Children() const { return CChildren(m_pFirstChild); }
    // Within the parent; the full path for the tree's root.
    std::string_view GetName() const { return {m_pName, m_nNameLength}; }

    // Set by the tree; the parent changes when a root goes below a new one (see
    // CKeptTree::GraftUnder).
    CKeptFolder* m_pParent = nullptr;  // nullptr for the tree's root
    CKeptFolder* m_pFirstChild = nullptr;
    CKeptFolder* m_pNextSibling = nullptr;
    const char* m_pName = nullptr;
    std::uint32_t m_nNameLength = 0;
    // Its watch, given by whoever follows the tree, or -1: without one its figures may be
    // stale.
    std::atomic<int> m_nWatch{-1};
    CFolderIdentity m_identity;  // set when the folder was opened
    // Its entries, in listing order (see CEntryRecords), then the identities and space of
    // the files among them with several names, in runs of their own.
    CEntryRun* m_pRuns = nullptr;

    // The files directly inside: their apparent bytes, and the disk bytes of the folder
    // itself and of the files with one name. Added to by the scan's workers.
    CByteSum m_ownBytes;
    std::atomic<std::uint64_t> m_nOwnDiskBytes{0};
    // The entries directly inside that are not folders, and those among them with more than
    // one name (by disk usage such an inode counts once, for the first child of the shown
    // folder that holds it: see their records).
    std::atomic<std::uint32_t> m_nOwnFiles{0};
    std::atomic<std::uint32_t> m_nOwnLinkedFiles{0};
    std::uint8_t m_nOpenError =
        0;  // the errno of its last opening (all below 256), 0 when it opened
    // It holds a cache's tag and the scan rules leave caches out: nothing of it is kept, no
    // figure counts, and only its own watch stays, so that the tag's removal is seen.
    bool m_bCache = false;
    // Its own listing, or a file in it, could not be read in full.
    std::atomic<bool> m_bIncomplete{false};
    // Something in it changed since it was read: its own entries must be read again.
    std::atomic<bool> m_bDirty{false};
    // Made to hold a kept sub-folder and never read: its own entries are to be read and
    // watched, and its other sub-folders walked.
    bool m_bUnread = false;
    // This folder or one below it needs reading before its figures are used; so are all its
    // parents then, which lets an update pass by every folder that is up to date. Touched
    // only between scans, on the thread that runs them.
    bool m_bStaleBelow = false;
    // Given back to the tree's pool: whoever still holds it must let it be.
    bool m_bFree = false;
    // Its watch was refused: the watches' budget or the system's limit was reached.
    bool m_bWatchRefused = false;

    // Set by CKeptTree from the above, over this folder and all below it:
    CPackedByteCount m_bytes;
    std::uint64_t m_nDiskBytes = 0;     // but for the files with more than one name
    std::uint32_t m_nFilesBelow = 0;    // not counting folders
    std::uint32_t m_nFoldersBelow = 0;  // not counting this one
    std::uint32_t m_nUnreadable = 0;
    std::uint32_t m_nLinkedFilesBelow = 0;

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

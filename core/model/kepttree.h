// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/entryarena.h"
#include "model/entryrecords.h"
#include "model/keptfolder.h"

class CKeptTreeObserver;

// Every folder of the last scanned subtree, kept in memory with its own sums and the
// records of its entries, so that the figures of any folder in it, and any entry below it,
// can be given without walking it again. The scan fills it; its workers add to it from
// several threads through the calls marked thread-safe. The nodes come from a pool of its
// own and their names and entries from its arena: a kept tree costs a few dozen bytes an
// entry, and dropping it frees a few large blocks.
class CKeptTree {
public:
    CKeptTree();
    ~CKeptTree();
    CKeptTree(const CKeptTree&) = delete;
    CKeptTree& operator=(const CKeptTree&) = delete;

    // Who follows the tree's folders (the watcher, or none): told of whatever leaves the tree
    // while its node is still valid, so that no watch outlives its node.
    void SetObserver(CKeptTreeObserver* pObserver) { m_pObserver = pObserver; }
    // Drops what was kept and starts again at the folder strPath; returns its node.
    CKeptFolder* Reset(const std::string& strPath);
    // Drops what was kept: no folder is in the tree until the next Reset.
    void Clear();
    CKeptFolder* GetRoot() const { return m_pRoot; }

    // A new node for the sub-folder name of pParent. Thread-safe.
    CKeptFolder* AddChild(CKeptFolder* pParent, std::string_view name);
    // Records of entries of pFolder (see CEntryRecords), the part nSequence of its listing:
    // the parts of one folder may come in any order. Thread-safe.
    void AddEntries(CKeptFolder* pFolder, std::uint32_t nSequence, const CEntryRecords& records);
    // Forgets the entries of pFolder, to be read again.
    void DropEntries(CKeptFolder* pFolder);
    // Calls visit(const CKeptEntry&) for each entry of folder, in listing order.
    template <typename Visit>
    static void ForEachEntry(const CKeptFolder& folder, Visit visit) {
        for (const CEntryRun* pRun = folder.m_pRuns; pRun != nullptr && !pRun->HoldsLinkedFiles();
             pRun = pRun->m_pNext) {
            CEntryRecords::ForEach(pRun->GetRecords(), pRun->m_nBytes, visit);
        }
    }
    // Calls visit(identity, nAllocated) for each file of folder with several names.
    template <typename Visit>
    static void ForEachLinkedFile(const CKeptFolder& folder, Visit visit) {
        for (const CEntryRun* pRun = folder.m_pRuns; pRun != nullptr; pRun = pRun->m_pNext) {
            if (pRun->HoldsLinkedFiles()) {
                CEntryRecords::ForEachLinkedFile(pRun->GetRecords(), pRun->m_nBytes, visit);
            }
        }
    }
    // Calls visit(const CKeptFolder&, const CKeptEntry&) for each entry that is not a folder
    // at any depth below folder, folder by folder; not for those that the scan rules left out.
    template <typename Visit>
    static void ForEachFileBelow(const CKeptFolder& folder, Visit visit) {
        ForEachFolderBelow(
            folder, [](const CKeptFolder&) { return true; },
            [&](const CKeptFolder& next) {
                ForEachEntry(next, [&](const CKeptEntry& entry) {
                    if (!entry.IsFolder() && !entry.m_bExcluded) {
                        visit(next, entry);
                    }
                });
            });
    }
    // Calls visit(const CKeptFolder&) for folder and each folder below it that keep(const
    // CKeptFolder&) holds worth entering, parents first; without recursion, as trees can be
    // deep. For passes that read the folders' records.
    template <typename Keep, typename Visit>
    static void ForEachFolderBelow(const CKeptFolder& folder, Keep keep, Visit visit) {
        const std::vector<const CKeptFolder*> folders = SubtreeOf(folder, keep);
        // The records lie apart from the nodes: asked for a few folders ahead, they are there
        // by the time they are read, where waiting for each was most of the time.
        constexpr std::size_t kAhead = 16;
        for (std::size_t i = 0; i < folders.size(); ++i) {
            if (i + kAhead < folders.size() && folders[i + kAhead]->m_pRuns != nullptr) {
                __builtin_prefetch(folders[i + kAhead]->m_pRuns);
            }
            visit(*folders[i]);
        }
    }
    // folder and every folder below it that keep(const CKeptFolder&) holds worth entering,
    // parents first.
    template <typename Keep>
    static std::vector<const CKeptFolder*> SubtreeOf(const CKeptFolder& folder, Keep keep) {
        std::vector<const CKeptFolder*> folders{&folder};
        for (std::size_t i = 0; i < folders.size(); ++i) {
            for (const CKeptFolder* pChild : folders[i]->Children()) {
                if (keep(*pChild)) {
                    folders.push_back(pChild);
                }
            }
        }
        return folders;
    }
    // Gives back the room of entries and names that were read again or dropped, once it is
    // more than what is in use: each folder's records are written again together into a
    // fresh arena.
    void CompactEntries();
    const CEntryArena& GetArena() const { return *m_pArena; }

    // Empties pFolder to be read again: its sub-folders go, its own figures and marks are
    // cleared (its parents' totals lose what it held), and nothing of it is followed any more.
    void Empty(CKeptFolder* pFolder);
    // Makes the tree's root a folder above it, at strPath: the kept root, under its own last
    // name, goes below a chain of new folders marked unread (m_bUnread), the new root first.
    // False, changing nothing, when strPath is not above the root.
    bool GraftUnder(const std::string& strPath);
    // Drops pChild, a sub-folder of pParent, with everything below it.
    void RemoveChild(CKeptFolder* pParent, CKeptFolder* pChild);
    // Takes pChild, a sub-folder of pParent, out of the tree with everything below it, still
    // watched: it may come back elsewhere (Attach) or go (Drop).
    void Detach(CKeptFolder* pParent, CKeptFolder* pChild);
    // Makes a detached folder the sub-folder name of pParent: moved, its nodes and watches
    // go with it.
    void Attach(CKeptFolder* pParent, CKeptFolder* pChild, std::string_view name);
    // Drops a detached folder with everything below it.
    void Drop(CKeptFolder* pDetached);

    // Sets the totals, counts and stale marks of pFolder and every folder below it from their
    // own figures, once a scan of it is over.
    static void ComputeTotals(CKeptFolder* pFolder);
    // The same for pFolder alone, from its own figures and its sub-folders' totals.
    static void ComputeFolderTotals(CKeptFolder& folder);
    // What a folder adds to its parent's totals: itself and everything below it.
    struct CTotals {
        ByteCount m_nBytes = 0;
        std::uint64_t m_nDiskBytes = 0;
        std::uint32_t m_nFiles = 0;
        std::uint32_t m_nFolders = 0;  // itself included
        std::uint32_t m_nUnreadable = 0;
        std::uint32_t m_nLinkedFiles = 0;
    };
    static CTotals TotalsOf(const CKeptFolder& folder);
    // Moves the totals of folder's parents, up to the root, by what folder's have changed
    // since they were before: an update costs a walk up the parent chain, not a sum over
    // each parent's sub-folders.
    static void MoveParentTotals(const CKeptFolder& folder, const CTotals& before);
    // The node of the folder at strPath (absolute, as the root's path is), or nullptr when
    // it is not in the tree.
    CKeptFolder* Find(const std::string& strPath) const;
    // Whether the path strPath lies strictly below the folder strFolder.
    static bool IsBelow(std::string_view strPath, std::string_view strFolder);
    // The absolute path of a kept folder, from its names up to the root's.
    static std::string PathOf(const CKeptFolder& folder);
    // The node of the folder at strPath, or of the deepest folder above it that is in the
    // tree; nullptr when strPath is not at or below the root.
    CKeptFolder* FindNearest(const std::string& strPath) const;
    // The sub-folder name of folder, or nullptr.
    static CKeptFolder* FindChild(const CKeptFolder& folder, std::string_view name);
    std::size_t GetFolderCount() const { return m_nFolders; }
    // The entries that scan rules left out at any depth below folder: their records, and the
    // caches (a cache's node holds nothing). A pass over the nodes below, not their records.
    std::uint64_t CountExcludedBelow(const CKeptFolder& folder) const;
    // Changes whenever anything kept does, so that what was worked out from the tree can be
    // kept while it stands.
    std::uint64_t GetGeneration() const { return m_nGeneration.load(); }

private:
    // Find, or with bNearest FindNearest.
    CKeptFolder* Descend(const std::string& strPath, bool bNearest) const;
    // With the lock held: chains a run into pFolder's in the order of their sequences.
    static void InsertRun(CKeptFolder* pFolder, CEntryRun* pRun);
    // With the lock held: a fresh node, from the free list or the pool.
    CKeptFolder* NewNode(std::string_view name);
    // Gives the nodes of a subtree back, their names and entries included.
    void FreeNodes(const std::vector<CKeptFolder*>& folders);

    static constexpr std::size_t kNodesPerBlock = 4096;
    std::vector<std::unique_ptr<CKeptFolder[]>> m_nodeBlocks;
    std::size_t m_nUsedInLastBlock = kNodesPerBlock;
    CKeptFolder* m_pFreeNodes = nullptr;  // chained through m_pNextSibling
    CKeptFolder* m_pRoot = nullptr;
    std::unique_ptr<CEntryArena> m_pArena;
    CKeptTreeObserver* m_pObserver = nullptr;
    // How many of its records are of entries left out, for each folder that holds some.
    std::unordered_map<const CKeptFolder*, std::uint32_t> m_excludedRecords;
    std::size_t m_nFolders = 0;
    std::atomic<std::uint64_t> m_nGeneration{0};
    std::mutex m_mutex;  // guards the pool and the chains of children while the scan runs
};

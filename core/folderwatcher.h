// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "keptfolder.h"

struct inotify_event;

// Follows the changes to the folders of a kept tree through one inotify instance: a watch
// per folder, put in place before the folder is read (a change after it is an event, one
// before it is in the listing), and a watch per file with several names, since a write
// through one of its names tells only that name's folder. Reading the events marks the
// folders concerned dirty; a watch that ends marks its folder unwatched (m_nWatch -1), and
// a queue overflow means events were lost everywhere. Watching is thread-safe, so the
// scan's workers can do it; events are read by one thread.
class CFolderWatcher {
public:
    // nMaxWatches bounds the watches this instance holds (the system's per-user limit,
    // fs.inotify.max_user_watches, bounds them too): beyond it folders stay unwatched, and
    // are marked so (m_bWatchRefused).
    explicit CFolderWatcher(std::size_t nMaxWatches = static_cast<std::size_t>(-1));
    // A new bound, for the watches taken from now on.
    void SetMaxWatches(std::size_t nMaxWatches);
    ~CFolderWatcher();
    CFolderWatcher(const CFolderWatcher&) = delete;
    CFolderWatcher& operator=(const CFolderWatcher&) = delete;

    // False when inotify could not be set up: then nothing is ever watched.
    bool IsAvailable() const { return m_nInotify >= 0; }
    // The descriptor to wait on for events (poll, a socket notifier); -1 when unavailable.
    int GetDescriptor() const { return m_nInotify; }

    // Watches the open folder nHandle as pFolder; false when it cannot be watched.
    bool WatchFolder(int nHandle, CKeptFolder* pFolder);
    // Watches the file pszName in the open folder nHandle, a name that pFolder holds of an
    // inode with several names, then takes its stat again into stat: a write through another
    // of its names before the watch was in place would go unseen. False when it cannot be
    // watched (stat is then left as it was).
    bool WatchLinkedFile(CFolderListing& listing, int nHandle, const char* pszName,
                         CKeptFolder* pFolder, CEntryStat& stat);
    // Stops following pFolder (which leaves the tree): its watch, and its part in the
    // watches of its linked files.
    void Forget(CKeptFolder* pFolder);
    // Stops following pFolder's linked files only: its own watch stays.
    void ForgetLinkedFiles(CKeptFolder* pFolder);
    // Stops following every folder (the tree is dropped), and drops the events queued.
    void ForgetAll();

    // Whether an event about the entry name of folder (a folder itself when bFolder) changes
    // nothing kept, for the scan rules leave it out: bContentsOnly when the event tells of
    // its contents or attributes only, not of its name coming or going.
    using CLeftOut = std::function<bool(const CKeptFolder& folder, std::string_view name,
                                        bool bFolder, bool bContentsOnly)>;
    // From now on an event that leftOut says changes nothing marks nothing. Empty: every
    // event counts. Not while events are read.
    void SetLeftOut(CLeftOut leftOut) { m_leftOut = std::move(leftOut); }

    // Reads every event queued and marks the folders concerned dirty and stale (adding each
    // to *pMarked, when given); true when any folder was marked (or events were lost).
    bool ReadEvents(std::vector<CKeptFolder*>* pMarked = nullptr);
    // Whether events were lost since the last ClearOverflow: nothing kept can be trusted.
    bool HasOverflowed() const { return m_bOverflowed.load(); }
    void ClearOverflow() { m_bOverflowed = false; }

private:
    // A kept folder that hears of a watch: the folder's own watch, or that of one of its
    // files with several names.
    struct CWatcher {
        int m_nWatch = -1;
        bool m_bOwnWatch = false;
        CKeptFolder* m_pFolder = nullptr;  // nullptr: the slot is free (see m_watchers)
    };

    // Watches the open folder nHandle, or the name pszName inside it.
    bool AddIn(int nHandle, const char* pszName, unsigned nMask, CKeptFolder* pFolder,
               bool bOwnWatch);
    bool Add(const char* pszPath, unsigned nMask, CKeptFolder* pFolder, bool bOwnWatch);
    // False when the event concerned nothing kept, or only an entry that is left out.
    bool Mark(const inotify_event& event, std::vector<CKeptFolder*>* pMarked);
    // With the lock held: the first watcher of nWatch, or nullptr.
    CWatcher* FindFirst(int nWatch);
    // False when nWatch had a watcher already: the kernel gave a descriptor it held.
    bool AddWatcher(const CWatcher& watcher);
    // With the lock held: ends pFolder's part in the watch nWatch.
    void Drop(int nWatch, const CKeptFolder* pFolder, bool bOwnWatch);
    // With the lock held: nWatch ended; its watchers go.
    void EndWatch(CWatcher& first);
    void DropLinkedWatches(CKeptFolder* pFolder);
    bool ReplaceInstance();

    int m_nInotify = -1;
    std::atomic<std::size_t> m_nMaxWatches;
    const std::string m_strDescriptorFolder;  // "/proc/PID/fd/"
    std::mutex m_mutex;                       // guards the watchers and the count
    // A watch descriptor names one inode, and most have one watcher: that one is kept in a
    // vector sorted by descriptor, which the kernel hands out in rising order, so that a
    // watch costs a few bytes more than its node; a slot whose watch ended stays until there
    // are many such. Further watchers of a descriptor (two names of a folder through bind
    // mounts, or a file's names in several folders) are kept beside it.
    std::vector<CWatcher> m_watchers;
    std::size_t m_nFreeSlots = 0;
    std::unordered_multimap<int, CWatcher> m_moreWatchers;
    // The watches of each folder's files with several names.
    std::unordered_multimap<const CKeptFolder*, int> m_linkedWatches;
    // Distinct descriptors watched, and places taken by watches being added.
    std::atomic<std::size_t> m_nPlaces{0};
    std::atomic<bool> m_bOverflowed{false};
    CLeftOut m_leftOut;
};

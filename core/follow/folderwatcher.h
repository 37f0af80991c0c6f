// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "follow/leftoutfilter.h"
#include "model/keptfolder.h"
#include "model/keptobserver.h"
#include "scan/watchsink.h"

struct inotify_event;

// Follows the changes to the folders of a kept tree through inotify: a watch per folder, put
// in place before the folder is read (a change after it is an event, one before it is in the
// listing), and a watch per file with several names, since a write through one of its names
// tells only that name's folder. Reading the events marks the folders concerned dirty; a
// watch that ends marks its folder unwatched (m_nWatch -1), and a queue overflow means events
// were lost everywhere. Watching is thread-safe, so the scan's workers can do it; events are
// read by one thread.
class CFolderWatcher : public CKeptTreeObserver, public CFolderWatchSink {
public:
    // nMaxWatches bounds the watches this watcher holds (the system's per-user limit,
    // fs.inotify.max_user_watches, bounds them too): beyond it folders stay unwatched, and
    // are marked so (m_bWatchRefused). nInstances is how many inotify instances share the
    // watches (0: as many as suit the processor's cores).
    explicit CFolderWatcher(std::size_t nMaxWatches = static_cast<std::size_t>(-1),
                            std::size_t nInstances = 0);
    // A new bound, for the watches taken from now on.
    void SetMaxWatches(std::size_t nMaxWatches);
    ~CFolderWatcher();
    CFolderWatcher(const CFolderWatcher&) = delete;
    CFolderWatcher& operator=(const CFolderWatcher&) = delete;

    // To be run first on each thread that will watch, such as a scan's workers: a watch is
    // cheaper on a thread with a working folder of its own, which this gives it. Without it,
    // or on the main thread, watches go through /proc and cost more.
    static void PrepareWorkerThread();

    // False when inotify could not be set up: then nothing is ever watched.
    bool IsAvailable() const { return !m_instances.empty(); }
    // The descriptor to wait on for events (poll, a socket notifier); -1 when unavailable.
    int GetDescriptor() const { return m_nDescriptor; }

    // Watches the open folder nHandle as pFolder; false when it cannot be watched.
    bool WatchFolder(int nHandle, CKeptFolder* pFolder) override;
    // Watches the file pszName in the open folder nHandle, a name that pFolder holds of an
    // inode with several names, then takes its stat again into stat: a write through another
    // of its names before the watch was in place would go unseen. False when it cannot be
    // watched (stat is then left as it was).
    bool WatchLinkedFile(CFolderListing& listing, int nHandle, const char* pszName,
                         CKeptFolder* pFolder, CEntryStat& stat) override;
    // Stops following pFolder (which leaves the tree): its watch, and its part in the
    // watches of its linked files.
    void Forget(CKeptFolder* pFolder);
    // Stops following pFolder's linked files only: its own watch stays.
    void ForgetLinkedFiles(CKeptFolder* pFolder);
    // Stops following every folder (the tree is dropped), and drops the events queued.
    void ForgetAll();
    // As a kept tree's observer: its leaving folders lose their watches.
    void FolderLeaving(CKeptFolder* pFolder) override { Forget(pFolder); }
    void TreeCleared() override { ForgetAll(); }

    // From now on an event that these rules say changes nothing (see CLeftOutFilter) marks
    // nothing. Not while events are read.
    void SetScanRules(const CScanRules& rules) { m_leftOut.SetRules(rules); }

    // Follows the place of the tree's root strRoot (an absolute path) in place of any other:
    // the folders above it, each for the entry that leads on to it (made, removed, moved,
    // closed to the user) and for its own end. One watch for each folder above the root, so
    // that a rename there, which the root's own watch never hears of, is known (see
    // TakePlaceChanged).
    // Folders above that cannot be reached are passed over. Not while events are read.
    void WatchPlace(const std::string& strRoot);
    // The root whose place is followed ("" for none).
    const std::string& GetPlaceWatched() const { return m_strPlace; }
    // Whether the place changed since the last call: the path may lead elsewhere now, and
    // its watches are to be put again (WatchPlace).
    bool TakePlaceChanged() { return std::exchange(m_bPlaceChanged, false); }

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
        int m_nWatch = -1;  // the descriptor in its instance
        bool m_bOwnWatch = false;
        CKeptFolder* m_pFolder = nullptr;  // nullptr: the slot is free (see m_watchers)
    };
    // One inotify instance and the watchers of its descriptors. The kernel adds a watch under
    // a lock of its instance, which serialised the scan's workers on a machine of many cores:
    // each worker takes the instance of its turn for folders, and a file with several names
    // goes by its inode, so that its names share one watch.
    struct CInstance {
        int m_nInotify = -1;
        std::mutex m_mutex;  // guards the watchers
        // A watch descriptor names one inode, and most have one watcher: that one is kept in
        // a vector sorted by descriptor, which the kernel hands out in rising order, so that
        // a watch costs a few bytes more than its node; a slot whose watch ended stays until
        // there are many such. Further watchers of a descriptor (two names of a folder through
        // bind mounts, or a file's names in several folders) are kept beside it.
        std::vector<CWatcher> m_watchers;
        std::size_t m_nFreeSlots = 0;
        std::unordered_multimap<int, CWatcher> m_moreWatchers;
    };
    // What a kept folder holds of a watch: its descriptor and instance in one number.
    static constexpr int kInstanceBits = 3;
    static constexpr std::size_t kMaxInstances = std::size_t{1} << kInstanceBits;
    static int KeyOf(int nWatch, std::size_t nInstance) {
        return static_cast<int>((static_cast<unsigned>(nWatch) << kInstanceBits) | nInstance);
    }

    void OpenInstances(std::size_t nInstances);
    bool PollTogether();
    // Watches the open folder nHandle, or the name pszName inside it, in instance nInstance.
    bool AddIn(std::size_t nInstance, int nHandle, const char* pszName, unsigned nMask,
               CKeptFolder* pFolder, bool bOwnWatch);
    // The same, giving the watch's key (-1 when it cannot be watched).
    int AddKeyIn(std::size_t nInstance, int nHandle, const char* pszName, unsigned nMask,
                 CKeptFolder* pFolder, bool bOwnWatch);
    int Add(std::size_t nInstance, const char* pszPath, unsigned nMask, CKeptFolder* pFolder,
            bool bOwnWatch);
    // The instance whose turn the calling thread takes for its folders.
    std::size_t TurnOfThread() const;
    // False when the event concerned nothing kept, or only an entry that is left out.
    bool Mark(CInstance& instance, std::size_t nInstance, const inotify_event& event,
              std::vector<CKeptFolder*>* pMarked);
    // With the instance's lock held: the first watcher of nWatch, or nullptr.
    static CWatcher* FindFirst(CInstance& instance, int nWatch);
    // False when nWatch had a watcher already: the kernel gave a descriptor it held.
    static bool AddWatcher(CInstance& instance, const CWatcher& watcher);
    // With the instance's lock held: ends pFolder's part in the watch nWatch.
    void Drop(CInstance& instance, int nWatch, const CKeptFolder* pFolder, bool bOwnWatch);
    // With the instance's lock held: nWatch ended; its watchers go.
    void EndWatch(CInstance& instance, CWatcher& first);
    void DropLinkedWatches(CKeptFolder* pFolder);
    void ForgetAllIn(CInstance& instance);
    void ForgetPlace();
    // Whether an event of a watch above the root, on the way to it, tells of the way itself.
    bool IsPlaceEvent(int nKey, const inotify_event& event) const;
    // What the watchers of the place's watches point at: no folder of the tree.
    static CKeptFolder* PlaceMark();
    bool ReplaceInstance(CInstance& instance);

    std::vector<std::unique_ptr<CInstance>> m_instances;
    int m_nPoll = -1;        // epoll over the instances, when there are several
    int m_nDescriptor = -1;  // what is waited on: the poll, or the one instance
    std::atomic<std::size_t> m_nMaxWatches;
    const std::string m_strDescriptorFolder;  // "/proc/PID/fd/"
    // The watches (keys) of each folder's files with several names; taken after an
    // instance's lock, never before.
    std::mutex m_linkedMutex;
    std::unordered_multimap<const CKeptFolder*, int> m_linkedWatches;
    // Distinct descriptors watched, and places taken by watches being added.
    std::atomic<std::size_t> m_nPlaces{0};
    std::atomic<bool> m_bOverflowed{false};
    CLeftOutFilter m_leftOut;
    // The place followed: each watch above the root with the name that leads on from it.
    struct CPlaceWatch {
        int m_nKey;
        std::string m_strNext;
    };
    std::string m_strPlace;
    std::vector<CPlaceWatch> m_placeWatches;
    bool m_bPlaceChanged = false;
};

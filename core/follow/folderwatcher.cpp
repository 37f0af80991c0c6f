// SPDX-License-Identifier: MIT
#include "follow/folderwatcher.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/epoll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <iterator>
#include <string>

#include "base/usablecores.h"

namespace {

// What changes a folder's figures: entries made, removed, moved in or out, written,
// truncated or changed in their attributes (a folder closed to the user), and the folder's
// own end. Reads, opens and closes are left out, so the scan's own reading is silent.
// Writes to a file that was deleted while open (a temporary file) change no figure:
// IN_EXCL_UNLINK keeps them quiet.
constexpr unsigned kFolderMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_MOVED_FROM |
                                 IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR |
                                 IN_EXCL_UNLINK;
constexpr unsigned kFileMask = IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF | IN_EXCL_UNLINK;
// Above the root only names that come, go or close matter: writes to the files beside the
// way (in /tmp, say) wake nobody.
constexpr unsigned kPlaceMask = IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO |
                                IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;

// The path of an open descriptor, or of a name inside it, built on the stack: one is made
// for every folder a scan reads. The process's own folder spares the kernel following
// /proc/self.
class CDescriptorPath {
public:
    CDescriptorPath(const std::string& strDescriptorFolder, int nHandle,
                    const char* pszName = nullptr) {
        char* pEnd = std::copy(strDescriptorFolder.begin(), strDescriptorFolder.end(), m_szPath);
        pEnd = std::to_chars(pEnd, pEnd + kNumberRoom, nHandle).ptr;
        if (pszName != nullptr) {
            *pEnd++ = '/';
            pEnd =
                std::copy_n(pszName, std::min(std::strlen(pszName), std::size_t{NAME_MAX}), pEnd);
        }
        *pEnd = '\0';
    }
    const char* c_str() const { return m_szPath; }

private:
    static constexpr std::size_t kNumberRoom = 12;
    char m_szPath[64 + kNumberRoom + 1 + NAME_MAX + 1];
};

// Whether this thread was given a working folder of its own (PrepareWorkerThread) and may
// still go into the folders it watches.
thread_local bool t_bOwnWorkingFolder = false;

bool HasOwnWorkingFolder() {
    return t_bOwnWorkingFolder;
}

// Out of the folder after each watch, so that nothing scanned stays busy (a stick that
// cannot be unmounted). To "/": a kept tree's paths are absolute, so a worker has no use for
// the process's folder. Through a descriptor held for it, as looking "/" up again for every
// folder scanned cost twice as much as the change itself.
void LeaveFolder() {
    static const int s_nRoot = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fchdir(s_nRoot) != 0) {
        t_bOwnWorkingFolder = false;
    }
}

}  // namespace

// Resolving /proc/PID/fd/N costs the kernel about as much as the watch itself. A worker
// thread can instead have a working folder of its own (unshare CLONE_FS), go into the open
// folder and name "." or the entry. The main thread shares its folder with the whole
// program, so it keeps to /proc, as does a thread that the system refuses one.
void CFolderWatcher::PrepareWorkerThread() {
    t_bOwnWorkingFolder = gettid() != getpid() && unshare(CLONE_FS) == 0;
}

CFolderWatcher::CFolderWatcher(std::size_t nMaxWatches, std::size_t nInstances)
    : m_nMaxWatches(nMaxWatches),
      m_strDescriptorFolder("/proc/" + std::to_string(getpid()) + "/fd/") {
    if (nInstances == 0) {  // a few workers share a lock without waiting on it much
        nInstances = static_cast<std::size_t>(std::max(1, UsableCores() / 2));
    }
    OpenInstances(std::min(nInstances, kMaxInstances));
}

CFolderWatcher::~CFolderWatcher() {
    for (const auto& pInstance : m_instances) {
        close(pInstance->m_nInotify);
    }
    if (m_nPoll >= 0) {
        close(m_nPoll);
    }
}

// As many as the per-user limit of instances lets open, one at least to watch at all.
void CFolderWatcher::OpenInstances(std::size_t nInstances) {
    for (std::size_t i = 0; i < nInstances; ++i) {
        const int nInotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (nInotify < 0) {
            break;
        }
        m_instances.push_back(std::make_unique<CInstance>());
        m_instances.back()->m_nInotify = nInotify;
    }
    while (m_instances.size() > 1 && !PollTogether()) {
        close(m_instances.back()->m_nInotify);
        m_instances.pop_back();
    }
    m_nDescriptor = m_nPoll >= 0 ? m_nPoll : m_instances.empty() ? -1 : m_instances[0]->m_nInotify;
}

bool CFolderWatcher::PollTogether() {
    m_nPoll = epoll_create1(EPOLL_CLOEXEC);
    for (const auto& pInstance : m_instances) {
        epoll_event event{};
        event.events = EPOLLIN;
        if (m_nPoll >= 0 && epoll_ctl(m_nPoll, EPOLL_CTL_ADD, pInstance->m_nInotify, &event) != 0) {
            close(m_nPoll);
            m_nPoll = -1;
        }
    }
    return m_nPoll >= 0;
}

void CFolderWatcher::SetMaxWatches(std::size_t nMaxWatches) {
    m_nMaxWatches = nMaxWatches;
}

std::size_t CFolderWatcher::TurnOfThread() const {
    static std::atomic<std::size_t> s_nTurns{0};
    thread_local const std::size_t t_nTurn = s_nTurns.fetch_add(1, std::memory_order_relaxed);
    return t_nTurn % m_instances.size();
}

// Through the descriptor already open, so the watch lands on the very folder that is read,
// whatever happens to its path meanwhile.
bool CFolderWatcher::WatchFolder(int nHandle, CKeptFolder* pFolder) {
    return IsAvailable() && AddIn(TurnOfThread(), nHandle, nullptr, kFolderMask, pFolder, true);
}

bool CFolderWatcher::WatchLinkedFile(CFolderListing& listing, int nHandle, const char* pszName,
                                     CKeptFolder* pFolder, CEntryStat& stat) {
    if (!IsAvailable() || !AddIn(stat.m_identity.m_nInode % m_instances.size(), nHandle, pszName,
                                 kFileMask | IN_DONT_FOLLOW, pFolder, false)) {
        return false;
    }
    // Should it fail (the name is gone), the first figures stand: the folder's watch saw it go.
    listing.StatEntry(nHandle, pszName, stat);
    return true;
}

bool CFolderWatcher::AddIn(std::size_t nInstance, int nHandle, const char* pszName, unsigned nMask,
                           CKeptFolder* pFolder, bool bOwnWatch) {
    return AddKeyIn(nInstance, nHandle, pszName, nMask, pFolder, bOwnWatch) >= 0;
}

int CFolderWatcher::AddKeyIn(std::size_t nInstance, int nHandle, const char* pszName,
                             unsigned nMask, CKeptFolder* pFolder, bool bOwnWatch) {
    if (HasOwnWorkingFolder() && fchdir(nHandle) == 0) {
        const int nKey =
            Add(nInstance, pszName != nullptr ? pszName : ".", nMask, pFolder, bOwnWatch);
        LeaveFolder();
        return nKey;
    }
    return Add(nInstance, CDescriptorPath(m_strDescriptorFolder, nHandle, pszName).c_str(), nMask,
               pFolder, bOwnWatch);
}

int CFolderWatcher::Add(std::size_t nInstance, const char* pszPath, unsigned nMask,
                        CKeptFolder* pFolder, bool bOwnWatch) {
    // A place within the bound is taken before the system call, which runs without the lock,
    // so that the scan's workers do not queue up behind each other.
    if (m_nPlaces.fetch_add(1) >= m_nMaxWatches) {
        m_nPlaces.fetch_sub(1);
        if (bOwnWatch) {  // a file's or the place's mark is shared: left as it is
            pFolder->m_bWatchRefused = true;
        }
        return -1;
    }
    CInstance& instance = *m_instances[nInstance];
    // ENOSPC is the per-user limit: the folder simply stays unwatched.
    int nWatch = inotify_add_watch(instance.m_nInotify, pszPath, nMask | IN_MASK_ADD);
    const int nError = errno;
    if (nWatch > (INT_MAX >> kInstanceBits)) {  // past what a key holds, after years of watches
        inotify_rm_watch(instance.m_nInotify, nWatch);
        nWatch = -1;
    }
    std::lock_guard lock(instance.m_mutex);
    if (nWatch < 0 || !AddWatcher(instance, {nWatch, bOwnWatch, pFolder})) {
        m_nPlaces.fetch_sub(1);  // none taken, or one of the watches held already
    }
    if (nWatch < 0) {
        if (nError == ENOSPC && bOwnWatch) {
            pFolder->m_bWatchRefused = true;
        }
        return -1;
    }
    if (bOwnWatch) {
        pFolder->m_bWatchRefused = false;
        pFolder->m_nWatch = KeyOf(nWatch, nInstance);
    } else {
        std::lock_guard linkedLock(m_linkedMutex);
        m_linkedWatches.emplace(pFolder, KeyOf(nWatch, nInstance));
    }
    return KeyOf(nWatch, nInstance);
}

CFolderWatcher::CWatcher* CFolderWatcher::FindFirst(CInstance& instance, int nWatch) {
    const auto it = std::lower_bound(
        instance.m_watchers.begin(), instance.m_watchers.end(), nWatch,
        [](const CWatcher& watcher, int nValue) { return watcher.m_nWatch < nValue; });
    return it != instance.m_watchers.end() && it->m_nWatch == nWatch ? &*it : nullptr;
}

bool CFolderWatcher::AddWatcher(CInstance& instance, const CWatcher& watcher) {
    CWatcher* pFirst = FindFirst(instance, watcher.m_nWatch);
    if (pFirst != nullptr && pFirst->m_pFolder != nullptr) {
        instance.m_moreWatchers.emplace(watcher.m_nWatch, watcher);
        return false;
    }
    if (pFirst != nullptr) {  // a slot left by the same number
        *pFirst = watcher;
        --instance.m_nFreeSlots;
        return true;
    }
    // Workers add their watches in about the order the kernel numbered them.
    std::vector<CWatcher>& watchers = instance.m_watchers;
    auto it = watchers.end();
    while (it != watchers.begin() && std::prev(it)->m_nWatch > watcher.m_nWatch) {
        --it;
    }
    watchers.insert(it, watcher);
    return true;
}

void CFolderWatcher::Forget(CKeptFolder* pFolder) {
    if (const int nKey = pFolder->m_nWatch.exchange(-1); nKey >= 0) {
        CInstance& instance = *m_instances[nKey & (kMaxInstances - 1)];
        std::lock_guard lock(instance.m_mutex);
        Drop(instance, nKey >> kInstanceBits, pFolder, true);
    }
    DropLinkedWatches(pFolder);
}

void CFolderWatcher::ForgetLinkedFiles(CKeptFolder* pFolder) {
    DropLinkedWatches(pFolder);
}

void CFolderWatcher::DropLinkedWatches(CKeptFolder* pFolder) {
    std::vector<int> keys;
    {
        std::lock_guard linkedLock(m_linkedMutex);
        const auto [itBegin, itEnd] = m_linkedWatches.equal_range(pFolder);
        for (auto it = itBegin; it != itEnd; ++it) {
            keys.push_back(it->second);
        }
        m_linkedWatches.erase(itBegin, itEnd);
    }
    for (const int nKey : keys) {
        CInstance& instance = *m_instances[nKey & (kMaxInstances - 1)];
        std::lock_guard lock(instance.m_mutex);
        Drop(instance, nKey >> kInstanceBits, pFolder, false);
    }
}

void CFolderWatcher::Drop(CInstance& instance, int nWatch, const CKeptFolder* pFolder,
                          bool bOwnWatch) {
    CWatcher* pFirst = FindFirst(instance, nWatch);
    if (pFirst == nullptr || pFirst->m_pFolder == nullptr) {
        return;  // ended already
    }
    auto [it, itEnd] = instance.m_moreWatchers.equal_range(nWatch);
    for (; it != itEnd; ++it) {
        if (it->second.m_pFolder == pFolder && it->second.m_bOwnWatch == bOwnWatch) {
            instance.m_moreWatchers.erase(it);
            return;
        }
    }
    if (pFirst->m_pFolder != pFolder || pFirst->m_bOwnWatch != bOwnWatch) {
        return;
    }
    if (const auto itNext = instance.m_moreWatchers.find(nWatch);
        itNext != instance.m_moreWatchers.end()) {
        *pFirst = itNext->second;  // the watch stays for the others
        instance.m_moreWatchers.erase(itNext);
        return;
    }
    inotify_rm_watch(instance.m_nInotify, nWatch);  // its IN_IGNORED finds no one
    EndWatch(instance, *pFirst);
}

void CFolderWatcher::EndWatch(CInstance& instance, CWatcher& first) {
    instance.m_moreWatchers.erase(first.m_nWatch);
    first.m_pFolder = nullptr;
    m_nPlaces.fetch_sub(1);
    if (++instance.m_nFreeSlots > instance.m_watchers.size() / 2) {
        std::erase_if(instance.m_watchers,
                      [](const CWatcher& watcher) { return watcher.m_pFolder == nullptr; });
        instance.m_nFreeSlots = 0;
    }
}

void CFolderWatcher::ForgetAll() {
    for (const auto& pInstance : m_instances) {
        ForgetAllIn(*pInstance);
    }
    {
        std::lock_guard linkedLock(m_linkedMutex);
        m_linkedWatches.clear();
    }
    m_nPlaces = 0;
    m_bOverflowed = false;
    m_placeWatches.clear();  // gone with the instances' watches
    m_strPlace.clear();
}

CKeptFolder* CFolderWatcher::PlaceMark() {
    static CKeptFolder s_place;
    return &s_place;
}

// Each folder on the way is opened to be searched only (O_PATH): the watches land on the
// folders that the path went through, at any depth, and none of them needs reading.
void CFolderWatcher::WatchPlace(const std::string& strRoot) {
    ForgetPlace();
    m_strPlace = strRoot;
    m_bPlaceChanged = false;
    if (!IsAvailable() || !strRoot.starts_with('/')) {
        return;
    }
    constexpr int kSearch = O_PATH | O_DIRECTORY | O_CLOEXEC;
    int nFolder = open("/", kSearch);
    std::string_view rest(strRoot);
    while (nFolder >= 0) {
        rest.remove_prefix(std::min(rest.find_first_not_of('/'), rest.size()));
        if (rest.empty()) {
            break;
        }
        const std::string strName(rest.substr(0, rest.find('/')));
        rest.remove_prefix(strName.size());
        if (const int nKey = AddKeyIn(0, nFolder, nullptr, kPlaceMask, PlaceMark(), false);
            nKey >= 0) {
            m_placeWatches.push_back({nKey, strName});
        }
        const int nNext = rest.find_first_not_of('/') == std::string_view::npos
                              ? -1
                              : openat(nFolder, strName.c_str(), kSearch);
        close(nFolder);
        nFolder = nNext;
    }
    if (nFolder >= 0) {
        close(nFolder);
    }
}

void CFolderWatcher::ForgetPlace() {
    DropLinkedWatches(PlaceMark());
    m_placeWatches.clear();
    m_strPlace.clear();
}

// Its own end or a change of its attributes (no name), or the name on the way.
bool CFolderWatcher::IsPlaceEvent(int nKey, const inotify_event& event) const {
    if (event.len == 0) {
        return true;
    }
    const std::string_view name(event.name);
    return std::any_of(m_placeWatches.begin(), m_placeWatches.end(), [&](const CPlaceWatch& watch) {
        return watch.m_nKey == nKey && watch.m_strNext == name;
    });
}

void CFolderWatcher::ForgetAllIn(CInstance& instance) {
    std::lock_guard lock(instance.m_mutex);
    if (!ReplaceInstance(instance)) {
        for (const CWatcher& watcher : instance.m_watchers) {
            if (watcher.m_pFolder != nullptr) {
                inotify_rm_watch(instance.m_nInotify, watcher.m_nWatch);
            }
        }
        // Each removal queued an IN_IGNORED, maybe more than the queue holds: nothing left
        // is of use, an overflow among them included.
        alignas(inotify_event) char buffer[64 * 1024];
        while (read(instance.m_nInotify, buffer, sizeof buffer) > 0) {
        }
    }
    for (const CWatcher& watcher : instance.m_watchers) {
        if (watcher.m_pFolder != nullptr && watcher.m_bOwnWatch) {
            watcher.m_pFolder->m_nWatch = -1;
        }
    }
    for (const auto& [nWatch, watcher] : instance.m_moreWatchers) {
        if (watcher.m_bOwnWatch) {
            watcher.m_pFolder->m_nWatch = -1;
        }
    }
    instance.m_watchers.clear();
    instance.m_moreWatchers.clear();
    instance.m_nFreeSlots = 0;
}

// A new instance put in the old one's place ends every watch at once, and the events queued
// with them, where removing the watches one by one takes a system call each (half a second
// for a large tree). Whoever waits on the descriptor keeps waiting on it; the poll over the
// instances is told of the new one in the old one's place.
bool CFolderWatcher::ReplaceInstance(CInstance& instance) {
    const int nFresh = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (nFresh < 0) {
        return false;  // the per-user limit of instances, say
    }
    if (m_nPoll >= 0) {
        epoll_ctl(m_nPoll, EPOLL_CTL_DEL, instance.m_nInotify, nullptr);
    }
    const bool bReplaced = dup3(nFresh, instance.m_nInotify, O_CLOEXEC) >= 0;
    close(nFresh);
    if (m_nPoll >= 0) {
        epoll_event event{};
        event.events = EPOLLIN;
        epoll_ctl(m_nPoll, EPOLL_CTL_ADD, instance.m_nInotify, &event);
    }
    return bReplaced;
}

bool CFolderWatcher::ReadEvents(std::vector<CKeptFolder*>* pMarked) {
    alignas(inotify_event) char buffer[64 * 1024];
    bool bMarked = false;
    for (std::size_t nInstance = 0; nInstance < m_instances.size(); ++nInstance) {
        CInstance& instance = *m_instances[nInstance];
        for (;;) {
            const ssize_t nRead = read(instance.m_nInotify, buffer, sizeof buffer);
            if (nRead <= 0) {
                break;  // EAGAIN: all read
            }
            for (ssize_t nOffset = 0; nOffset < nRead;) {
                const auto* pEvent = reinterpret_cast<const inotify_event*>(buffer + nOffset);
                nOffset += static_cast<ssize_t>(sizeof(inotify_event) + pEvent->len);
                if ((pEvent->mask & IN_Q_OVERFLOW) != 0) {
                    m_bOverflowed = true;
                    bMarked = true;
                } else {
                    bMarked = Mark(instance, nInstance, *pEvent, pMarked) || bMarked;
                }
            }
        }
    }
    return bMarked;
}

bool CFolderWatcher::Mark(CInstance& instance, std::size_t nInstance, const inotify_event& event,
                          std::vector<CKeptFolder*>* pMarked) {
    const int nWatch = event.wd;
    const unsigned nMask = event.mask;
    std::lock_guard lock(instance.m_mutex);
    CWatcher* pFirst = FindFirst(instance, nWatch);
    if (pFirst == nullptr || pFirst->m_pFolder == nullptr) {
        return false;
    }
    // Writes to a left-out log, say, would have its folder read again at every update.
    constexpr unsigned kContentsOnly = IN_MODIFY | IN_ATTRIB | IN_ISDIR;
    if (pFirst->m_bOwnWatch && event.len > 0 &&
        m_leftOut.ChangesNothing(*pFirst->m_pFolder, event.name, (nMask & IN_ISDIR) != 0,
                                 (nMask & ~kContentsOnly) == 0)) {
        return false;
    }
    const bool bEnded = (nMask & IN_IGNORED) != 0;  // deleted, moved away or unmounted
    auto mark = [&](const CWatcher& watcher) {
        CKeptFolder* pFolder = watcher.m_pFolder;
        if (pFolder == PlaceMark()) {
            m_bPlaceChanged = m_bPlaceChanged || IsPlaceEvent(KeyOf(nWatch, nInstance), event);
        } else {
            pFolder->m_bDirty = true;
            pFolder->MarkStale();
            if (pMarked != nullptr) {
                pMarked->push_back(pFolder);
            }
        }
        if (!bEnded) {
            return;
        }
        if (watcher.m_bOwnWatch) {
            pFolder->m_nWatch = -1;
        } else {
            std::lock_guard linkedLock(m_linkedMutex);
            auto [it, itEnd] = m_linkedWatches.equal_range(pFolder);
            for (; it != itEnd; ++it) {
                if (it->second == KeyOf(nWatch, nInstance)) {
                    m_linkedWatches.erase(it);
                    break;
                }
            }
        }
    };
    mark(*pFirst);
    const auto [itBegin, itEnd] = instance.m_moreWatchers.equal_range(nWatch);
    for (auto it = itBegin; it != itEnd; ++it) {
        mark(it->second);
    }
    // The descriptor may be handed out again after IN_IGNORED, never before.
    if (bEnded) {
        EndWatch(instance, *pFirst);
    }
    return true;
}

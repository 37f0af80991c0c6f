// SPDX-License-Identifier: MIT
#include "folderwatcher.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <iterator>
#include <string>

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

// Resolving /proc/PID/fd/N costs the kernel about as much as the watch itself. A worker
// thread can instead have a working folder of its own (unshare CLONE_FS), go into the open
// folder and name "." or the entry. The main thread shares its folder with the whole
// program, so it keeps to /proc.
thread_local bool t_bOwnWorkingFolder = gettid() != getpid() && unshare(CLONE_FS) == 0;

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

CFolderWatcher::CFolderWatcher(std::size_t nMaxWatches)
    : m_nInotify(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
      m_nMaxWatches(nMaxWatches),
      m_strDescriptorFolder("/proc/" + std::to_string(getpid()) + "/fd/") {}

CFolderWatcher::~CFolderWatcher() {
    if (m_nInotify >= 0) {
        close(m_nInotify);
    }
}

void CFolderWatcher::SetMaxWatches(std::size_t nMaxWatches) {
    m_nMaxWatches = nMaxWatches;
}

// Through the descriptor already open, so the watch lands on the very folder that is read,
// whatever happens to its path meanwhile.
bool CFolderWatcher::WatchFolder(int nHandle, CKeptFolder* pFolder) {
    return AddIn(nHandle, nullptr, kFolderMask, pFolder, true);
}

bool CFolderWatcher::WatchLinkedFile(CFolderListing& listing, int nHandle, const char* pszName,
                                     CKeptFolder* pFolder, CEntryStat& stat) {
    if (!AddIn(nHandle, pszName, kFileMask | IN_DONT_FOLLOW, pFolder, false)) {
        return false;
    }
    // Should it fail (the name is gone), the first figures stand: the folder's watch saw it go.
    listing.StatEntry(nHandle, pszName, stat);
    return true;
}

bool CFolderWatcher::AddIn(int nHandle, const char* pszName, unsigned nMask, CKeptFolder* pFolder,
                           bool bOwnWatch) {
    if (HasOwnWorkingFolder() && fchdir(nHandle) == 0) {
        const bool bAdded = Add(pszName != nullptr ? pszName : ".", nMask, pFolder, bOwnWatch);
        LeaveFolder();
        return bAdded;
    }
    return Add(CDescriptorPath(m_strDescriptorFolder, nHandle, pszName).c_str(), nMask, pFolder,
               bOwnWatch);
}

bool CFolderWatcher::Add(const char* pszPath, unsigned nMask, CKeptFolder* pFolder,
                         bool bOwnWatch) {
    if (m_nInotify < 0) {
        return false;
    }
    // A place within the bound is taken before the system call, which runs without the lock,
    // so that the scan's workers do not queue up behind each other.
    if (m_nPlaces.fetch_add(1) >= m_nMaxWatches) {
        m_nPlaces.fetch_sub(1);
        pFolder->m_bWatchRefused = bOwnWatch || pFolder->m_bWatchRefused;
        return false;
    }
    // ENOSPC is the per-user limit: the folder simply stays unwatched.
    const int nWatch = inotify_add_watch(m_nInotify, pszPath, nMask | IN_MASK_ADD);
    const int nError = errno;
    std::lock_guard lock(m_mutex);
    if (nWatch < 0 || !AddWatcher({nWatch, bOwnWatch, pFolder})) {
        m_nPlaces.fetch_sub(1);  // none taken, or one of the watches held already
    }
    if (nWatch < 0) {
        if (nError == ENOSPC && bOwnWatch) {
            pFolder->m_bWatchRefused = true;
        }
        return false;
    }
    if (bOwnWatch) {
        pFolder->m_bWatchRefused = false;
    }
    if (bOwnWatch) {
        pFolder->m_nWatch = nWatch;
    } else {
        m_linkedWatches.emplace(pFolder, nWatch);
    }
    return true;
}

CFolderWatcher::CWatcher* CFolderWatcher::FindFirst(int nWatch) {
    const auto it = std::lower_bound(
        m_watchers.begin(), m_watchers.end(), nWatch,
        [](const CWatcher& watcher, int nValue) { return watcher.m_nWatch < nValue; });
    return it != m_watchers.end() && it->m_nWatch == nWatch ? &*it : nullptr;
}

bool CFolderWatcher::AddWatcher(const CWatcher& watcher) {
    CWatcher* pFirst = FindFirst(watcher.m_nWatch);
    if (pFirst != nullptr && pFirst->m_pFolder != nullptr) {
        m_moreWatchers.emplace(watcher.m_nWatch, watcher);
        return false;
    }
    if (pFirst != nullptr) {  // a slot left by the same number
        *pFirst = watcher;
        --m_nFreeSlots;
        return true;
    }
    // Workers add their watches in about the order the kernel numbered them.
    auto it = m_watchers.end();
    while (it != m_watchers.begin() && std::prev(it)->m_nWatch > watcher.m_nWatch) {
        --it;
    }
    m_watchers.insert(it, watcher);
    return true;
}

void CFolderWatcher::Forget(CKeptFolder* pFolder) {
    std::lock_guard lock(m_mutex);
    if (const int nWatch = pFolder->m_nWatch.exchange(-1); nWatch >= 0) {
        Drop(nWatch, pFolder, true);
    }
    DropLinkedWatches(pFolder);
}

void CFolderWatcher::ForgetLinkedFiles(CKeptFolder* pFolder) {
    std::lock_guard lock(m_mutex);
    DropLinkedWatches(pFolder);
}

void CFolderWatcher::DropLinkedWatches(CKeptFolder* pFolder) {
    const auto [itBegin, itEnd] = m_linkedWatches.equal_range(pFolder);
    std::vector<int> watches;
    for (auto it = itBegin; it != itEnd; ++it) {
        watches.push_back(it->second);
    }
    m_linkedWatches.erase(itBegin, itEnd);
    for (const int nWatch : watches) {
        Drop(nWatch, pFolder, false);
    }
}

void CFolderWatcher::Drop(int nWatch, const CKeptFolder* pFolder, bool bOwnWatch) {
    CWatcher* pFirst = FindFirst(nWatch);
    if (pFirst == nullptr || pFirst->m_pFolder == nullptr) {
        return;  // ended already
    }
    auto [it, itEnd] = m_moreWatchers.equal_range(nWatch);
    for (; it != itEnd; ++it) {
        if (it->second.m_pFolder == pFolder && it->second.m_bOwnWatch == bOwnWatch) {
            m_moreWatchers.erase(it);
            return;
        }
    }
    if (pFirst->m_pFolder != pFolder || pFirst->m_bOwnWatch != bOwnWatch) {
        return;
    }
    if (const auto itNext = m_moreWatchers.find(nWatch); itNext != m_moreWatchers.end()) {
        *pFirst = itNext->second;  // the watch stays for the others
        m_moreWatchers.erase(itNext);
        return;
    }
    inotify_rm_watch(m_nInotify, nWatch);  // its IN_IGNORED finds no one
    EndWatch(*pFirst);
}

void CFolderWatcher::EndWatch(CWatcher& first) {
    m_moreWatchers.erase(first.m_nWatch);
    first.m_pFolder = nullptr;
    m_nPlaces.fetch_sub(1);
    if (++m_nFreeSlots > m_watchers.size() / 2) {
        std::erase_if(m_watchers,
                      [](const CWatcher& watcher) { return watcher.m_pFolder == nullptr; });
        m_nFreeSlots = 0;
    }
}

void CFolderWatcher::ForgetAll() {
    std::lock_guard lock(m_mutex);
    if (m_nInotify >= 0 && !ReplaceInstance()) {
        for (const CWatcher& watcher : m_watchers) {
            if (watcher.m_pFolder != nullptr) {
                inotify_rm_watch(m_nInotify, watcher.m_nWatch);
            }
        }
        // Each removal queued an IN_IGNORED, maybe more than the queue holds: nothing left
        // is of use, an overflow among them included.
        alignas(inotify_event) char buffer[64 * 1024];
        while (read(m_nInotify, buffer, sizeof buffer) > 0) {
        }
    }
    for (const CWatcher& watcher : m_watchers) {
        if (watcher.m_pFolder != nullptr && watcher.m_bOwnWatch) {
            watcher.m_pFolder->m_nWatch = -1;
        }
    }
    for (const auto& [nWatch, watcher] : m_moreWatchers) {
        if (watcher.m_bOwnWatch) {
            watcher.m_pFolder->m_nWatch = -1;
        }
    }
    m_watchers.clear();
    m_moreWatchers.clear();
    m_linkedWatches.clear();
    m_nFreeSlots = 0;
    m_nPlaces = 0;
    m_bOverflowed = false;
}

// A new instance put in the old one's place ends every watch at once, and the events queued
// with them, where removing the watches one by one takes a system call each (half a second
// for a large tree). Whoever waits on the descriptor keeps waiting on it.
bool CFolderWatcher::ReplaceInstance() {
    const int nFresh = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (nFresh < 0) {
        return false;  // the per-user limit of instances, say
    }
    const bool bReplaced = dup3(nFresh, m_nInotify, O_CLOEXEC) >= 0;
    close(nFresh);
    return bReplaced;
}

bool CFolderWatcher::ReadEvents(std::vector<CKeptFolder*>* pMarked) {
    if (m_nInotify < 0) {
        return false;
    }
    alignas(inotify_event) char buffer[64 * 1024];
    bool bMarked = false;
    for (;;) {
        const ssize_t nRead = read(m_nInotify, buffer, sizeof buffer);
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
                bMarked = Mark(*pEvent, pMarked) || bMarked;
            }
        }
    }
    return bMarked;
}

bool CFolderWatcher::Mark(const inotify_event& event, std::vector<CKeptFolder*>* pMarked) {
    const int nWatch = event.wd;
    const unsigned nMask = event.mask;
    std::lock_guard lock(m_mutex);
    CWatcher* pFirst = FindFirst(nWatch);
    if (pFirst == nullptr || pFirst->m_pFolder == nullptr) {
        return false;
    }
    // Writes to a left-out log, say, would have its folder read again at every update.
    constexpr unsigned kContentsOnly = IN_MODIFY | IN_ATTRIB | IN_ISDIR;
    if (m_leftOut && pFirst->m_bOwnWatch && event.len > 0 &&
        m_leftOut(*pFirst->m_pFolder, event.name, (nMask & IN_ISDIR) != 0,
                  (nMask & ~kContentsOnly) == 0)) {
        return false;
    }
    const bool bEnded = (nMask & IN_IGNORED) != 0;  // deleted, moved away or unmounted
    auto mark = [&](const CWatcher& watcher) {
        CKeptFolder* pFolder = watcher.m_pFolder;
        pFolder->m_bDirty = true;
        pFolder->MarkStale();
        if (pMarked != nullptr) {
            pMarked->push_back(pFolder);
        }
        if (!bEnded) {
            return;
        }
        if (watcher.m_bOwnWatch) {
            pFolder->m_nWatch = -1;
        } else {
            auto [it, itEnd] = m_linkedWatches.equal_range(pFolder);
            for (; it != itEnd; ++it) {
                if (it->second == nWatch) {
                    m_linkedWatches.erase(it);
                    break;
                }
            }
        }
    };
    mark(*pFirst);
    const auto [itBegin, itEnd] = m_moreWatchers.equal_range(nWatch);
    for (auto it = itBegin; it != itEnd; ++it) {
        mark(it->second);
    }
    // The descriptor may be handed out again after IN_IGNORED, never before.
    if (bEnded) {
        EndWatch(*pFirst);
    }
    return true;
}

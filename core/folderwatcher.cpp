// SPDX-License-Identifier: MIT
#include "folderwatcher.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace {

// What changes a folder's figures: entries made, removed, moved in or out, written,
// truncated or changed in their attributes (a folder closed to the user), and the folder's
// own end. Reads, opens and closes are left out, so the scan's own reading is silent.
constexpr unsigned kFolderMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_MOVED_FROM |
                                 IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr unsigned kFileMask = IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF;

std::string DescriptorPath(int nHandle) {
    return "/proc/self/fd/" + std::to_string(nHandle);
}

}  // namespace

CFolderWatcher::CFolderWatcher(std::size_t nMaxWatches)
    : m_nInotify(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), m_nMaxWatches(nMaxWatches) {}

CFolderWatcher::~CFolderWatcher() {
    if (m_nInotify >= 0) {
        close(m_nInotify);
    }
}

// Through the descriptor already open, so the watch lands on the very folder that is read,
// whatever happens to its path meanwhile.
bool CFolderWatcher::WatchFolder(int nHandle, CKeptFolder* pFolder) {
    return Add(DescriptorPath(nHandle).c_str(), kFolderMask, pFolder, true);
}

bool CFolderWatcher::WatchLinkedFile(int nHandle, const char* pszName, CKeptFolder* pFolder) {
    return Add((DescriptorPath(nHandle) + '/' + pszName).c_str(), kFileMask | IN_DONT_FOLLOW,
               pFolder, false);
}

bool CFolderWatcher::Add(const char* pszPath, unsigned nMask, CKeptFolder* pFolder,
                         bool bOwnWatch) {
    if (m_nInotify < 0) {
        return false;
    }
    {
        // The bound may be passed by one watch per thread at most: no lock is held across
        // the system call, so that the scan's workers do not queue up behind each other.
        std::lock_guard lock(m_mutex);
        if (m_watches.size() >= m_nMaxWatches) {
            return false;
        }
    }
    // ENOSPC is the per-user limit: the folder simply stays unwatched.
    const int nWatch = inotify_add_watch(m_nInotify, pszPath, nMask | IN_MASK_ADD);
    if (nWatch < 0) {
        return false;
    }
    std::lock_guard lock(m_mutex);
    m_watches[nWatch].push_back({pFolder, bOwnWatch});
    m_folderWatches[pFolder].push_back(nWatch);
    if (bOwnWatch) {
        pFolder->m_nWatch = nWatch;
    }
    return true;
}

void CFolderWatcher::Forget(CKeptFolder* pFolder) {
    std::lock_guard lock(m_mutex);
    pFolder->m_nWatch = -1;
    Drop(pFolder, true);
}

void CFolderWatcher::ForgetLinkedFiles(CKeptFolder* pFolder) {
    std::lock_guard lock(m_mutex);
    Drop(pFolder, false);
}

// Ends pFolder's part in its watches: all of them, or those of its linked files only.
void CFolderWatcher::Drop(CKeptFolder* pFolder, bool bOwnWatch) {
    const auto itFolder = m_folderWatches.find(pFolder);
    if (itFolder == m_folderWatches.end()) {
        return;
    }
    std::erase_if(itFolder->second, [&](int nWatch) {
        const auto it = m_watches.find(nWatch);
        if (it == m_watches.end()) {
            return true;
        }
        const std::size_t nErased = std::erase_if(it->second, [&](const CWatcher& w) {
            return w.m_pFolder == pFolder && (bOwnWatch || !w.m_bOwnWatch);
        });
        if (it->second.empty()) {
            inotify_rm_watch(m_nInotify, nWatch);  // its IN_IGNORED finds no one
            m_watches.erase(it);
        }
        return nErased != 0;
    });
    if (itFolder->second.empty()) {
        m_folderWatches.erase(itFolder);
    }
}

void CFolderWatcher::ForgetAll() {
    std::lock_guard lock(m_mutex);
    for (const auto& [nWatch, watchers] : m_watches) {
        inotify_rm_watch(m_nInotify, nWatch);
    }
    m_watches.clear();
    m_folderWatches.clear();
    // Each removal queued an IN_IGNORED, maybe more than the queue holds: nothing left is
    // of use, an overflow among them included.
    alignas(inotify_event) char buffer[64 * 1024];
    while (m_nInotify >= 0 && read(m_nInotify, buffer, sizeof buffer) > 0) {
    }
    m_bOverflowed = false;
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
            } else {
                Mark(pEvent->wd, pEvent->mask, pMarked);
            }
            bMarked = true;
        }
    }
    return bMarked;
}

void CFolderWatcher::Mark(int nWatch, unsigned nMask, std::vector<CKeptFolder*>* pMarked) {
    std::lock_guard lock(m_mutex);
    const auto it = m_watches.find(nWatch);
    if (it == m_watches.end()) {
        return;
    }
    const bool bEnded = (nMask & IN_IGNORED) != 0;  // deleted, moved away or unmounted
    for (const CWatcher& watcher : it->second) {
        CKeptFolder* pFolder = watcher.m_pFolder;
        pFolder->m_bDirty = true;
        if (watcher.m_bOwnWatch && bEnded) {
            pFolder->m_nWatch = -1;
        }
        pFolder->MarkStale();
        if (pMarked != nullptr) {
            pMarked->push_back(pFolder);
        }
        if (bEnded) {
            std::erase(m_folderWatches[pFolder], nWatch);
        }
    }
    // The descriptor may be handed out again after IN_IGNORED, never before.
    if (bEnded) {
        m_watches.erase(it);
    }
}

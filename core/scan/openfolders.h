// SPDX-License-Identifier: MIT
#pragma once

#include <condition_variable>
#include <mutex>

#include "base/scanprogress.h"
#include "scan/folderlisting.h"
#include "scan/scanfolder.h"

// The folder handles that one scan holds, and what it does when descriptors run short.
// A folder is open from its opening until its reader, its batches and the openings of its
// sub-folders are done. When an open fails for want of descriptors or memory, a handle
// that no task is using at that moment is closed early (the folder is opened again through
// its parent, and checked to be the same folder, should a task need it) or, when there is
// none, the open waits for one. So a tree of any depth and width is walked in full within
// any limit that leaves a few descriptors, and a shortage is never taken for an empty
// folder. All members are thread-safe.
class COpenFolders {
public:
    COpenFolders(CFolderListing& listing, const CScanProgress& progress)
        : m_listing(listing), m_progress(progress) {}

    // Opens pFolder inside its parent, or when it has none at its path (or, given nAt, as
    // "." in the open folder nAt), and gives up the use of the parent that was kept for this.
    // On success pFolder has one user, its reader, which holds it pinned. Returns 0 or -errno
    // (-ECANCELED when the scan was stopped while it waited).
    int Open(CScanFolder* pFolder, int nAt = CFolderListing::kNoFolder);
    // nUsers more tasks will use pFolder's handle (sub-folders to open, batches to sum).
    void AddUsers(CScanFolder* pFolder, int nUsers);
    // The handle of pFolder for a user that is about to use it, opened again if it was
    // closed early (waiting out a shortage as Open does); -errno on failure. Every
    // successful Pin needs an Unpin.
    int Pin(CScanFolder* pFolder);
    void Unpin(CScanFolder* pFolder);
    // One user of pFolder is done, and with bPinned gives up its pin too. The handle is
    // closed once no user is left.
    void Release(CScanFolder* pFolder, bool bPinned);

    // Handles open at this moment.
    int GetOpenCount() const;

    static bool IsShortage(int nError);

private:
    template <typename Attempt>
    int RetryWhileShort(const CScanFolder* pKeep, Attempt attempt);
    int TryPin(CScanFolder* pFolder);
    int PinOpenAncestor(CScanFolder* pFolder, CScanFolder*& pOpen);
    int Reopen(CScanFolder* pFolder, int nParent);
    bool CloseAnIdleFolder(const CScanFolder* pKeep);
    bool WaitForRoom(int& nStalls);
    // With the lock held:
    void PinLocked(CScanFolder* pFolder);
    int Settle(CScanFolder* pFolder);  // the handle to close when nobody needs it, or -1
    void LinkIdle(CScanFolder* pFolder);
    void UnlinkIdle(CScanFolder* pFolder);
    void CloseOutsideLock(int nHandle);

    CFolderListing& m_listing;
    const CScanProgress& m_progress;
    mutable std::mutex m_mutex;
    std::condition_variable m_cvRoom;  // a handle was closed or fell idle
    CScanFolder* m_pIdleHead = nullptr;
    CScanFolder* m_pIdleTail = nullptr;
    int m_nOpen = 0;
    int m_nIdle = 0;
    int m_nWaiting = 0;
    unsigned m_nRoomEvents = 0;
};

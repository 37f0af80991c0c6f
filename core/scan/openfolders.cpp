// SPDX-License-Identifier: MIT
#include "scan/openfolders.h"

#include <cerrno>
#include <chrono>
#include <vector>

namespace {

// How long an open waits for a handle to close before it tries again anyway: a shortage
// of the whole system may pass without any help from this scan.
constexpr std::chrono::milliseconds kRoomWait(10);
// When no task of this scan is using a handle, nothing it holds will close by itself: after
// this many waits in a row in that state (about two seconds) the folder counts as
// unreadable.
constexpr int kMaxStalls = 200;

bool IsSameFolder(CFolderListing& listing, int nHandle, const CFolderIdentity& expected) {
    CEntryStat stat;
    return expected.m_nInode == 0 ||
           (listing.StatOpenFolder(nHandle, stat) && stat.m_identity == expected);
}

}  // namespace

bool COpenFolders::IsShortage(int nError) {
    return nError == EMFILE || nError == ENFILE || nError == ENOMEM;
}

int COpenFolders::Open(CScanFolder* pFolder, int nAt) {
    CScanFolder* pParent = pFolder->m_pParent;
    const int nResult = RetryWhileShort(pParent, [&] {
        if (pParent == nullptr) {
            return nAt != CFolderListing::kNoFolder
                       ? m_listing.OpenFolder(nAt, ".")
                       : m_listing.OpenFolder(CFolderListing::kNoFolder,
                                              pFolder->m_place.m_strPath.c_str());
        }
        const int nParent = TryPin(pParent);
        if (nParent < 0) {
            return nParent;
        }
        const int nHandle = m_listing.OpenFolder(nParent, pFolder->m_place.m_strPath.c_str());
        Unpin(pParent);
        return nHandle;
    });
    if (nResult >= 0) {
        std::lock_guard lock(m_mutex);
        pFolder->m_nHandle = nResult;
        pFolder->m_nUsers = 1;
        pFolder->m_nPins = 1;
        ++m_nOpen;
    }
    if (pParent != nullptr) {
        Release(pParent, false);
    }
    return nResult < 0 ? nResult : 0;
}

int COpenFolders::Pin(CScanFolder* pFolder) {
    return RetryWhileShort(pFolder, [&] { return TryPin(pFolder); });
}

// Calls attempt until it succeeds or fails for another reason than a shortage, or the scan
// is stopped (-ECANCELED). Between attempts it closes a handle that nobody uses (never
// pKeep's, which the attempt needs) or waits for one to close.
template <typename Attempt>
int COpenFolders::RetryWhileShort(const CScanFolder* pKeep, Attempt attempt) {
    int nStalls = 0;
    while (!m_progress.IsAbortRequested()) {
        const int nResult = attempt();
        if (nResult >= 0 || !IsShortage(-nResult)) {
            return nResult;
        }
        if (CloseAnIdleFolder(pKeep)) {
            nStalls = 0;
        } else if (!WaitForRoom(nStalls)) {
            return nResult;
        }
    }
    return -ECANCELED;
}

void COpenFolders::AddUsers(CScanFolder* pFolder, int nUsers) {
    std::lock_guard lock(m_mutex);
    pFolder->m_nUsers += nUsers;
}

int COpenFolders::TryPin(CScanFolder* pFolder) {
    CScanFolder* pOpen = nullptr;
    int nHandle = PinOpenAncestor(pFolder, pOpen);
    if (pOpen == pFolder) {
        return nHandle;
    }
    // pFolder, and maybe folders above it, were closed early: open them again on the way
    // down from the nearest open one (or from the scanned folder's path).
    std::vector<CScanFolder*> way;
    for (CScanFolder* p = pFolder; p != pOpen; p = p->m_pParent) {
        way.push_back(p);
    }
    for (auto it = way.rbegin(); it != way.rend();) {
        const int nChild = Reopen(*it, nHandle);
        // Short of handles on the way: spare the ones above, which this walk has left
        // behind, rather than start from the top again.
        if (nChild < 0 && IsShortage(-nChild) && CloseAnIdleFolder(nullptr)) {
            continue;
        }
        if (pOpen != nullptr) {
            Unpin(pOpen);
        }
        if (nChild < 0) {
            return nChild;
        }
        pOpen = *it++;
        nHandle = nChild;
    }
    return nHandle;
}

// Pins the nearest folder from pFolder upwards whose handle is open and returns its handle;
// pOpen is nullptr (and the result kNoFolder) when none is.
int COpenFolders::PinOpenAncestor(CScanFolder* pFolder, CScanFolder*& pOpen) {
    std::lock_guard lock(m_mutex);
    for (CScanFolder* p = pFolder; p != nullptr; p = p->m_pParent) {
        if (p->m_nHandle >= 0) {
            PinLocked(p);
            pOpen = p;
            return p->m_nHandle;
        }
    }
    pOpen = nullptr;
    return CFolderListing::kNoFolder;
}

// Opens pFolder again inside nParent (pinned by the caller) and pins it.
int COpenFolders::Reopen(CScanFolder* pFolder, int nParent) {
    int nHandle = m_listing.OpenFolder(nParent, pFolder->m_place.m_strPath.c_str());
    if (nHandle < 0) {
        return nHandle;
    }
    if (!IsSameFolder(m_listing, nHandle, pFolder->m_identity)) {
        m_listing.CloseFolder(nHandle);  // replaced while it was closed: not the folder read
        return -ESTALE;
    }
    int nSpare = -1;
    {
        std::lock_guard lock(m_mutex);
        if (pFolder->m_nHandle >= 0) {
            nSpare = nHandle;  // another task opened it again first
        } else {
            pFolder->m_nHandle = nHandle;
            ++m_nOpen;
        }
        PinLocked(pFolder);
        nHandle = pFolder->m_nHandle;
    }
    if (nSpare >= 0) {
        m_listing.CloseFolder(nSpare);
    }
    return nHandle;
}

void COpenFolders::Unpin(CScanFolder* pFolder) {
    int nClose;
    {
        std::lock_guard lock(m_mutex);
        --pFolder->m_nPins;
        nClose = Settle(pFolder);
    }
    CloseOutsideLock(nClose);
}

void COpenFolders::Release(CScanFolder* pFolder, bool bPinned) {
    int nClose;
    {
        std::lock_guard lock(m_mutex);
        --pFolder->m_nUsers;
        if (bPinned) {
            --pFolder->m_nPins;
        }
        nClose = Settle(pFolder);
    }
    CloseOutsideLock(nClose);
}

int COpenFolders::GetOpenCount() const {
    std::lock_guard lock(m_mutex);
    return m_nOpen;
}

// Closes an open handle that nobody is using, other than pKeep's (which the caller is about
// to need again).
bool COpenFolders::CloseAnIdleFolder(const CScanFolder* pKeep) {
    int nHandle;
    {
        std::lock_guard lock(m_mutex);
        CScanFolder* pFolder = m_pIdleHead;
        if (pFolder == pKeep && pFolder != nullptr) {
            pFolder = pFolder->m_pNextIdle;
        }
        if (pFolder == nullptr) {
            return false;
        }
        UnlinkIdle(pFolder);
        CEntryStat stat;
        if (m_listing.StatOpenFolder(pFolder->m_nHandle, stat)) {
            pFolder->m_identity = stat.m_identity;
        }
        nHandle = pFolder->m_nHandle;
        pFolder->m_nHandle = -1;
        --m_nOpen;
    }
    m_listing.CloseFolder(nHandle);
    return true;
}

// Waits for a handle to close or fall idle. nStalls counts the waits in a row in which no
// task of this scan was using a handle and none closed; false once they have lasted.
bool COpenFolders::WaitForRoom(int& nStalls) {
    std::unique_lock lock(m_mutex);
    const bool bNothingMoves = m_nOpen == m_nIdle;
    if (bNothingMoves && nStalls >= kMaxStalls) {
        return false;
    }
    const unsigned nEvents = m_nRoomEvents;
    ++m_nWaiting;
    const bool bEvent =
        m_cvRoom.wait_for(lock, kRoomWait, [&] { return m_nRoomEvents != nEvents; });
    --m_nWaiting;
    nStalls = bNothingMoves && !bEvent ? nStalls + 1 : 0;
    return true;
}

void COpenFolders::PinLocked(CScanFolder* pFolder) {
    if (pFolder->m_bIdle) {
        UnlinkIdle(pFolder);
    }
    ++pFolder->m_nPins;
}

int COpenFolders::Settle(CScanFolder* pFolder) {
    if (pFolder->m_nPins > 0 || pFolder->m_nHandle < 0) {
        return -1;
    }
    if (pFolder->m_nUsers > 0) {
        if (!pFolder->m_bIdle) {
            LinkIdle(pFolder);
        }
        return -1;
    }
    if (pFolder->m_bIdle) {
        UnlinkIdle(pFolder);
    }
    const int nHandle = pFolder->m_nHandle;
    pFolder->m_nHandle = -1;
    --m_nOpen;
    if (m_nWaiting > 0) {
        ++m_nRoomEvents;
        m_cvRoom.notify_all();
    }
    return nHandle;
}

void COpenFolders::LinkIdle(CScanFolder* pFolder) {
    ++m_nIdle;
    pFolder->m_bIdle = true;
    pFolder->m_pPrevIdle = m_pIdleTail;
    pFolder->m_pNextIdle = nullptr;
    (m_pIdleTail != nullptr ? m_pIdleTail->m_pNextIdle : m_pIdleHead) = pFolder;
    m_pIdleTail = pFolder;
    if (m_nWaiting > 0) {
        ++m_nRoomEvents;
        m_cvRoom.notify_all();
    }
}

void COpenFolders::UnlinkIdle(CScanFolder* pFolder) {
    --m_nIdle;
    (pFolder->m_pPrevIdle != nullptr ? pFolder->m_pPrevIdle->m_pNextIdle : m_pIdleHead) =
        pFolder->m_pNextIdle;
    (pFolder->m_pNextIdle != nullptr ? pFolder->m_pNextIdle->m_pPrevIdle : m_pIdleTail) =
        pFolder->m_pPrevIdle;
    pFolder->m_pPrevIdle = pFolder->m_pNextIdle = nullptr;
    pFolder->m_bIdle = false;
}

void COpenFolders::CloseOutsideLock(int nHandle) {
    if (nHandle >= 0) {
        m_listing.CloseFolder(nHandle);
    }
}

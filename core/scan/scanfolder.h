// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

#include "base/bytesum.h"
#include "scan/folderlisting.h"
#include "scan/folderplace.h"

// Where the bytes of one child of the scanned folder are added while the workers walk it,
// by both measures, and how many folders below it could not be read.
struct CScanTally {
    std::size_t m_nChild = 0;  // its place in the listing
    CByteSum m_bytes;
    CByteSum m_allocated;  // but for files with more than one name (see CSeveralNames)
    std::atomic<std::uint64_t> m_nUnreadable{0};
    // What a walk of the contents below a folder says besides (see CFolderContents).
    std::atomic<std::uint64_t> m_nFiles{0};
    std::atomic<std::uint64_t> m_nFolders{0};
    std::atomic<std::uint64_t> m_nLinkedFiles{0};
};

// One folder of a scan under way. It lives while its own tasks or any of its sub-folders
// do (m_nRefs), so that a descendant can always reopen the way down to itself; its handle
// is open only while some task needs it (see COpenFolders).
struct CScanFolder {
    CScanFolder(CScanFolder* pParent, CFolderPlace place, CScanTally* pTally)
        : m_pParent(pParent), m_place(std::move(place)), m_pTally(pTally) {}

    CScanFolder* const m_pParent;  // nullptr for the scanned folder itself
    const CFolderPlace m_place;    // by its name within the parent, when it has one
    CScanTally* const m_pTally;    // nullptr for the scanned folder, whose children count apart
    std::atomic<int> m_nRefs{1};   // its reader, its batches and its sub-folders' nodes

    // The rest belongs to COpenFolders and is guarded by its lock.
    int m_nHandle = -1;
    int m_nUsers = 0;  // tasks that will use the handle: reader, batches, children to open
    int m_nPins = 0;   // of them, those that may be in a system call on it now
    CFolderIdentity m_identity;  // taken when the handle was closed early, checked on reopen
    CScanFolder* m_pPrevIdle = nullptr;  // list of open handles that nobody pins
    CScanFolder* m_pNextIdle = nullptr;
    bool m_bIdle = false;

    // Beside m_bIdle, so that the flags share one word: one of these is made per folder.
    std::atomic<bool> m_bIncomplete{false};  // counted once as unreadable
};

// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

#include "model/entrystat.h"

// What the remover needs to know of an entry before it acts on it, as lstat sees it.
struct CRemovalStat {
    EEntryKind m_eKind = EEntryKind::kFile;
    CFolderIdentity m_identity;
    std::uint64_t m_nAllocated = 0;  // st_blocks x 512
    std::uint64_t m_nLinks = 1;
    // The mount the entry lies on (statx's mount id), 0 where the kernel gives none: then
    // the device alone tells mounts apart.
    std::uint64_t m_nMount = 0;
};

// The system calls of a removal, so that tests can make any of them fail at a place of
// their choosing. Everything is relative to an open folder and nothing follows a link.
// Failures come back as errno values, negative only beside a descriptor or a count.
class CRemovalSystem {
public:
    virtual ~CRemovalSystem() = default;

    // Opens the sub-folder pszName of the open folder nParent for listing, never through a
    // link; pszName "." reopens nParent itself and ".." its parent. A descriptor, or -errno.
    virtual int OpenFolder(int nParent, const char* pszName) = 0;
    // The next entries of nFolder as struct dirent64 records (getdents64's layout, "." and
    // ".." included): the bytes filled, 0 at the end, or -errno.
    virtual long ReadEntries(int nFolder, char* pBuffer, std::size_t nSize) = 0;
    // The entry pszName of nFolder without following a link, or with pszName "" the open
    // folder nFolder itself: 0 or the errno value.
    virtual int StatEntry(int nFolder, const char* pszName, CRemovalStat& stat) = 0;
    // Removes the entry pszName of nFolder: an empty folder with bFolder, else any other
    // kind (a link goes as itself). 0 or the errno value.
    virtual int Unlink(int nFolder, const char* pszName, bool bFolder) = 0;
    virtual void CloseFolder(int nFolder) = 0;
};

// SPDX-License-Identifier: MIT
#include "removal/posixremovalsystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>

int CPosixRemovalSystem::OpenFolder(int nParent, const char* pszName) {
    int nFolder;
    do {
        nFolder = ::openat(nParent, pszName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    } while (nFolder < 0 && errno == EINTR);
    return nFolder < 0 ? -errno : nFolder;
}

long CPosixRemovalSystem::ReadEntries(int nFolder, char* pBuffer, std::size_t nSize) {
    ssize_t nRead;
    do {
        nRead = ::getdents64(nFolder, pBuffer, nSize);
    } while (nRead < 0 && errno == EINTR);
    return nRead < 0 ? -errno : static_cast<long>(nRead);
}

int CPosixRemovalSystem::StatEntry(int nFolder, const char* pszName, CRemovalStat& stat) {
    struct statx st;
    constexpr unsigned kMask = STATX_TYPE | STATX_INO | STATX_NLINK | STATX_BLOCKS | STATX_MNT_ID;
    const int nFlags = AT_SYMLINK_NOFOLLOW | (*pszName == '\0' ? AT_EMPTY_PATH : 0);
    if (::statx(nFolder, pszName, nFlags, kMask, &st) != 0) {
        return errno;
    }
    stat.m_eKind = EntryKindOfMode(st.stx_mode);
    stat.m_identity = {makedev(st.stx_dev_major, st.stx_dev_minor), st.stx_ino};
    stat.m_nAllocated = st.stx_blocks * 512;
    stat.m_nLinks = st.stx_nlink;
    stat.m_nMount = (st.stx_mask & STATX_MNT_ID) != 0 ? st.stx_mnt_id : 0;
    return 0;
}

int CPosixRemovalSystem::Unlink(int nFolder, const char* pszName, bool bFolder) {
    return ::unlinkat(nFolder, pszName, bFolder ? AT_REMOVEDIR : 0) == 0 ? 0 : errno;
}

void CPosixRemovalSystem::CloseFolder(int nFolder) {
    ::close(nFolder);
}

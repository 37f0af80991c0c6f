// SPDX-License-Identifier: MIT
#include "scan/posixfolderlisting.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

#include "base/longpath.h"

namespace {

// The soft limit of open files, which no descriptor number reaches.
int DescriptorLimit() {
    rlimit limit{};
    // The test against INT_MAX comes before the cast, so an unlimited or very large limit cannot
    // turn into a wrong int. A failed query is treated as no limit too.
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= static_cast<rlim_t>(INT_MAX)) {
        return INT_MAX;
    }
    return static_cast<int>(limit.rlim_cur);
}

}  // namespace

CPosixFolderListing::CPosixFolderListing() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        // The result is not checked, because the limit is read back below: whether or not the
        // raise took effect, the ceiling follows the limit in force.
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    m_nCeiling = DescriptorLimit();
}

// Works from the limit of the process, not from the previous ceiling, so a second call replaces
// the first reserve. With a limit of 1024 and a reserve of 64 the ceiling is 960 and folders may
// use numbers up to 959. A reserve as large as the limit gives 0, and then every open of a folder
// fails with -EMFILE.
void CPosixFolderListing::SetDescriptorReserve(int nDescriptors) {
    const int nLimit = DescriptorLimit();
    m_nCeiling = nLimit == INT_MAX ? nLimit : std::max(0, nLimit - nDescriptors);
}

// Finds out by trying: the probes stay open together, so each gets the next free number. With a
// ceiling of 960 and only 958 and 959 free below it, three probes get 958, 959 and something
// higher, and the answer is false. It holds only for the moment, as nothing is kept reserved.
bool CPosixFolderListing::HasRoom(int nHandles) const {
    std::vector<int> probes;
    bool bRoom = true;
    for (int i = 0; i < nHandles && bRoom; ++i) {
        const int nProbe = OpenAtRetrying(AT_FDCWD, "/", O_PATH | O_CLOEXEC);
        // A probe is recorded before its number is judged, so that one beyond the ceiling is
        // closed below as well.
        if (nProbe >= 0) {
            probes.push_back(nProbe);
        }
        bRoom = nProbe >= 0 && nProbe < m_nCeiling;
    }
    for (const int nProbe : probes) {
        close(nProbe);
    }
    return bRoom;
}

int CPosixFolderListing::OpenFolder(int nParent, const char* pszName) {
    int nFolder;
    if (nParent != kNoFolder) {
        // O_NOFOLLOW makes a symbolic link of that name fail instead of leading the scan out of
        // its tree. A path opened without a parent, below, may be a link and is followed.
        nFolder = OpenAtRetrying(nParent, pszName, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    } else {
        nFolder = OpenAtRetrying(AT_FDCWD, pszName, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (nFolder < 0 && errno == ENAMETOOLONG && *pszName != '\0') {
            nFolder = OpenLongPath(pszName, O_RDONLY);
        }
    }
    // A failed open gives a negative number, which is below any ceiling, so it passes this test
    // with errno untouched for the return below.
    if (nFolder >= m_nCeiling) {
        close(nFolder);
        return -EMFILE;
    }
    return nFolder < 0 ? -errno : nFolder;
}

// Returns the bytes of directory records placed in pBuffer, 0 at the end of the folder or -errno.
// The position belongs to the descriptor, so successive calls continue the listing.
long CPosixFolderListing::ReadEntries(int nFolder, char* pBuffer, std::size_t nSize) {
    ssize_t nRead;
    do {
        nRead = getdents64(nFolder, pBuffer, nSize);
    } while (nRead < 0 && errno == EINTR);
    return nRead < 0 ? -errno : static_cast<long>(nRead);
}

int CPosixFolderListing::StatEntry(int nFolder, const char* pszName, CEntryStat& stat) {
    struct statx st;
    // Mode, blocks, links, inode and time come free with the size; DONT_SYNC spares network
    // file systems a round trip.
    constexpr unsigned kMask =
        STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_BLOCKS | STATX_NLINK | STATX_INO | STATX_MTIME;
    if (statx(nFolder, pszName, AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC, kMask, &st) != 0) {
        return -errno;
    }
    stat.m_nBytes = st.stx_size;
    // The block count is in units of 512 bytes whatever the file system's own block size: 8 blocks
    // are 4096 bytes.
    stat.m_nAllocated = st.stx_blocks * 512;
    stat.m_nLinks = st.stx_nlink;
    // statx gives the device in two halves; joined, they compare equal to the st_dev that the
    // fstat and stat calls below store.
    stat.m_identity = {makedev(st.stx_dev_major, st.stx_dev_minor), st.stx_ino};
    stat.m_nModified = st.stx_mtime.tv_sec;
    stat.m_eKind = EntryKindOfMode(st.stx_mode);
    // Only regular files count, since on a folder the same bits mean the right to search it.
    stat.m_bExecutable = S_ISREG(st.stx_mode) && (st.stx_mode & 0111) != 0;
    return 0;
}

void CPosixFolderListing::CloseFolder(int nFolder) {
    close(nFolder);
}

long CPosixFolderListing::ReadFileStart(int nFolder, const char* pszName, char* pBuffer,
                                        std::size_t nSize) {
    // Not blocking, so that a pipe of that name cannot hold the scan.
    const int nFile =
        OpenAtRetrying(nFolder, pszName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (nFile < 0) {
        return -errno;
    }
    struct stat st;
    long nResult = fstat(nFile, &st) != 0 ? -errno : S_ISREG(st.st_mode) ? 0 : -EINVAL;
    // One read may bring less than was asked for: with nSize 43 and 20 bytes read, the next asks
    // for 23 at offset 20. An interrupted read changes nothing and is repeated; an error makes
    // nResult negative and ends the loop. A file shorter than nSize gives its own length.
    while (nResult >= 0 && static_cast<std::size_t>(nResult) < nSize) {
        const ssize_t nRead =
            read(nFile, pBuffer + nResult, nSize - static_cast<std::size_t>(nResult));
        if (nRead == 0) {
            break;
        }
        if (nRead < 0 && errno != EINTR) {
            nResult = -errno;
        } else if (nRead > 0) {
            nResult += nRead;
        }
    }
    close(nFile);
    return nResult;
}

bool CPosixFolderListing::StatOpenFolder(int nFolder, CEntryStat& stat) {
    struct stat st;
    if (fstat(nFolder, &st) != 0) {
        return false;
    }
    stat.m_nBytes = static_cast<std::uint64_t>(st.st_size);
    stat.m_nAllocated = static_cast<std::uint64_t>(st.st_blocks) * 512;
    stat.m_nLinks = st.st_nlink;
    stat.m_identity = {st.st_dev, st.st_ino};
    stat.m_nModified = st.st_mtim.tv_sec;
    stat.m_eKind = EntryKindOfMode(st.st_mode);
    return true;
}

std::string CPosixFolderListing::ReadMountInfo() {
    std::ifstream file("/proc/self/mountinfo");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Beyond PATH_MAX stat cannot take the path: it is followed a component at a time, as the
// scan opens such a folder, but without the right to read it (O_PATH), as stat needs none.
int CPosixFolderListing::IdentifyFolder(const std::string& strPath, CFolderIdentity& identity) {
    struct stat st;
    // stat follows links, so a link to a folder yields the identity of the folder it points to.
    if (::stat(strPath.c_str(), &st) != 0) {
        if (errno != ENAMETOOLONG) {
            return -errno;
        }
        const int nFolder = OpenLongPath(strPath.c_str(), O_PATH);
        if (nFolder < 0) {
            return -errno;
        }
        // The error is taken before close, which may change errno.
        const int nResult = fstat(nFolder, &st) == 0 ? 0 : -errno;
        close(nFolder);
        if (nResult < 0) {
            return nResult;
        }
    }
    if (!S_ISDIR(st.st_mode)) {
        return -ENOTDIR;
    }
    identity.m_nDevice = st.st_dev;
    identity.m_nInode = st.st_ino;
    return 0;
}

std::string CPosixFolderListing::GetRealPath(const std::string& strPath) {
    char* pszReal = realpath(strPath.c_str(), nullptr);
    // A path that cannot be resolved gives an empty string, so callers must test for that.
    if (pszReal == nullptr) {
        return {};
    }
    std::string strReal(pszReal);
    std::free(pszReal);
    return strReal;
}

// SPDX-License-Identifier: MIT
#include "engine/foldercontents.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <utility>
#include <vector>

#include "base/filedescriptor.h"
#include "scan/mountinfo.h"

namespace {

// Where kernel pseudo file systems are mounted: their files have no size on disk.
std::set<std::string> PseudoMountPoints() {
    std::ifstream file("/proc/self/mountinfo");
    const std::string strText((std::istreambuf_iterator<char>(file)), {});
    std::set<std::string> points;
    for (const CMountPoint& mount : CMountInfo::Parse(strText)) {
        if (CMountInfo::IsPseudoFileSystem(mount.m_strType)) {
            points.insert(mount.m_strPath);
        }
    }
    return points;
}

// The open folder's path without links, as the mount table names mount points; strPath as
// given where the kernel cannot tell it (beyond PATH_MAX, where no mount point is).
std::string RealPathOf(int nFolder, const std::string& strPath) {
    char szPath[PATH_MAX];
    const std::string strLink = "/proc/self/fd/" + std::to_string(nFolder);
    const ssize_t nLength = ::readlink(strLink.c_str(), szPath, sizeof szPath);
    return nLength > 0 && nLength < static_cast<ssize_t>(sizeof szPath) && szPath[0] == '/'
               ? std::string(szPath, static_cast<std::size_t>(nLength))
               : strPath;
}

// The folder pszName of nParent opened for reading, never through a link; nullptr on failure.
DIR* OpenListing(int nParent, const char* pszName, int nFollow) {
    const int nFile = ::openat(nParent, pszName, O_RDONLY | O_DIRECTORY | O_CLOEXEC | nFollow);
    DIR* pListing = nFile >= 0 ? ::fdopendir(nFile) : nullptr;
    if (pListing == nullptr && nFile >= 0) {
        const int nError = errno;
        ::close(nFile);
        errno = nError;
    }
    return pListing;
}

// A folder that vanished meanwhile is no failure, as in the scan.
bool IsFailure(int nError) {
    return nError != ENOENT && nError != ENOTDIR;
}

}  // namespace

CFolderContents CFolderContents::Count(const std::string& strFolder) {
    const CFileDescriptor folder(::open(strFolder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.IsOpen()) {
        CFolderContents contents;
        contents.m_nUnreadable = 1;
        return contents;
    }
    return Count(folder.Get(), strFolder);
}

// Depth first, one open listing a level, so that paths of any length are walked through
// descriptors; no recursion, as trees can be deep.
CFolderContents CFolderContents::Count(int nFolder, const std::string& strFolder) {
    CFolderContents contents;
    struct CLevel {
        DIR* m_pListing;
        std::string m_strPath;
    };
    DIR* pRoot = OpenListing(nFolder, ".", 0);
    struct stat status;
    if (pRoot == nullptr || ::fstat(::dirfd(pRoot), &status) != 0) {
        if (pRoot != nullptr) {
            ::closedir(pRoot);
        }
        contents.m_nUnreadable = 1;
        return contents;
    }
    const std::set<std::string> pseudo = PseudoMountPoints();
    std::set<std::pair<dev_t, ino_t>> walked = {{status.st_dev, status.st_ino}};
    std::vector<CLevel> levels;
    levels.push_back({pRoot, RealPathOf(::dirfd(pRoot), strFolder)});
    while (!levels.empty()) {
        DIR* pListing = levels.back().m_pListing;
        errno = 0;
        const dirent* pEntry = ::readdir(pListing);
        if (pEntry == nullptr) {
            if (errno != 0 && IsFailure(errno)) {
                ++contents.m_nUnreadable;
            }
            ::closedir(pListing);
            levels.pop_back();
            continue;
        }
        const char* pszName = pEntry->d_name;
        if (std::strcmp(pszName, ".") == 0 || std::strcmp(pszName, "..") == 0 ||
            ::fstatat(::dirfd(pListing), pszName, &status, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;  // or gone since it was listed
        }
        if (!S_ISDIR(status.st_mode)) {
            ++contents.m_nFiles;
            contents.m_nBytes += static_cast<std::uint64_t>(status.st_size);
            continue;
        }
        ++contents.m_nFolders;
        std::string strPath = levels.back().m_strPath;
        strPath.append(strPath == "/" ? "" : "/").append(pszName);
        if (pseudo.contains(strPath) || !walked.insert({status.st_dev, status.st_ino}).second) {
            continue;
        }
        DIR* pChild = OpenListing(::dirfd(pListing), pszName, O_NOFOLLOW);
        if (pChild == nullptr) {
            contents.m_nUnreadable += IsFailure(errno) ? 1 : 0;
            continue;
        }
        levels.push_back({pChild, std::move(strPath)});
    }
    return contents;
}

// SPDX-License-Identifier: MIT
#include "atomicfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "filedescriptor.h"

namespace {

// What a file made with open(..., 0666) would get. The umask is read where the kernel tells
// it: setting it to read it back would change it for the other threads meanwhile.
mode_t NewFileMode() {
    std::FILE* pStatus = std::fopen("/proc/self/status", "re");
    unsigned nMask = 022;
    if (pStatus != nullptr) {
        char szLine[256];
        while (std::fgets(szLine, sizeof(szLine), pStatus) != nullptr &&
               std::sscanf(szLine, "Umask: %o", &nMask) != 1) {
        }
        std::fclose(pStatus);
    }
    return 0666 & ~static_cast<mode_t>(nMask);
}

// A symbolic link is written through, as an editor saves: the link stays, its target changes.
std::string WrittenPath(const std::string& strPath) {
    struct stat status {};
    if (::lstat(strPath.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
        return strPath;
    }
    char* pszTarget = ::realpath(strPath.c_str(), nullptr);
    if (pszTarget == nullptr) {
        return strPath;
    }
    std::string strTarget(pszTarget);
    std::free(pszTarget);
    return strTarget;
}

}  // namespace

int WriteFileAtomically(const std::string& strGivenPath, std::string_view bytes) {
    const std::string strPath = WrittenPath(strGivenPath);
    std::string strTemporary = strPath + ".XXXXXX";
    const CFileDescriptor file(::mkostemp(strTemporary.data(), O_CLOEXEC));
    if (!file.IsOpen()) {
        return errno;
    }
    struct stat existing {};
    const mode_t nMode =
        ::stat(strPath.c_str(), &existing) == 0 ? existing.st_mode & 07777 : NewFileMode();
    int nError = ::fchmod(file.Get(), nMode) != 0 ? errno : 0;
    if (nError == 0) {
        nError = file.WriteAll(bytes);
    }
    if (nError == 0 && ::fsync(file.Get()) != 0) {
        nError = errno;
    }
    if (nError == 0 && std::rename(strTemporary.c_str(), strPath.c_str()) != 0) {
        nError = errno;
    }
    if (nError != 0) {
        ::unlink(strTemporary.c_str());
    }
    return nError;
}

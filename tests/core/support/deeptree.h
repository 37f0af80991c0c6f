// SPDX-License-Identifier: MIT
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

// Trees deeper than PATH_MAX, which no path can name whole: made and removed through
// descriptors, relative to the folder before, as the scan walks them.
struct CDeepTree {
    // Makes folders of 200-byte names, each in the one before, from the open folder nTop until
    // their path below it passes nBytes; returns that path, and the deepest folder open in
    // nDeepest (O_PATH, the caller's to close), or "" on failure.
    static std::string MakeChain(int nTop, std::size_t nBytes, int& nDeepest) {
        const std::string strName(200, 'd');
        std::string strRelative;
        int nFolder = ::openat(nTop, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
        while (nFolder >= 0 && strRelative.size() <= nBytes) {
            const int nNext = ::mkdirat(nFolder, strName.c_str(), 0755) == 0
                                  ? ::openat(nFolder, strName.c_str(),
                                             O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                                  : -1;
            ::close(nFolder);
            nFolder = nNext;
            strRelative += (strRelative.empty() ? "" : "/") + strName;
        }
        nDeepest = nFolder;
        return nFolder >= 0 ? strRelative : std::string();
    }
    // Writes strText to the new file pszName in the open folder nFolder; false on failure.
    static bool WriteFileAt(int nFolder, const char* pszName, const std::string& strText) {
        const int nFile = ::openat(nFolder, pszName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        const bool bWritten = nFile >= 0 && ::write(nFile, strText.data(), strText.size()) ==
                                                static_cast<ssize_t>(strText.size());
        if (nFile >= 0) {
            ::close(nFile);
        }
        return bWritten;
    }
    // Removes everything in the open folder nFolder, at any depth, never through a link.
    static void RemoveContents(int nFolder) {
        DIR* pListing = ::fdopendir(::openat(nFolder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (pListing == nullptr) {
            return;
        }
        std::vector<std::string> names;
        while (const dirent* pEntry = ::readdir(pListing)) {
            const std::string strName = pEntry->d_name;
            if (strName != "." && strName != "..") {
                names.push_back(strName);
            }
        }
        ::closedir(pListing);
        for (const std::string& strName : names) {
            if (::unlinkat(nFolder, strName.c_str(), 0) == 0) {
                continue;
            }
            const int nChild =
                ::openat(nFolder, strName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (nChild >= 0) {
                RemoveContents(nChild);
                ::close(nChild);
            }
            ::unlinkat(nFolder, strName.c_str(), AT_REMOVEDIR);
        }
    }
    // The same for the folder at strPath (short enough to be named) and the folder itself.
    static void RemoveTree(const std::string& strPath) {
        const int nFolder =
            ::open(strPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (nFolder >= 0) {
            RemoveContents(nFolder);
            ::close(nFolder);
        }
        ::rmdir(strPath.c_str());
    }
};

// SPDX-License-Identifier: MIT
#pragma once

#include "folderlisting.h"

// The real listing: openat, getdents64 and statx on directory file descriptors, which
// are the handles.
class CPosixFolderListing : public CFolderListing {
public:
    // Raises the soft limit of open files to the hard one: a deep, bushy tree keeps one
    // descriptor open per level that still has folders to enter, and many workers each
    // hold one more.
    CPosixFolderListing();

    int OpenFolder(int nParent, const char* pszName) override;
    long ReadEntries(int nFolder, char* pBuffer, std::size_t nSize) override;
    int StatEntry(int nFolder, const char* pszName, CEntryStat& stat) override;
    void CloseFolder(int nFolder) override;
    bool StatOpenFolder(int nFolder, CEntryStat& stat) override;
    std::string ReadMountInfo() override;
    bool GetFolderIdentity(const std::string& strPath, CFolderIdentity& identity) override;
    std::string GetRealPath(const std::string& strPath) override;
};

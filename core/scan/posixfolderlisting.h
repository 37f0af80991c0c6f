// SPDX-License-Identifier: MIT
#pragma once

#include "scan/folderlisting.h"

// The real listing: openat, getdents64 and statx on directory file descriptors, which
// are the handles.
class CPosixFolderListing : public CFolderListing {
public:
    // Raises the soft limit of open files to the hard one: a deep, bushy tree keeps one
    // descriptor open per level that still has folders to enter, and many workers each
    // hold one more.
    CPosixFolderListing();

    // Leaves the top nDescriptors numbers below that soft limit to the rest of the program
    // (a window's toolkit, say): a folder that lands among them is closed again and its open
    // fails with EMFILE, a shortage that the scan waits out as it does one of the whole
    // process. The kernel hands out the lowest free number, so such a folder means that every
    // number below it is taken. 0, the default, leaves none. Set it before scanning.
    void SetDescriptorReserve(int nDescriptors);
    // Whether nHandles more folders could be opened now without reaching into the reserve.
    bool HasRoom(int nHandles) const;

    int OpenFolder(int nParent, const char* pszName) override;
    long ReadEntries(int nFolder, char* pBuffer, std::size_t nSize) override;
    int StatEntry(int nFolder, const char* pszName, CEntryStat& stat) override;
    void CloseFolder(int nFolder) override;
    long ReadFileStart(int nFolder, const char* pszName, char* pBuffer, std::size_t nSize) override;
    bool StatOpenFolder(int nFolder, CEntryStat& stat) override;
    std::string ReadMountInfo() override;
    int IdentifyFolder(const std::string& strPath, CFolderIdentity& identity) override;
    std::string GetRealPath(const std::string& strPath) override;

private:
    int m_nCeiling;  // the first descriptor number kept out of the scan's hands
};

// SPDX-License-Identifier: MIT
#pragma once

#include "removal/removalsystem.h"

// The removal's system calls on Linux: openat, getdents64, statx and unlinkat.
class CPosixRemovalSystem : public CRemovalSystem {
public:
    int OpenFolder(int nParent, const char* pszName) override;
    long ReadEntries(int nFolder, char* pBuffer, std::size_t nSize) override;
    int StatEntry(int nFolder, const char* pszName, CRemovalStat& stat) override;
    int Unlink(int nFolder, const char* pszName, bool bFolder) override;
    void CloseFolder(int nFolder) override;
};

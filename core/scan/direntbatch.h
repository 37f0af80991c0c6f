// SPDX-License-Identifier: MIT
#pragma once

#include <dirent.h>

// Calls visit(name, d_type, d_ino) for every record of a getdents64 batch but "." and "..",
// whatever type the batch gives them (file systems without types give DT_UNKNOWN): no
// other entry can have those names.
template <typename Visit>
void ForEachDirEntry(const char* pBuffer, long nSize, Visit visit) {
    for (long nOffset = 0; nOffset < nSize;) {
        const auto* pRecord = reinterpret_cast<const dirent64*>(pBuffer + nOffset);
        nOffset += pRecord->d_reclen;
        const char* pszName = pRecord->d_name;
        const bool bDots =
            pszName[0] == '.' && (pszName[1] == '\0' || (pszName[1] == '.' && pszName[2] == '\0'));
        if (!bDots) {
            visit(pszName, pRecord->d_type, pRecord->d_ino);
        }
    }
}

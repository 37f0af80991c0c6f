// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "base/bytecount.h"

// What lies at any depth below a folder, counted as a scan counts the folder's row.
struct CFolderContents {
    ByteCount m_nBytes = 0;            // apparent: a file of several names counts at each
    ByteCount m_nDiskBytes = 0;        // the folders' own blocks too; an inode counts once
    std::uint64_t m_nFiles = 0;        // entries other than folders
    std::uint64_t m_nFolders = 0;      // below the folder, not counting it
    std::uint64_t m_nUnreadable = 0;   // folders that could not be read in full
    std::uint64_t m_nLinkedFiles = 0;  // files among them with more than one name
};

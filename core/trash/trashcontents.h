// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "trash/trashfolder.h"

// What a trash holds, by disk usage.
struct CTrashSize {
    std::uint64_t m_nItems = 0;      // entries in files/
    std::uint64_t m_nDiskBytes = 0;  // st_blocks x 512 of all of them, folders with their contents
    std::uint64_t m_nWalked = 0;     // folders that had to be walked, for want of a true line
};

// Measures a trash by disk usage without walking what it need not: a folder whose
// directorysizes line bears its information file's time is taken at the line's figure, a
// file at its own blocks, and only a folder without such a line is walked (never through a
// link, never into another file system, an inode of several names counted once). It reads
// the disk, so it runs off the window's thread.
class CTrashContents {
public:
    static CTrashSize Measure(const CTrashFolder& trash);
    // The disk bytes below the open folder nFolder, itself included.
    static std::uint64_t WalkFolder(int nFolder);
};

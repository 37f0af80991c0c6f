// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

#include "base/bytecount.h"

// What lies below a folder at any depth, summed by the rules of the scan: every entry that
// is not a folder counts its own size (links are never followed, hard links count each
// time), kernel pseudo file systems and a bind mount of a folder already walked are not
// entered.
struct CFolderContents {
    ByteCount m_nBytes = 0;
    std::uint64_t m_nFiles = 0;
    std::uint64_t m_nFolders = 0;     // below strFolder, not counting it
    std::uint64_t m_nUnreadable = 0;  // folders that could not be read in full

    // Walks strFolder (a path as the file system has it, links followed to it).
    static CFolderContents Count(const std::string& strFolder);
    // Walks the open folder nFolder (O_PATH will do), whose path is strFolder, through
    // descriptors: a folder deeper than PATH_MAX is counted too.
    static CFolderContents Count(int nFolder, const std::string& strFolder);
};

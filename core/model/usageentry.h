// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

#include "base/bytecount.h"

// Which size of a file counts: its logical size (st_size, hard links every time), or the
// space it takes on disk (st_blocks x 512, each hard-linked inode once per scan and folders
// with their own blocks, as du counts).
enum class EMeasure { kApparent, kDiskUsage };

// One immediate child of a scanned folder: a plain copyable value.
struct CUsageEntry {
    // The child's name in its result's folder (CScanResult::PathOf gives its path), or, with
    // m_bWholePath, a whole path.
    std::string m_strName;
    ByteCount m_nBytes = 0;      // a file's size; a folder's sum over every file below it
    double m_dPermille = 0.0;    // share of the folder's total; 1000.0 is all of it
    std::int32_t m_bFolder = 0;  // nonzero for a folder; the scan writes only 0 and 1
    // Left out by a scan rule (see CScanRules): listed with its kind and no figures. Not stored
    // in result files.
    bool m_bExcluded = false;
    // m_strName is a whole path: an item deeper below the folder (the overview's), or a result
    // file's record that is not below the file's folder, shown and saved again as it was.
    bool m_bWholePath = false;
    // Folders at or below this child that could not be read in full: its figure is then
    // short by what they hold. Not stored in result files.
    std::uint64_t m_nUnreadable = 0;
    // The same figures by disk usage. Not stored in result files.
    ByteCount m_nDiskBytes = 0;
    double m_dDiskPermille = 0.0;

    ByteCount GetBytes(EMeasure eMeasure) const {
        return eMeasure == EMeasure::kApparent ? m_nBytes : m_nDiskBytes;
    }
    double GetPermille(EMeasure eMeasure) const {
        return eMeasure == EMeasure::kApparent ? m_dPermille : m_dDiskPermille;
    }
};

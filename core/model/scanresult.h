// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

#include "base/bytecount.h"
#include "model/usageentrylist.h"

// The result of scanning one folder: its immediate children with their sizes and shares. A
// plain value: CFolderUsage fills it from the disk and CResultFile from a file, and the
// document holds the one it shows, replacing it whole with the next.
class CScanResult {
public:
    // Sets the totals, the unreadable count, every share, the largest shares and the entry
    // count from the entries as they stand, by both measures. When every child is empty the
    // total is 0 and each share is 0.0, not 0/0; as the total is exact, no share passes
    // 1000.
    void ComputeFigures();
    // The full path of one of m_entries.
    std::string PathOf(const CUsageEntry& entry) const;
    // "FOLDER - N Bytes", with the grouped total by eMeasure.
    std::string MakeTitle(EMeasure eMeasure = EMeasure::kApparent) const;

    ByteCount GetTotalBytes(EMeasure eMeasure) const {
        return eMeasure == EMeasure::kApparent ? m_nTotalBytes : m_nTotalDiskBytes;
    }
    double GetMaxPermille(EMeasure eMeasure) const {
        return eMeasure == EMeasure::kApparent ? m_dMaxPermille : m_dMaxDiskPermille;
    }

    CUsageEntryList m_entries;
    std::string m_strFolder;
    ByteCount m_nTotalBytes = 0;  // the exact sum of every entry's bytes
    std::int32_t m_nEntryCount = 0;
    double m_dMaxPermille = 0.0;  // the largest share, or 0.0
    // Of the last scan: folders that could not be read in full, m_strFolder included (the
    // figures are short by what they hold), and the errno of opening m_strFolder (0 when it
    // opened).
    std::uint64_t m_nUnreadableFolders = 0;
    int m_nScanError = 0;
    // Entries that the scan rules left out at any depth below m_strFolder, a left-out folder
    // as one (nothing in it is read).
    std::uint64_t m_nExcludedItems = 0;
    // The total and largest share by disk usage.
    ByteCount m_nTotalDiskBytes = 0;
    double m_dMaxDiskPermille = 0.0;
};

// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/bytecount.h"
#include "model/usageentry.h"
#include "overview/filekind.h"

struct CKeptFolder;
class CKeptTree;

// One level of a kept folder, copied out so that a view can hold it while the tree changes
// under it: its entries largest first, at most a bounded number of them, and what the rest
// add up to. Nothing in it points into the tree; a view finds the folder again by name.
class CFolderLevel {
public:
    // A wide folder costs what one of this many rows does.
    static constexpr std::size_t kRowLimit = 1000;

    struct CRow {
        std::string m_strName;  // within the level's folder
        ByteCount m_nBytes = 0;
        ByteCount m_nDiskBytes = 0;
        EFileKind m_eKind = EFileKind::kOther;  // of a file, by its name
        bool m_bFolder = false;
        // A kept folder with entries of its own: it has a level of its own.
        bool m_bExpandable = false;
        // It, or a folder below it, could not be read in full: its figures fall short.
        bool m_bIncomplete = false;
        // Left out by a scan rule (a cache among them): named, without figures.
        bool m_bExcluded = false;

        ByteCount GetBytes(EMeasure eMeasure) const {
            return eMeasure == EMeasure::kApparent ? m_nBytes : m_nDiskBytes;
        }
    };

    // The level of folder, a folder of tree, by eMeasure: its entries with the figures its
    // rows in the list would show (by disk usage a file of several names takes its space once,
    // in the first row holding it), largest first, equal sizes by name in byte order, at most
    // nLimit of them. The tree is read as it stands: the caller reads it where the window may
    // (on the window's thread between scans, or holding the document's lease).
    static CFolderLevel Of(const CKeptTree& tree, const CKeptFolder& folder, EMeasure eMeasure,
                           std::size_t nLimit = kRowLimit);

    std::vector<CRow> m_rows;
    // The entries past the limit, and their sums by both measures; all 0 when none was cut.
    std::uint64_t m_nMoreRows = 0;
    ByteCount m_nMoreBytes = 0;
    ByteCount m_nMoreDiskBytes = 0;
    // The folder's whole figures (the rows and the rest), the base of each row's share.
    ByteCount m_nTotalBytes = 0;
    ByteCount m_nTotalDiskBytes = 0;
    // The folder, or one below it, could not be read in full (its figures fall short, as a
    // row's do), and the errno of its own opening (0 when it opened).
    bool m_bIncomplete = false;
    int m_nOpenError = 0;

    ByteCount GetMoreBytes(EMeasure eMeasure) const {
        return eMeasure == EMeasure::kApparent ? m_nMoreBytes : m_nMoreDiskBytes;
    }
    ByteCount GetTotalBytes(EMeasure eMeasure) const {
        return eMeasure == EMeasure::kApparent ? m_nTotalBytes : m_nTotalDiskBytes;
    }
};

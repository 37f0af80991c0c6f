// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "base/bytecount.h"
#include "model/keptfolder.h"
#include "overview/filekind.h"
#include "overview/squarifiedlayout.h"

// One tile of a treemap: a file, a folder (its frame, with its contents inside), or what a
// folder holds that is too small to be seen on its own, merged into one tile of the folder.
struct CTreemapTile {
    enum class EKind : std::uint8_t { kFile, kFolder, kMerged };
    static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

    CTreemapRect m_rect;
    ByteCount m_nBytes = 0;  // by the measure the treemap was made for
    // A folder's node; for a file or merged tiles, the folder that holds them.
    const CKeptFolder* m_pFolder = nullptr;
    // A file's name, valid while the kept tree does not change.
    std::string_view m_name;
    std::uint32_t m_nParent = kNone;  // the folder tile that holds it
    std::uint32_t m_nTop = kNone;     // the tile among the shown folder's children holding it
    std::uint16_t m_nDepth = 0;       // 0 for the shown folder's children
    EKind m_eKind = EKind::kFile;
    EFileKind m_eFileKind = EFileKind::kOther;  // for a file
};

// The treemap of a kept folder's whole subtree: every file and folder below it gets a tile
// with an area in proportion to its size, laid out squarified, folders inside a frame. The
// tiles of a folder that would be smaller than a minimum area are merged into one, so that
// nothing is dropped from a folder's size and the count of tiles stays about the count of
// what can be seen. Parents come before their contents.
class CTreemap {
public:
    struct COptions {
        bool m_bDiskUsage = false;  // sizes on disk instead of apparent sizes
        double m_dMinArea = 4;      // the smallest tile drawn on its own
        double m_dFrame = 1;        // the width of a folder's frame, on each side
        // Read between folders: once it is true, Build gives up and returns no tiles.
        const std::atomic<bool>* m_pStop = nullptr;
    };

    static std::vector<CTreemapTile> Build(const CKeptFolder& folder, const CTreemapRect& bounds,
                                           const COptions& options);
    // A file's size by the measure: on disk, an inode of several names is shared out among
    // them, so that together they take its space once.
    static double FileWeight(std::uint64_t nBytes, std::uint64_t nAllocated, std::uint64_t nLinks,
                             bool bDiskUsage);
};

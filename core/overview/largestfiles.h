// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/keptfolder.h"

// One of the largest files below a folder.
struct CLargeFile {
    std::string m_strPath;                   // relative to the folder, with "/" between the names
    std::uint64_t m_nBytes = 0;              // by the measure asked for
    const CKeptFolder* m_pFolder = nullptr;  // the folder that holds it

    bool operator==(const CLargeFile&) const = default;
};

// The largest files at any depth below a kept folder, from what was kept: no walk.
class CLargestFiles {
public:
    // At most nCount of them, largest first (by disk usage, the space of each name; an
    // unstatable file has no size and is left out), files of the same size by path; of
    // those of the same size at the cut, the ones met first in the tree stay.
    static std::vector<CLargeFile> Find(const CKeptFolder& folder, std::size_t nCount,
                                        bool bDiskUsage);
};

// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

#include "base/bytecount.h"
#include "model/scanresult.h"

struct CKeptFolder;
class CKeptTree;

// The rows of a kept folder, as a scan of it would give them: each entry with its figures,
// a sub-folder with its totals, an entry left out by the scan rules (a cache among them)
// marked so and without figures, and by disk usage each file of several names once, for the
// first row in listing order that holds it. That last costs a pass over every such file
// below, and the count of what the rules left out one over the folders below: both are kept
// for the folder listed last while its tree stands.
class CKeptFolderRows {
public:
    // Replaces result's entries and figures with those of folder, a folder of tree, whose
    // path result.m_strFolder is. bRules: whether the tree was read under scan rules, so that
    // something below may have been left out.
    void List(const CKeptTree& tree, const CKeptFolder& folder, CScanResult& result,
              bool bRules = false);
    // By disk usage, what lies at any depth below folder as a walk of it alone counts it: its
    // own blocks and those below, each file of several names once.
    static ByteCount DiskBytesBelow(const CKeptFolder& folder);

private:
    const CKeptFolder* m_pListed = nullptr;
    std::uint64_t m_nListedGeneration = 0;
    std::vector<ByteCount> m_listedDiskBytes;
    std::uint64_t m_nListedExcluded = 0;
};

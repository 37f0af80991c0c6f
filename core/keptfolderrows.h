// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

#include "bytecount.h"
#include "scanresult.h"

struct CKeptFolder;
class CKeptTree;

// The rows of a kept folder, as a scan of it would give them: each entry with its figures,
// a sub-folder with its totals, and by disk usage each file of several names once, for the
// first row in listing order that holds it. That last costs a pass over every such file
// below, so the disk figures of the folder listed last are kept while its tree stands.
class CKeptFolderRows {
public:
    // Replaces result's entries and figures with those of folder, a folder of tree, whose
    // path result.m_strFolder is.
    void List(const CKeptTree& tree, const CKeptFolder& folder, CScanResult& result);

private:
    const CKeptFolder* m_pListed = nullptr;
    std::uint64_t m_nListedGeneration = 0;
    std::vector<ByteCount> m_listedDiskBytes;
};

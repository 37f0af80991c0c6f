// SPDX-License-Identifier: MIT
#include "removal/removalestimate.h"

#include <algorithm>
#include <unordered_map>

#include "model/kepttree.h"
#include "scan/mountinfo.h"

namespace {

// The names of one inode found inside, against how many it has.
struct CNames {
    std::uint64_t m_nInside = 0;
    std::uint64_t m_nLinks = 0;
    std::uint64_t m_nAllocated = 0;
};

using CInodes = std::unordered_map<CFolderIdentity, CNames, CFolderIdentityHash>;

CInodes LinkedFilesBelow(const CKeptFolder& folder) {
    CInodes inodes;
    const auto keep = [](const CKeptFolder& below) { return below.m_nLinkedFilesBelow > 0; };
    CKeptTree::ForEachFolderBelow(folder, keep, [&](const CKeptFolder& in) {
        if (in.m_nOwnLinkedFiles == 0) {
            return;  // its records need not be read
        }
        CKeptTree::ForEachEntry(in, [&](const CKeptEntry& entry) {
            if (!entry.IsFolder() && !entry.m_bExcluded && entry.m_nLinks > 1) {
                CNames& names = inodes[entry.m_identity];
                ++names.m_nInside;
                names.m_nLinks = entry.m_nLinks;
                names.m_nAllocated = entry.m_nAllocated;
            }
        });
    });
    return inodes;
}

}  // namespace

CRemovalEstimate CRemovalEstimate::OfFolder(const CKeptTree& tree, const CKeptFolder& folder,
                                            std::string_view mountTable) {
    CRemovalEstimate estimate;
    estimate.m_nFiles = folder.m_nFilesBelow;
    estimate.m_nFolders = folder.m_nFoldersBelow + 1;
    estimate.m_nDiskBytes = folder.m_nDiskBytes;
    estimate.m_nUnreadable = folder.m_nUnreadable;
    estimate.m_nLeftOut = tree.CountExcludedBelow(folder);
    if (folder.m_nLinkedFilesBelow > 0) {
        for (const auto& [identity, names] : LinkedFilesBelow(folder)) {
            (names.m_nInside >= names.m_nLinks ? estimate.m_nDiskBytes
                                               : estimate.m_nNotFreedBytes) += names.m_nAllocated;
        }
    }
    const std::string strPath = CKeptTree::PathOf(folder);
    for (const CMountPoint& mount : CMountInfo::Parse(mountTable)) {
        if (CKeptTree::IsBelow(mount.m_strPath, strPath) &&
            std::find(estimate.m_mountPoints.begin(), estimate.m_mountPoints.end(),
                      mount.m_strPath) == estimate.m_mountPoints.end()) {
            estimate.m_mountPoints.push_back(mount.m_strPath);
        }
    }
    return estimate;
}

CRemovalEstimate CRemovalEstimate::OfFile(const CKeptEntry& entry) {
    CRemovalEstimate estimate;
    estimate.m_nFiles = 1;
    (entry.m_nLinks > 1 ? estimate.m_nNotFreedBytes : estimate.m_nDiskBytes) = entry.m_nAllocated;
    return estimate;
}

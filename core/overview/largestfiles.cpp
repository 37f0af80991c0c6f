// SPDX-License-Identifier: MIT
#include "overview/largestfiles.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "base/path.h"
#include "model/kepttree.h"

namespace {

struct CCandidate {
    std::uint64_t m_nBytes;
    const CKeptFolder* m_pFolder;
    std::string_view m_name;  // valid while the tree is not changed, as during the search
};

// Larger first; once the heap is full, one of the same size as its smallest stays out.
bool Before(const CCandidate& a, const CCandidate& b) {
    return a.m_nBytes > b.m_nBytes;
}

std::string PathBelow(const CKeptFolder& top, const CCandidate& candidate) {
    std::vector<std::string_view> names{candidate.m_name};
    for (const CKeptFolder* pFolder = candidate.m_pFolder; pFolder != &top;
         pFolder = pFolder->m_pParent) {
        names.push_back(pFolder->GetName());
    }
    return PathFromNames(names);
}

// The most a file of folder, or of any folder below it, can weigh: a folder's sums hold each of
// its files. By disk usage the sums leave out the files of several names, so they bound
// nothing where there are any.
std::optional<std::uint64_t> OwnBound(const CKeptFolder& folder, bool bDiskUsage) {
    if (!bDiskUsage) {
        return SaturatedUInt64(folder.m_ownBytes.Get());
    }
    return folder.m_nOwnLinkedFiles == 0 ? std::optional(folder.m_nOwnDiskBytes.load())
                                         : std::nullopt;
}

std::optional<std::uint64_t> SubtreeBound(const CKeptFolder& folder, bool bDiskUsage) {
    if (!bDiskUsage) {
        return SaturatedUInt64(folder.m_bytes.Get());
    }
    return folder.m_nLinkedFilesBelow == 0 ? std::optional(folder.m_nDiskBytes) : std::nullopt;
}

}  // namespace

// A folder whose sums cannot beat the smallest of the nCount largest so far is passed by
// without reading its records: once the heap is full, most are.
std::vector<CLargeFile> CLargestFiles::Find(const CKeptFolder& folder, std::size_t nCount,
                                            bool bDiskUsage) {
    if (nCount == 0) {
        return {};
    }
    std::vector<CCandidate> heap;  // its top is the smallest of the nCount largest so far
    heap.reserve(nCount + 1);
    const auto cannotEnter = [&](const std::optional<std::uint64_t>& bound) {
        return heap.size() == nCount && bound && *bound <= heap.front().m_nBytes;
    };
    std::vector<const CKeptFolder*> pending{&folder};
    while (!pending.empty()) {
        const CKeptFolder* pFolder = pending.back();
        pending.pop_back();
        if (cannotEnter(SubtreeBound(*pFolder, bDiskUsage))) {
            continue;
        }
        for (const CKeptFolder* pChild : pFolder->Children()) {
            pending.push_back(pChild);
        }
        if (cannotEnter(OwnBound(*pFolder, bDiskUsage))) {
            continue;
        }
        CKeptTree::ForEachEntry(*pFolder, [&](const CKeptEntry& entry) {
            if (entry.IsFolder() || entry.m_bUnstatable || entry.m_bExcluded) {
                return;
            }
            const CCandidate candidate{bDiskUsage ? entry.m_nAllocated : entry.m_nBytes, pFolder,
                                       entry.m_name};
            if (heap.size() == nCount && !Before(candidate, heap.front())) {
                return;
            }
            heap.push_back(candidate);
            std::push_heap(heap.begin(), heap.end(), Before);
            if (heap.size() > nCount) {
                std::pop_heap(heap.begin(), heap.end(), Before);
                heap.pop_back();
            }
        });
    }
    std::vector<CLargeFile> files;
    files.reserve(heap.size());
    for (const CCandidate& candidate : heap) {
        files.push_back({PathBelow(folder, candidate), candidate.m_nBytes, candidate.m_pFolder});
    }
    std::sort(files.begin(), files.end(), [](const CLargeFile& a, const CLargeFile& b) {
        return a.m_nBytes != b.m_nBytes ? a.m_nBytes > b.m_nBytes : a.m_strPath < b.m_strPath;
    });
    return files;
}

// SPDX-License-Identifier: MIT
#include "largestfiles.h"

#include <algorithm>
#include <string_view>

#include "kepttree.h"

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
    std::string strPath;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (!strPath.empty()) {
            strPath += '/';
        }
        strPath += *it;
    }
    return strPath;
}

}  // namespace

std::vector<CLargeFile> CLargestFiles::Find(const CKeptFolder& folder, std::size_t nCount,
                                            bool bDiskUsage) {
    // A heap whose top is the smallest of the nCount largest so far.
    std::vector<CCandidate> heap;
    if (nCount == 0) {
        return {};
    }
    heap.reserve(nCount + 1);
    CKeptTree::ForEachFileBelow(folder, [&](const CKeptFolder& holder, const CKeptEntry& entry) {
        if (entry.m_bUnstatable) {
            return;
        }
        const CCandidate candidate{bDiskUsage ? entry.m_nAllocated : entry.m_nBytes, &holder,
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

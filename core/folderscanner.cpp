// SPDX-License-Identifier: MIT
#include "folderscanner.h"

#include <dirent.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "mountinfo.h"

// An open folder, shared by the tasks that read its batches or open its children; the
// last of them closes it.
struct CFolderScanner::CFolder {
    int m_nHandle;
    std::atomic<int> m_nRefs{1};
    const CMountTree::CNode* m_pMounts;  // nullptr: no mount point below
    std::uint64_t* m_pnSum;              // where this tree's bytes are added
};

namespace {

// Large enough that a folder of a hundred thousand files takes a few dozen reads.
constexpr std::size_t kBatchBytes = 64 * 1024;

// Two per thread: the batch being summed and the one read ahead.
thread_local std::unique_ptr<char[]> t_pBatches[2];

char* BatchBuffer(int nIndex) {
    if (!t_pBatches[nIndex]) {
        t_pBatches[nIndex] = std::make_unique<char[]>(kBatchBytes);
    }
    return t_pBatches[nIndex].get();
}

bool IsDotOrDotDot(const char* pszName) {
    return pszName[0] == '.' && (pszName[1] == '\0' || (pszName[1] == '.' && pszName[2] == '\0'));
}

// Calls visit(name, d_type) for every record of a getdents64 batch but "." and "..".
template <typename Visit>
void ForEachRecord(const char* pBuffer, long nSize, Visit visit) {
    for (long nOffset = 0; nOffset < nSize;) {
        const auto* pRecord = reinterpret_cast<const dirent64*>(pBuffer + nOffset);
        nOffset += pRecord->d_reclen;
        if (!(pRecord->d_type == DT_DIR && IsDotOrDotDot(pRecord->d_name))) {
            visit(pRecord->d_name, pRecord->d_type);
        }
    }
}

void AddTo(std::uint64_t* pnSum, std::uint64_t nBytes) {
    std::atomic_ref<std::uint64_t>(*pnSum).fetch_add(nBytes, std::memory_order_relaxed);
}

}  // namespace

int CFolderScanner::DefaultThreadCount() {
    const int nCores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return std::clamp(4 * nCores, 4, 32);
}

CFolderScanner::CFolderScanner(CFolderListing& listing, int nThreads)
    : m_listing(listing), m_pool(nThreads > 0 ? nThreads : DefaultThreadCount()) {}

CMountTree CFolderScanner::BuildMountTree(const std::string& strFolder) {
    return CMountTree(m_listing.GetRealPath(strFolder),
                      CMountInfo::Parse(m_listing.ReadMountInfo()),
                      [this](const std::string& strPath, CFolderIdentity& identity) {
                          return m_listing.GetFolderIdentity(strPath, identity);
                      });
}

bool CFolderScanner::ScanChildren(const std::string& strFolder, CUsageEntryList& entries) {
    if (!BeginScanChildren(strFolder, entries)) {
        return false;
    }
    m_pool.Wait();
    return true;
}

bool CFolderScanner::BeginScanChildren(const std::string& strFolder, CUsageEntryList& entries) {
    m_pool.Wait();  // the scan before may have been given up on after a stop request
    m_progress.Reset();
    m_pMounts = std::make_unique<CMountTree>(BuildMountTree(strFolder));
    const int nRoot = m_listing.OpenFolder(CFolderListing::kNoFolder, strFolder.c_str());
    if (nRoot == CFolderListing::kNoFolder) {
        return false;
    }
    auto* pRoot = new CFolder{nRoot, {1}, m_pMounts->Root(), nullptr};
    m_strPrefix = strFolder.ends_with('/') ? strFolder : strFolder + '/';
    m_pool.Submit([this, pRoot, &entries] { ReadRoot(pRoot, m_strPrefix, entries); });
    return true;
}

bool CFolderScanner::WaitFor(std::chrono::milliseconds timeout) {
    return m_pool.WaitFor(timeout);
}

std::uint64_t CFolderScanner::FolderBytes(const std::string& strFolder) {
    m_progress.Reset();
    const CMountTree mounts = BuildMountTree(strFolder);
    std::uint64_t nSum = 0;
    m_pool.Submit([this, &strFolder, &nSum, &mounts] {
        EnterFolder(nullptr, strFolder, &nSum, mounts.Root());
    });
    m_pool.Wait();
    return nSum;
}

// The scanned folder itself is read by one task, so that its entries keep the listing's
// order; the work on each batch of them is handed on like any other.
void CFolderScanner::ReadRoot(CFolder* pRoot, const std::string& strPrefix,
                              CUsageEntryList& entries) {
    char* pBuffer = BatchBuffer(0);
    std::vector<CUsageEntry*> files;
    long nSize;
    while (!m_progress.IsAbortRequested() &&
           (nSize = m_listing.ReadEntries(pRoot->m_nHandle, pBuffer, kBatchBytes)) > 0) {
        files.clear();
        ForEachRecord(pBuffer, nSize, [&](const char* pszName, unsigned char nType) {
            CEntryStat stat;
            const bool bKnown =
                nType == DT_UNKNOWN && m_listing.StatEntry(pRoot->m_nHandle, pszName, stat);
            const bool bFolder = nType == DT_DIR || (bKnown && stat.m_bFolder);
            CUsageEntry& entry = entries.GetAt(
                entries.AddTail(CUsageEntry{strPrefix + pszName, 0, 0.0, bFolder ? 1 : 0}));
            if (bFolder) {
                const CMountTree::CNode* pMounts = CMountTree::FindChild(pRoot->m_pMounts, pszName);
                if (pMounts == nullptr || !pMounts->m_bExcluded) {
                    SpawnFolder(pRoot, pszName, &entry.m_nBytes, pMounts);
                }
            } else if (bKnown) {
                entry.m_nBytes = stat.m_nBytes;
                m_progress.Add(1, stat.m_nBytes);
            } else if (nType != DT_UNKNOWN) {
                files.push_back(&entry);
            }
        });
        if (files.empty()) {
            continue;
        }
        if (m_pool.IsHungry()) {
            pRoot->m_nRefs.fetch_add(1, std::memory_order_relaxed);
            m_pool.Submit([this, pRoot, nPrefix = strPrefix.size(), batch = std::move(files)] {
                StatRootFiles(pRoot, nPrefix, batch);
                Release(pRoot);
            });
            files = {};
        } else {
            StatRootFiles(pRoot, strPrefix.size(), files);
        }
    }
    Release(pRoot);
}

void CFolderScanner::StatRootFiles(CFolder* pRoot, std::size_t nPrefix,
                                   const std::vector<CUsageEntry*>& files) {
    std::uint64_t nBytes = 0;
    for (CUsageEntry* pEntry : files) {
        CEntryStat stat;
        if (m_listing.StatEntry(pRoot->m_nHandle, pEntry->m_strName.c_str() + nPrefix, stat) &&
            !stat.m_bFolder) {
            pEntry->m_nBytes = stat.m_nBytes;
            nBytes += stat.m_nBytes;
        }
    }
    m_progress.Add(files.size(), nBytes);
}

void CFolderScanner::SpawnFolder(CFolder* pParent, const char* pszName, std::uint64_t* pnSum,
                                 const CMountTree::CNode* pMounts) {
    pParent->m_nRefs.fetch_add(1, std::memory_order_relaxed);
    m_pool.Submit([this, pParent, strName = std::string(pszName), pnSum, pMounts] {
        EnterFolder(pParent, strName, pnSum, pMounts);
    });
}

void CFolderScanner::EnterFolder(CFolder* pParent, const std::string& strName, std::uint64_t* pnSum,
                                 const CMountTree::CNode* pMounts) {
    const int nHandle =
        m_progress.IsAbortRequested()
            ? CFolderListing::kNoFolder
            : m_listing.OpenFolder(pParent ? pParent->m_nHandle : CFolderListing::kNoFolder,
                                   strName.c_str());
    if (pParent != nullptr) {
        Release(pParent);  // before the walk goes deeper, so a chain of folders keeps few open
    }
    if (nHandle != CFolderListing::kNoFolder) {
        ReadFolder(new CFolder{nHandle, {1}, pMounts, pnSum});
    }
}

void CFolderScanner::ReadFolder(CFolder* pFolder) {
    char* pBatch = BatchBuffer(0);
    char* pNextBatch = BatchBuffer(1);
    long nSize = m_listing.ReadEntries(pFolder->m_nHandle, pBatch, kBatchBytes);
    while (nSize > 0 && !m_progress.IsAbortRequested()) {
        // Reading one batch ahead tells whether this one is the last.
        const long nNextSize = m_listing.ReadEntries(pFolder->m_nHandle, pNextBatch, kBatchBytes);
        if (nNextSize > 0 && m_pool.IsHungry()) {
            // A large folder: let an idle worker take this batch while this task reads on.
            auto pCopy = std::make_shared<std::vector<char>>(pBatch, pBatch + nSize);
            pFolder->m_nRefs.fetch_add(1, std::memory_order_relaxed);
            m_pool.Submit([this, pFolder, pCopy] {
                SumBatch(pFolder, pCopy->data(), static_cast<long>(pCopy->size()));
                Release(pFolder);
            });
        } else {
            SumBatch(pFolder, pBatch, nSize);
        }
        std::swap(pBatch, pNextBatch);
        nSize = nNextSize;
    }
    Release(pFolder);
}

void CFolderScanner::SumBatch(CFolder* pFolder, const char* pBuffer, long nSize) {
    std::uint64_t nBytes = 0;
    std::uint64_t nFiles = 0;
    ForEachRecord(pBuffer, nSize, [&](const char* pszName, unsigned char nType) {
        if (m_progress.IsAbortRequested()) {
            return;
        }
        CEntryStat stat;
        if (nType != DT_DIR && !m_listing.StatEntry(pFolder->m_nHandle, pszName, stat)) {
            ++nFiles;  // gone since the listing: a file of 0 bytes
            return;
        }
        if (nType == DT_DIR || stat.m_bFolder) {
            const CMountTree::CNode* pMounts = CMountTree::FindChild(pFolder->m_pMounts, pszName);
            if (pMounts == nullptr || !pMounts->m_bExcluded) {
                SpawnFolder(pFolder, pszName, pFolder->m_pnSum, pMounts);
            }
            return;
        }
        nBytes += stat.m_nBytes;
        ++nFiles;
    });
    AddTo(pFolder->m_pnSum, nBytes);
    m_progress.Add(nFiles, nBytes);
}

void CFolderScanner::Release(CFolder* pFolder) {
    if (pFolder->m_nRefs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        if (pFolder->m_nHandle != CFolderListing::kNoFolder) {
            m_listing.CloseFolder(pFolder->m_nHandle);
        }
        delete pFolder;
    }
}

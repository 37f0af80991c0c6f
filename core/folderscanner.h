// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "folderlisting.h"
#include "mounttree.h"
#include "scanprogress.h"
#include "taskpool.h"
#include "usageentrylist.h"

// Sums folder trees on a pool of worker threads. Every folder is a task; a folder with
// many entries is split further into its getdents batches when workers are idle. A file
// costs one statx and a folder one open, its reads and one close; a folder's own size
// never counts, symbolic links are never followed, and kernel pseudo file systems and
// bind-mount loops count 0. Sums wrap modulo 2^64, so the figures do not depend on the
// order in which the threads add them.
class CFolderScanner {
public:
    // nThreads 0 picks DefaultThreadCount(). The listing must outlive the scanner.
    explicit CFolderScanner(CFolderListing& listing, int nThreads = 0);
    CFolderScanner(const CFolderScanner&) = delete;
    CFolderScanner& operator=(const CFolderScanner&) = delete;

    // Appends one entry per child of strFolder to entries, in listing order, each with its
    // full path, bytes and folder flag (shares are the caller's). Returns once every sum is
    // complete, or soon after an abort request; false when strFolder cannot be listed.
    bool ScanChildren(const std::string& strFolder, CUsageEntryList& entries);
    // The same, without waiting: the workers fill entries, which nobody else may touch
    // until WaitFor has returned true.
    bool BeginScanChildren(const std::string& strFolder, CUsageEntryList& entries);
    // Waits up to timeout for the scan begun; true once it is complete (or stopped).
    bool WaitFor(std::chrono::milliseconds timeout);
    // Bytes of every file below strFolder, at any depth; 0 when it cannot be listed.
    std::uint64_t FolderBytes(const std::string& strFolder);

    // Counts of the scan under way or last run, and its stop request.
    CScanProgress& GetProgress() { return m_progress; }

    // Threads wait on the disk with a cold cache, so more of them than cores pay off.
    static int DefaultThreadCount();

private:
    struct CFolder;

    CMountTree BuildMountTree(const std::string& strFolder);
    void EnterFolder(CFolder* pParent, const std::string& strName, std::uint64_t* pnSum,
                     const CMountTree::CNode* pMounts);
    void ReadFolder(CFolder* pFolder);
    void SumBatch(CFolder* pFolder, const char* pBuffer, long nSize);
    void SpawnFolder(CFolder* pParent, const char* pszName, std::uint64_t* pnSum,
                     const CMountTree::CNode* pMounts);
    void ReadRoot(CFolder* pRoot, const std::string& strPrefix, CUsageEntryList& entries);
    void StatRootFiles(CFolder* pRoot, std::size_t nPrefix, const std::vector<CUsageEntry*>& files);
    void Release(CFolder* pFolder);

    CFolderListing& m_listing;
    std::unique_ptr<CMountTree> m_pMounts;  // of the scan under way
    std::string m_strPrefix;                // its folder and "/"
    CScanProgress m_progress;
    CTaskPool m_pool;
};

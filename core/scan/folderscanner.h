// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/bytecount.h"
#include "base/scanprogress.h"
#include "model/kepttree.h"
#include "model/severalnames.h"
#include "model/usageentrylist.h"
#include "scan/foldercontents.h"
#include "scan/folderlisting.h"
#include "scan/folderplace.h"
#include "scan/folderreader.h"
#include "scan/mounttree.h"
#include "scan/openfolders.h"
#include "scan/scanfolder.h"
#include "scan/scanrules.h"
#include "scan/taskpool.h"
#include "scan/watchsink.h"

struct CListingSums;

// Sums folder trees on a pool of worker threads. Every folder is a task; a folder with
// many entries is split further into its getdents batches when workers are idle. A file
// costs one statx and a folder one open, its reads and one close; a folder's own size
// never counts, symbolic links are never followed, and kernel pseudo file systems and
// bind-mount loops count 0; what the scan rules leave out is listed without figures and never
// entered. Sums are exact (128 bits), so the figures do not depend on the
// order in which the threads add them. A folder that cannot be read in full is counted as
// unreadable (a shortage of descriptors is waited out, never counted); one that vanished
// during the scan is not.
class CFolderScanner {
public:
    // nThreads 0 picks DefaultThreadCount(). The listing must outlive the scanner. Each
    // worker runs prepareWorker first, if given: what the watch sink needs of the threads
    // that call it.
    explicit CFolderScanner(CFolderListing& listing, int nThreads = 0,
                            std::function<void()> prepareWorker = nullptr);
    CFolderScanner(const CFolderScanner&) = delete;
    CFolderScanner& operator=(const CFolderScanner&) = delete;
    ~CFolderScanner();

    // Appends one entry per child of strFolder to entries, in listing order, each with its
    // full path, bytes, folder flag and unreadable count (shares are the caller's). Returns
    // once every sum is complete, or soon after an abort request; false when strFolder
    // cannot be opened (GetRootError tells why).
    bool ScanChildren(const std::string& strFolder, CUsageEntryList& entries);
    // The same, without waiting: the workers fill entries, which nobody else may touch
    // until WaitFor has returned true.
    bool BeginScanChildren(const std::string& strFolder, CUsageEntryList& entries);
    // Waits up to timeout for the scan begun; true once it is complete (or stopped) and
    // its entries hold their figures.
    bool WaitFor(std::chrono::milliseconds timeout);
    // Readable once WaitFor is worth calling: the scan or walk begun has ended on the
    // workers, or no worker is left to run it (see CTaskPool::GetDoneDescriptor).
    int GetDoneDescriptor() { return m_pool.GetDoneDescriptor(); }
    // What lies at any depth below strFolder, or with nAt the folder open as nAt (a
    // descriptor, O_PATH will do, that the listing opens "." in; strFolder is then its path
    // for the rules and the mounts), counted as a scan counts the folder's row. A folder that
    // cannot be opened, gone or not, counts as unreadable: it was asked for. Waits for the
    // workers; a stop request (see GetProgress) ends it early with partial figures.
    CFolderContents ContentsBelow(const std::string& strFolder,
                                  int nAt = CFolderListing::kNoFolder);
    // Walks every root in one job, without waiting (see WaitFor): each a folder to walk in
    // full into its node of the kept tree, emptied first, by its path, with the mount points
    // below it from a tree that outlives the walk. Each root's totals are computed, its
    // parents' are the caller's.
    void BeginWalksInto(const std::vector<CFolderPlace>& roots);

    // Of the last scan: the errno of opening the scanned folder (0 when it opened), and
    // whether its own listing broke off (its sub-folders' troubles are their entries').
    int GetRootError() const { return m_nRootError; }
    bool IsRootIncomplete() const { return m_bRootIncomplete.load(); }

    // Whether scans work out the disk-usage figures too (the default): a folder's own
    // blocks cost one more system call per folder.
    void SetDiskUsageWanted(bool bWanted) { m_bDiskUsage = bWanted; }
    // Scans keep every folder they walk in pTree (which must outlive the scanner), or,
    // with nullptr, nothing.
    void SetKeptTree(CKeptTree* pTree) { m_pKeptTree = pTree; }
    // With a kept tree, every folder is watched through pSink (which must outlive the
    // scanner) before it is read, and so is every file with several names.
    void SetWatchSink(CFolderWatchSink* pSink) { m_pWatchSink = pSink; }
    // Scans leave out what pRules say (which must outlive the scanner), or with nullptr
    // nothing. The folder scanned itself is never left out, nor is a walk's root that has no
    // parent in the kept tree.
    void SetScanRules(const CScanRules* pRules) { m_pRules = pRules; }
    // Of the last scan: the entries that the rules left out at any depth (see
    // CScanResult::m_nExcludedItems).
    std::uint64_t GetExcludedCount() const { return m_nExcluded.load(); }

    // Runs task(0) to task(nTasks - 1) on the workers and waits for them all: work of the
    // same kind as a scan's, outside one.
    void RunOnWorkers(std::size_t nTasks, const std::function<void(std::size_t)>& task);

    // Counts of the scan under way or last run, and its stop request.
    CScanProgress& GetProgress() { return m_progress; }
    int GetThreadCount() const { return m_pool.GetThreadCount(); }

    // Threads wait on the disk with a cold cache, so more of them than cores pay off; under
    // a limit on the address space, as many as it affords (see CAddressSpace).
    static int DefaultThreadCount();

private:
    // A sub-folder found in a listing, to be entered.
    struct CSubFolder {
        CScanFolder* m_pParent;  // holds a reference and a use of it for this sub-folder
        CFolderPlace m_place;    // by its name; its node is added when it is spawned
        CScanTally* m_pTally;
    };
    using CSubFolders = std::vector<CSubFolder>;

    void Begin();
    void EnterFolder(CSubFolder subFolder);
    void ReadOpenedFolder(CScanFolder* pFolder, std::optional<CSubFolder>& next);
    bool ChecksCacheTag(const CScanFolder* pFolder) const;
    void LeaveOutCache(CScanFolder* pFolder);
    void ReadFolder(CScanFolder* pFolder, std::optional<CSubFolder>& next);
    void ReadListedFolder(CScanFolder* pFolder, CFolderReader::CWholeListing& listed,
                          std::optional<CSubFolder>& next);
    void HandOffBatch(CScanFolder* pFolder, std::shared_ptr<std::vector<char>> pBatch,
                      std::uint32_t nSequence);
    void EndReading(CScanFolder* pFolder, long nEnd);
    std::optional<CFolderRules> RulesAt(const CScanFolder* pFolder, int nHandle) const;
    std::string FolderPath(const CScanFolder* pFolder) const;
    void SumBatch(CScanFolder* pFolder, int nHandle, const char* pBuffer, long nSize,
                  std::uint32_t nSequence, std::optional<CSubFolder>* pNext);
    void SpawnFolders(CScanFolder* pParent, CSubFolders& folders, std::optional<CSubFolder>* pNext);
    void AddOwnSums(CScanFolder* pFolder, const CListingSums& sums);
    void ReadRoot(CScanFolder* pRoot);
    // A child of the scanned folder: its row, its place in the listing, and how its stat went
    // (written by the worker that takes it; a file not taken yet has no figures).
    struct CRootChild {
        CUsageEntry* m_pEntry = nullptr;
        std::size_t m_nChild = 0;
        CListedEntry* m_pRecord = nullptr;  // only while the scanned folder is kept
    };
    using CRootChildren = std::vector<CRootChild>;
    CRootChild AddRootChild(CScanFolder* pRoot, const CListedEntry& listed);
    void StatRootFiles(CScanFolder* pRoot, int nHandle, const CRootChildren& files);
    void TakeRootChild(CScanFolder* pRoot, int nHandle, const CRootChild& child,
                       CListedEntry& listed, CSubFolders& folders, CListingSums& sums);
    void AddRootFolder(CScanFolder* pRoot, const CRootChild& child, const char* pszName,
                       CSubFolders& folders);
    void DropRootFile(const CRootChild& file);
    void KeepRootEntries();
    void MarkCacheChildren();
    void DropGoneChildren();
    static void CountBelow(CScanTally& tally, const CListingSums& sums, std::size_t nFolders);
    void AddSubFolder(CScanFolder* pParent, const char* pszName, CScanTally* pTally,
                      CSubFolders& folders);
    void MissBatch(CScanFolder* pFolder, int nError);
    void MarkIncomplete(CScanFolder* pFolder);
    void Watch(CScanFolder* pFolder);
    void WatchLinkedFile(CScanFolder* pFolder, int nHandle, const char* pszName, CEntryStat& stat);
    void CountUnreadable(CScanTally* pTally);
    void Unref(CScanFolder* pFolder);
    void CollectTallies();

    CFolderListing& m_listing;
    CScanProgress m_progress;
    COpenFolders m_open;
    std::unique_ptr<CMountTree> m_pMounts;  // of the scan under way
    // One per folder child of the scanned folder, with the entry it is collected into.
    struct CChildTally {
        CUsageEntry* m_pEntry = nullptr;
        CScanTally m_tally;
    };
    std::deque<CChildTally> m_tallies;
    std::vector<CUsageEntry*> m_rootChildren;  // in listing order
    // One for each of them when the scanned folder is kept (the report, which keeps nothing,
    // lists a folder of 100,000 files without them); stable for the workers.
    // Their pointers to names are not kept: the listing's buffer they point into is reused.
    std::deque<CListedEntry> m_rootRecords;
    // Files among them gone between their listing and their stat, or become folders: no rows.
    std::vector<std::size_t> m_goneRootChildren;  // guarded by m_goneMutex
    // Folders among them left out as caches once they were opened.
    std::vector<std::size_t> m_cacheRootChildren;  // guarded by m_goneMutex
    std::mutex m_goneMutex;
    CUsageEntryList* m_pEntries = nullptr;  // where their entries are
    CKeptFolder* m_pRootKept = nullptr;     // the scanned folder's node, when it is kept
    CScanTally m_walkTally;                 // where a walk into a kept node adds
    CSeveralNames m_severalNames;
    int m_nRootError = 0;
    std::atomic<bool> m_bRootIncomplete{false};
    bool m_bCollected = true;
    bool m_bDiskUsage = true;
    CKeptTree* m_pKeptTree = nullptr;
    std::vector<CKeptFolder*> m_walkedKept;  // the kept nodes the walk under way fills
    CFolderWatchSink* m_pWatchSink = nullptr;
    const CScanRules* m_pRules = nullptr;
    std::string m_strWorkingFolder;  // of the thread that began the scan, for relative paths
    std::atomic<std::uint64_t> m_nExcluded{0};
    CTaskPool m_pool;  // last: its workers stop before the members they use are gone
};

// SPDX-License-Identifier: MIT
#include "scan/folderscanner.h"

#include <dirent.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>
#include <utility>
#include <vector>

#include "base/addressspace.h"
#include "base/path.h"
#include "base/usablecores.h"
#include "scan/direntbatch.h"
#include "scan/folderreader.h"
#include "scan/listingreader.h"
#include "scan/mountinfo.h"

namespace {

// Large enough that a folder of a hundred thousand files takes a few dozen reads.
constexpr std::size_t kBatchBytes = 64 * 1024;

// Two per thread: the batch being summed and the one read ahead.
struct CBatches {
    char m_batches[2][kBatchBytes];
};

// The key under which each thread keeps its CBatches, freed as the thread ends. Not a
// thread_local with a destructor: registering that destructor takes memory, and glibc ends
// the program when none is left.
pthread_key_t BatchesKey() {
    static const pthread_key_t s_key = [] {
        pthread_key_t key;
        if (const int nError = pthread_key_create(
                &key, [](void* pBatches) { delete static_cast<CBatches*>(pBatches); })) {
            throw std::system_error(nError, std::generic_category(), "pthread_key_create");
        }
        return key;
    }();
    return s_key;
}

char* BatchBuffer(int nIndex) {
    auto* pBatches = static_cast<CBatches*>(pthread_getspecific(BatchesKey()));
    if (pBatches == nullptr) {
        auto pNew = std::make_unique_for_overwrite<CBatches>();
        if (pthread_setspecific(BatchesKey(), pNew.get()) != 0) {
            throw std::bad_alloc();
        }
        pBatches = pNew.release();
    }
    return pBatches->m_batches[nIndex];
}

}  // namespace

int CFolderScanner::DefaultThreadCount() {
    return CAddressSpace::AffordableWorkers(std::clamp(4 * UsableCores(), 4, 32));
}

CFolderScanner::CFolderScanner(CFolderListing& listing, int nThreads,
                               std::function<void()> prepareWorker)
    : m_listing(listing),
      m_open(listing, m_progress),
      // A worker takes its batches before any task, so that one without room for them
      // leaves the pool rather than fail a task halfway.
      m_pool(nThreads > 0 ? nThreads : DefaultThreadCount(),
             [prepareWorker = std::move(prepareWorker)] {
                 BatchBuffer(0);
                 if (prepareWorker) {
                     prepareWorker();
                 }
             }) {}

CFolderScanner::~CFolderScanner() = default;

void CFolderScanner::Begin() {
    m_pool.Wait();  // the scan before may have been given up on after a stop request
    m_progress.Reset();
    m_tallies.clear();
    m_rootChildren.clear();
    m_rootRecords.clear();
    m_goneRootChildren.clear();
    m_pRootKept = nullptr;
    m_severalNames.Clear();  // left by a job given up on
    m_nRootError = 0;
    m_bRootIncomplete = false;
    m_nExcluded = 0;
    m_cacheRootChildren.clear();
    if (m_pRules != nullptr && m_pRules->NeedsPaths()) {
        // Taken here: a worker's own working folder is wherever it last watched.
        std::error_code error;
        m_strWorkingFolder = std::filesystem::current_path(error).string();
    }
}

bool CFolderScanner::ScanChildren(const std::string& strFolder, CUsageEntryList& entries) {
    if (!BeginScanChildren(strFolder, entries)) {
        return false;
    }
    while (!WaitFor(std::chrono::hours(1))) {
    }
    return true;
}

bool CFolderScanner::BeginScanChildren(const std::string& strFolder, CUsageEntryList& entries) {
    Begin();
    m_pMounts = CMountTree::Read(m_listing, strFolder);
    CKeptFolder* pKept = m_pKeptTree != nullptr ? m_pKeptTree->Reset(strFolder) : nullptr;
    m_walkedKept.assign(1, pKept);
    auto* pRoot = new CScanFolder(
        nullptr, {pKept, strFolder, m_pMounts->Root(), m_pMounts->IsRootUnwatched()}, nullptr);
    const int nResult = m_open.Open(pRoot);
    if (nResult < 0) {
        m_nRootError = -nResult;
        delete pRoot;
        // Kept as a folder to walk: one made again at the path is read by the next update,
        // and meanwhile its rows say why there are none.
        if (pKept != nullptr) {
            pKept->m_nOpenError = static_cast<std::uint8_t>(m_nRootError);
            pKept->MarkStale();
        }
        return false;
    }
    Watch(pRoot);
    m_pRootKept = pKept;
    CEntryStat stat;
    if (pKept != nullptr && m_listing.StatOpenFolder(pRoot->m_nHandle, stat)) {
        pKept->m_identity = stat.m_identity;
        pKept->m_nOwnDiskBytes += stat.m_nAllocated;
    }
    m_pEntries = &entries;
    m_bCollected = false;
    m_pool.Submit([this, pRoot] { ReadRoot(pRoot); });
    return true;
}

void CFolderScanner::RunOnWorkers(std::size_t nTasks,
                                  const std::function<void(std::size_t)>& task) {
    m_pool.Wait();  // a scan given up on after a stop request
    try {
        for (std::size_t i = 0; i < nTasks; ++i) {
            m_pool.Submit([&task, i] { task(i); });
        }
    } catch (...) {
        m_pool.Wait();  // the tasks queued use task
        throw;
    }
    m_pool.Wait();
}

bool CFolderScanner::WaitFor(std::chrono::milliseconds timeout) {
    if (!m_pool.WaitFor(timeout)) {
        return false;
    }
    for (CKeptFolder* pWalked : std::exchange(m_walkedKept, {})) {
        CKeptTree::ComputeTotals(pWalked);
    }
    CollectTallies();
    return true;
}

void CFolderScanner::CollectTallies() {
    if (m_bCollected) {
        return;
    }
    for (const CChildTally& child : m_tallies) {
        child.m_pEntry->m_nBytes = child.m_tally.m_bytes.Get();
        child.m_pEntry->m_nDiskBytes = child.m_tally.m_allocated.Get();
        child.m_pEntry->m_nUnreadable = child.m_tally.m_nUnreadable.load();
    }
    m_severalNames.TakeAll([this](std::size_t nChild, std::uint64_t nAllocated) {
        m_rootChildren[nChild]->m_nDiskBytes += nAllocated;
    });
    KeepRootEntries();
    MarkCacheChildren();
    DropGoneChildren();
    m_bCollected = true;
}

void CFolderScanner::MarkCacheChildren() {
    for (const std::size_t nChild : m_cacheRootChildren) {
        m_rootChildren[nChild]->m_bExcluded = true;
    }
    m_cacheRootChildren.clear();
}

// A file of the scanned folder that vanished between its listing and its stat (or became a
// folder) is no row.
void CFolderScanner::DropGoneChildren() {
    if (m_goneRootChildren.empty()) {
        return;
    }
    std::sort(m_goneRootChildren.begin(), m_goneRootChildren.end());
    CUsageEntryList kept;
    auto itGone = m_goneRootChildren.begin();
    for (std::size_t nChild = 0; nChild < m_rootChildren.size(); ++nChild) {
        if (itGone != m_goneRootChildren.end() && *itGone == nChild) {
            ++itGone;
        } else {
            kept.AddTail(std::move(*m_rootChildren[nChild]));
        }
    }
    m_pEntries->ReplaceWith(std::move(kept));
    m_rootChildren.clear();
    m_rootRecords.clear();
    m_goneRootChildren.clear();
}

CFolderContents CFolderScanner::ContentsBelow(const std::string& strFolder, int nAt) {
    Begin();
    m_pMounts = CMountTree::Read(m_listing, strFolder);
    CScanTally tally;
    auto* pRoot = new CScanFolder(nullptr, {nullptr, strFolder, m_pMounts->Root()}, &tally);
    if (m_open.Open(pRoot, nAt) < 0) {
        delete pRoot;
        return {.m_nUnreadable = 1};
    }
    m_pool.Submit([this, pRoot] {
        std::optional<CSubFolder> next;
        ReadOpenedFolder(pRoot, next);
        if (next) {
            EnterFolder(std::move(*next));
        }
    });
    m_pool.Wait();
    CFolderContents contents{.m_nBytes = tally.m_bytes.Get(),
                             .m_nDiskBytes = tally.m_allocated.Get(),
                             .m_nFiles = tally.m_nFiles.load(),
                             .m_nFolders = tally.m_nFolders.load(),
                             .m_nUnreadable = tally.m_nUnreadable.load(),
                             .m_nLinkedFiles = tally.m_nLinkedFiles.load()};
    m_severalNames.TakeAll([&contents](std::size_t, std::uint64_t nAllocated) {
        contents.m_nDiskBytes += nAllocated;
    });
    return contents;
}

void CFolderScanner::BeginWalksInto(const std::vector<CFolderPlace>& roots) {
    Begin();  // the roots bring their mount points
    m_walkTally.m_bytes.Reset();
    m_walkTally.m_allocated.Reset();
    m_walkTally.m_nUnreadable = 0;
    for (const CFolderPlace& root : roots) {
        m_walkedKept.push_back(root.m_pKept);
        m_pool.Submit([this, root] { EnterFolder({nullptr, root, &m_walkTally}); });
    }
}

// The scanned folder itself is read by one task, so that its entries keep the listing's
// order; the work on each batch of them is handed on like any other.
void CFolderScanner::ReadRoot(CScanFolder* pRoot) {
    char* pBuffer = BatchBuffer(0);
    const int nHandle = pRoot->m_nHandle;  // pinned for this reader
    const std::optional<CFolderRules> rules = RulesAt(pRoot, nHandle);
    const CFolderRules* pRules = rules ? &*rules : nullptr;
    CRootChildren files;
    CSubFolders folders;
    long nSize = 0;
    while (!m_progress.IsAbortRequested() &&
           (nSize = m_listing.ReadEntries(nHandle, pBuffer, kBatchBytes)) > 0) {
        files.clear();
        folders.clear();
        CListingSums sums;
        ForEachDirEntry(
            pBuffer, nSize, [&](const char* pszName, unsigned char nType, std::uint64_t nInode) {
                // A file is stat'ed with its batch, maybe by another worker; an entry of unknown
                // type needs its stat to be placed.
                CListedEntry listed;
                listed.m_pszName = pszName;
                listed.m_nInode = nInode;
                const bool bStatNow = nType == DT_DIR || nType == DT_UNKNOWN;
                if (bStatNow) {
                    listed =
                        CFolderReader::Take(m_listing, nHandle, pszName, nType, nInode, pRules);
                    if (listed.m_eOutcome == CListedEntry::EOutcome::kGone) {
                        return;
                    }
                } else if (pRules != nullptr) {
                    CFolderReader::IsLeftOutByListing(*pRules, pszName, nType, listed);
                }
                const CRootChild child = AddRootChild(pRoot, listed);
                if (bStatNow || listed.m_eOutcome == CListedEntry::EOutcome::kExcluded) {
                    TakeRootChild(pRoot, nHandle, child, listed, folders, sums);
                } else {
                    files.push_back(child);
                }
            });
        SpawnFolders(pRoot, folders, nullptr);
        AddOwnSums(pRoot, sums);
        if (files.empty()) {
            continue;
        }
        if (m_pool.IsHungry()) {
            pRoot->m_nRefs.fetch_add(1, std::memory_order_relaxed);
            m_open.AddUsers(pRoot, 1);
            m_pool.Submit([this, pRoot, batch = std::move(files)] {
                if (const int nHandle = m_open.Pin(pRoot); nHandle >= 0) {
                    StatRootFiles(pRoot, nHandle, batch);
                    m_open.Unpin(pRoot);
                } else {
                    MissBatch(pRoot, -nHandle);
                }
                m_open.Release(pRoot, false);
                Unref(pRoot);
            });
            files = {};
        } else {
            StatRootFiles(pRoot, nHandle, files);
        }
    }
    if (nSize < 0) {
        MarkIncomplete(pRoot);
    }
    if (m_progress.IsAbortRequested() && pRoot->m_place.m_pKept != nullptr) {
        pRoot->m_place.m_pKept->m_bDirty = true;
    }
    m_open.Release(pRoot, true);
    Unref(pRoot);
}

// Named, of its kind, without figures yet. A record not taken stays unstatable (its batch
// could not be read).
CFolderScanner::CRootChild CFolderScanner::AddRootChild(CScanFolder* pRoot,
                                                        const CListedEntry& listed) {
    using EOutcome = CListedEntry::EOutcome;
    const bool bExcluded = listed.m_eOutcome == EOutcome::kExcluded;
    const bool bFolder =
        listed.m_eOutcome == EOutcome::kFolder || (bExcluded && listed.m_stat.IsFolder());
    CUsageEntry& entry = m_pEntries->GetAt(m_pEntries->AddTail(CUsageEntry{
        .m_strName = listed.m_pszName, .m_bFolder = bFolder ? 1 : 0, .m_bExcluded = bExcluded}));
    m_rootChildren.push_back(&entry);
    CListedEntry* pRecord = nullptr;
    if (pRoot->m_place.m_pKept != nullptr) {
        pRecord = &m_rootRecords.emplace_back();
        pRecord->m_eOutcome = EOutcome::kUnstatable;
    }
    return {&entry, m_rootChildren.size() - 1, pRecord};
}

void CFolderScanner::StatRootFiles(CScanFolder* pRoot, int nHandle, const CRootChildren& files) {
    CListingSums sums;
    CSubFolders noFolders;  // what became one since the listing is dropped, never entered
    for (const CRootChild& file : files) {
        CListedEntry listed =
            CFolderReader::Take(m_listing, nHandle, file.m_pEntry->m_strName.c_str(), DT_REG, 0);
        if (listed.m_eOutcome == CListedEntry::EOutcome::kStated ||
            listed.m_eOutcome == CListedEntry::EOutcome::kUnstatable) {
            TakeRootChild(pRoot, nHandle, file, listed, noFolders, sums);
        } else {
            DropRootFile(file);
        }
    }
    AddOwnSums(pRoot, sums);
}

// The root's part of the one rule: each child is a row with figures of its own, and a
// sub-folder is summed into its row's tally.
void CFolderScanner::TakeRootChild(CScanFolder* pRoot, int nHandle, const CRootChild& child,
                                   CListedEntry& listed, CSubFolders& folders, CListingSums& sums) {
    struct CReader {
        CFolderScanner& m_scanner;
        CScanFolder* m_pRoot;
        int m_nHandle;
        const CRootChild& m_child;
        CSubFolders& m_folders;
        void Folder(const CListedEntry& entry) {
            m_scanner.AddRootFolder(m_pRoot, m_child, entry.m_pszName, m_folders);
        }
        void LinkedFile(CListedEntry& entry) {
            m_scanner.WatchLinkedFile(m_pRoot, m_nHandle, entry.m_pszName, entry.m_stat);
            if (m_scanner.m_bDiskUsage) {
                m_scanner.m_severalNames.Add(entry.m_stat.m_identity, entry.m_stat.m_nAllocated,
                                             m_child.m_nChild);
            }
        }
    } reader{*this, pRoot, nHandle, child, folders};
    CListingSums own;
    CListingReader::Take(listed, own, nullptr, reader);
    child.m_pEntry->m_nBytes = own.m_nBytes;
    child.m_pEntry->m_nDiskBytes = own.m_nDiskBytes;
    if (child.m_pRecord != nullptr) {
        *child.m_pRecord = listed;
        child.m_pRecord->m_pszName = nullptr;
    }
    sums += own;
}

void CFolderScanner::AddRootFolder(CScanFolder* pRoot, const CRootChild& child, const char* pszName,
                                   CSubFolders& folders) {
    CChildTally& tally = m_tallies.emplace_back();
    tally.m_pEntry = child.m_pEntry;
    tally.m_tally.m_nChild = child.m_nChild;
    AddSubFolder(pRoot, pszName, &tally.m_tally, folders);
}

// A file of the scanned folder gone since the listing, or become a folder: no row.
void CFolderScanner::DropRootFile(const CRootChild& file) {
    if (file.m_pRecord != nullptr) {
        file.m_pRecord->m_eOutcome = CListedEntry::EOutcome::kGone;
    }
    std::lock_guard lock(m_goneMutex);
    m_goneRootChildren.push_back(file.m_nChild);
}

// Once the scanned folder's children are all taken, their records, when it is kept.
void CFolderScanner::KeepRootEntries() {
    if (m_pRootKept == nullptr) {
        return;
    }
    CEntryRecords records;
    for (std::size_t nChild = 0; nChild < m_rootChildren.size(); ++nChild) {
        CListedEntry listed = m_rootRecords[nChild];
        listed.m_pszName = m_rootChildren[nChild]->m_strName.c_str();
        CListingReader::Record(listed, records);
    }
    m_pKeptTree->AddEntries(m_pRootKept, 0, records);
}

// Each sub-folder holds a reference and a use of its parent until it is opened. With pNext,
// the caller takes one of them to enter itself next (if it has none yet): a chain of single
// sub-folders then never passes through the pool.
void CFolderScanner::SpawnFolders(CScanFolder* pParent, CSubFolders& folders,
                                  std::optional<CSubFolder>* pNext) {
    if (folders.empty()) {
        return;
    }
    const int nCount = static_cast<int>(folders.size());
    pParent->m_nRefs.fetch_add(nCount, std::memory_order_relaxed);
    m_open.AddUsers(pParent, nCount);
    for (CSubFolder& subFolder : folders) {
        if (pParent->m_place.m_pKept != nullptr) {
            subFolder.m_place.m_pKept =
                m_pKeptTree->AddChild(pParent->m_place.m_pKept, subFolder.m_place.m_strPath);
        }
    }
    if (pNext != nullptr && !*pNext) {
        *pNext = std::move(folders.back());
        folders.pop_back();
    }
    for (CSubFolder& subFolder : folders) {
        m_pool.Submit([this, subFolder = std::move(subFolder)] { EnterFolder(subFolder); });
    }
    folders.clear();
}

void CFolderScanner::EnterFolder(CSubFolder subFolder) {
    std::optional<CSubFolder> next = std::move(subFolder);
    while (next) {
        CSubFolder current = std::move(*next);
        next.reset();
        CScanFolder* pParent = current.m_pParent;
        auto* pFolder = new CScanFolder(pParent, std::move(current.m_place), current.m_pTally);
        CKeptFolder* const pKept = pFolder->m_place.m_pKept;
        int nResult = -ECANCELED;
        if (!m_progress.IsAbortRequested()) {
            nResult = m_open.Open(pFolder);
        } else if (pParent != nullptr) {
            m_open.Release(pParent, false);  // as Open would have done
        }
        if (pKept != nullptr) {
            pKept->m_nOpenError = nResult < 0 ? -nResult : 0;
        }
        if (nResult < 0) {
            if (!CFolderReader::IsGone(-nResult)) {
                CountUnreadable(pFolder->m_pTally);
                if (pKept != nullptr) {
                    pKept->m_bIncomplete = true;
                }
            }
            Unref(pFolder);
            continue;
        }
        ReadOpenedFolder(pFolder, next);
    }
}

// next may take a sub-folder to enter on this thread.
void CFolderScanner::ReadOpenedFolder(CScanFolder* pFolder, std::optional<CSubFolder>& next) {
    Watch(pFolder);
    // A cache is known by its tag, which may come anywhere in its listing: that is read
    // whole before anything of it counts, its own blocks included.
    std::optional<CFolderReader::CWholeListing> listed;
    if (ChecksCacheTag(pFolder)) {
        listed = CFolderReader::ReadWhole(m_listing, pFolder->m_nHandle, BatchBuffer(0));
        if (CFolderReader::HoldsCacheTag(m_listing, pFolder->m_nHandle, *listed)) {
            LeaveOutCache(pFolder);
            return;
        }
    }
    CEntryStat stat;  // a folder takes its own blocks on disk
    if ((m_bDiskUsage || pFolder->m_place.m_pKept != nullptr) &&
        m_listing.StatOpenFolder(pFolder->m_nHandle, stat)) {
        pFolder->m_pTally->m_allocated.Add(stat.m_nAllocated);
        if (pFolder->m_place.m_pKept != nullptr) {
            pFolder->m_place.m_pKept->m_identity = stat.m_identity;
            pFolder->m_place.m_pKept->m_nOwnDiskBytes += stat.m_nAllocated;
        }
    }
    if (listed) {
        ReadListedFolder(pFolder, *listed, next);
    } else {
        ReadFolder(pFolder, next);
    }
}

// The folder scanned, or a walk's root that has no parent in the kept tree, is read whatever
// it holds: it was asked for.
bool CFolderScanner::ChecksCacheTag(const CScanFolder* pFolder) const {
    return m_pRules != nullptr && m_pRules->ExcludesCaches() &&
           (pFolder->m_pParent != nullptr || (pFolder->m_place.m_pKept != nullptr &&
                                              pFolder->m_place.m_pKept->m_pParent != nullptr));
}

// Its kept node keeps its identity and its watch, but nothing of what it holds, so that a move
// of it is recognised and the tag's removal is heard.
void CFolderScanner::LeaveOutCache(CScanFolder* pFolder) {
    m_nExcluded.fetch_add(1, std::memory_order_relaxed);
    if (CKeptFolder* pKept = pFolder->m_place.m_pKept) {
        pKept->m_bCache = true;
        CEntryStat stat;
        if (m_listing.StatOpenFolder(pFolder->m_nHandle, stat)) {
            pKept->m_identity = stat.m_identity;
        }
    }
    if (pFolder->m_pParent != nullptr && pFolder->m_pParent->m_pTally == nullptr) {
        std::lock_guard lock(m_goneMutex);  // a child of the folder scanned: its row says so
        m_cacheRootChildren.push_back(pFolder->m_pTally->m_nChild);
    }
    m_open.Release(pFolder, true);
    Unref(pFolder);
}

void CFolderScanner::ReadFolder(CScanFolder* pFolder, std::optional<CSubFolder>& next) {
    char* pBatch = BatchBuffer(0);
    char* pNextBatch = BatchBuffer(1);
    const int nHandle = pFolder->m_nHandle;  // pinned for this reader
    long nSize = m_listing.ReadEntries(nHandle, pBatch, kBatchBytes);
    for (std::uint32_t nSequence = 0; nSize > 0 && !m_progress.IsAbortRequested(); ++nSequence) {
        // Reading one batch ahead tells whether this one is the last.
        const long nNextSize = m_listing.ReadEntries(nHandle, pNextBatch, kBatchBytes);
        if (nNextSize > 0 && m_pool.IsHungry()) {
            // A large folder: let an idle worker take this batch while this task reads on.
            HandOffBatch(pFolder, std::make_shared<std::vector<char>>(pBatch, pBatch + nSize),
                         nSequence);
        } else {
            SumBatch(pFolder, nHandle, pBatch, nSize, nSequence, &next);
        }
        std::swap(pBatch, pNextBatch);
        nSize = nNextSize;
    }
    EndReading(pFolder, nSize);
}

// The same for a listing read whole beforehand.
void CFolderScanner::ReadListedFolder(CScanFolder* pFolder, CFolderReader::CWholeListing& listed,
                                      std::optional<CSubFolder>& next) {
    std::vector<std::vector<char>>& batches = listed.m_batches;
    for (std::uint32_t nSequence = 0; nSequence < batches.size() && !m_progress.IsAbortRequested();
         ++nSequence) {
        std::vector<char>& batch = batches[nSequence];
        if (nSequence + 1 < batches.size() && m_pool.IsHungry()) {
            HandOffBatch(pFolder, std::make_shared<std::vector<char>>(std::move(batch)), nSequence);
        } else {
            SumBatch(pFolder, pFolder->m_nHandle, batch.data(), static_cast<long>(batch.size()),
                     nSequence, &next);
        }
    }
    EndReading(pFolder, listed.m_nEnd);
}

void CFolderScanner::HandOffBatch(CScanFolder* pFolder, std::shared_ptr<std::vector<char>> pBatch,
                                  std::uint32_t nSequence) {
    pFolder->m_nRefs.fetch_add(1, std::memory_order_relaxed);
    m_open.AddUsers(pFolder, 1);
    m_pool.Submit([this, pFolder, pBatch = std::move(pBatch), nSequence] {
        if (const int nBatchHandle = m_open.Pin(pFolder); nBatchHandle >= 0) {
            SumBatch(pFolder, nBatchHandle, pBatch->data(), static_cast<long>(pBatch->size()),
                     nSequence, nullptr);
            m_open.Unpin(pFolder);
        } else {
            MissBatch(pFolder, -nBatchHandle);
        }
        m_open.Release(pFolder, false);
        Unref(pFolder);
    });
}

// nEnd is the last read's result: below 0 the listing broke off.
void CFolderScanner::EndReading(CScanFolder* pFolder, long nEnd) {
    if (nEnd < 0) {
        MarkIncomplete(pFolder);
    }
    if (m_progress.IsAbortRequested() && pFolder->m_place.m_pKept != nullptr) {
        pFolder->m_place.m_pKept->m_bDirty = true;  // read only in part: read again on its next use
    }
    m_open.Release(pFolder, true);
    Unref(pFolder);
}

std::optional<CFolderRules> CFolderScanner::RulesAt(const CScanFolder* pFolder, int nHandle) const {
    return CListingReader::RulesAt(m_listing, nHandle, m_pRules, m_strWorkingFolder,
                                   [&] { return FolderPath(pFolder); });
}

// The absolute path of pFolder, from the names up to the folder that the scan began with.
std::string CFolderScanner::FolderPath(const CScanFolder* pFolder) const {
    std::vector<std::string_view> names;
    for (; pFolder != nullptr; pFolder = pFolder->m_pParent) {
        names.push_back(pFolder->m_place.m_strPath);
    }
    const std::string strRoot = AbsolutePath(names.back(), m_strWorkingFolder);
    names.back() = strRoot;
    return PathFromNames(names);
}

void CFolderScanner::SumBatch(CScanFolder* pFolder, int nHandle, const char* pBuffer, long nSize,
                              std::uint32_t nSequence, std::optional<CSubFolder>* pNext) {
    CSubFolders folders;
    CKeptFolder* pKept = pFolder->m_place.m_pKept;
    CEntryRecords records;  // of the entries, when the folder is kept
    if (pKept != nullptr) {
        records.Reserve(static_cast<std::size_t>(nSize));  // records are smaller than dirents
    }
    const std::optional<CFolderRules> rules = RulesAt(pFolder, nHandle);
    CListingSums sums;
    // The scan's own part: sub-folders are spawned, files of several names count once.
    struct CReader {
        CFolderScanner& m_scanner;
        CScanFolder* m_pFolder;
        int m_nHandle;
        CSubFolders& m_folders;
        void Folder(const CListedEntry& entry) {
            m_scanner.AddSubFolder(m_pFolder, entry.m_pszName, m_pFolder->m_pTally, m_folders);
        }
        void LinkedFile(CListedEntry& entry) {
            m_scanner.WatchLinkedFile(m_pFolder, m_nHandle, entry.m_pszName, entry.m_stat);
            if (m_scanner.m_bDiskUsage) {
                m_scanner.m_severalNames.Add(entry.m_stat.m_identity, entry.m_stat.m_nAllocated,
                                             m_pFolder->m_pTally->m_nChild);
            }
        }
    } reader{*this, pFolder, nHandle, folders};
    CEntryRecords* pRecords = pKept != nullptr ? &records : nullptr;
    CFolderReader::ForEachEntry(m_listing, nHandle, pBuffer, nSize, rules ? &*rules : nullptr,
                                [&](CListedEntry& entry) {
                                    CListingReader::Take(entry, sums, pRecords, reader);
                                    return !m_progress.IsAbortRequested();
                                });
    AddOwnSums(pFolder, sums);
    CountBelow(*pFolder->m_pTally, sums, folders.size());
    SpawnFolders(pFolder, folders, pNext);
    pFolder->m_pTally->m_bytes.Add(sums.m_nBytes);
    pFolder->m_pTally->m_allocated.Add(sums.m_nDiskBytes);
    if (pKept != nullptr) {
        m_pKeptTree->AddEntries(pKept, nSequence, records);
    }
}

// What entries of pFolder's own came to, into its kept node and the progress.
void CFolderScanner::AddOwnSums(CScanFolder* pFolder, const CListingSums& sums) {
    if (sums.m_bIncomplete) {
        MarkIncomplete(pFolder);
    }
    if (CKeptFolder* pKept = pFolder->m_place.m_pKept; pKept != nullptr) {
        pKept->m_ownBytes.Add(sums.m_nBytes);
        pKept->m_nOwnDiskBytes += SaturatedUInt64(sums.m_nDiskBytes);
        pKept->m_nOwnFiles += static_cast<std::uint32_t>(sums.m_nFiles);
        pKept->m_nOwnLinkedFiles += static_cast<std::uint32_t>(sums.m_nLinkedFiles);
    }
    m_progress.Add(sums.m_nFiles, sums.m_nBytes, sums.m_nDiskBytes);
    if (sums.m_nExcluded != 0) {
        m_nExcluded.fetch_add(sums.m_nExcluded, std::memory_order_relaxed);
    }
}

// Only a walk of a folder's contents reads these: they are added once per batch, so that a
// scan hardly pays for them.
void CFolderScanner::CountBelow(CScanTally& tally, const CListingSums& sums, std::size_t nFolders) {
    if (sums.m_nFiles != 0) {
        tally.m_nFiles.fetch_add(sums.m_nFiles, std::memory_order_relaxed);
    }
    if (nFolders != 0) {
        tally.m_nFolders.fetch_add(nFolders, std::memory_order_relaxed);
    }
    if (sums.m_nLinkedFiles != 0) {
        tally.m_nLinkedFiles.fetch_add(sums.m_nLinkedFiles, std::memory_order_relaxed);
    }
}

void CFolderScanner::AddSubFolder(CScanFolder* pParent, const char* pszName, CScanTally* pTally,
                                  CSubFolders& folders) {
    CFolderPlace place = pParent->m_place.NamedChild(pszName);
    if (!place.IsLeftOut()) {
        folders.push_back({pParent, std::move(place), pTally});
    }
}

// Before the folder is read: a change from now on is an event, one before is in the listing.
void CFolderScanner::Watch(CScanFolder* pFolder) {
    if (m_pWatchSink != nullptr && pFolder->m_place.m_pKept != nullptr &&
        !pFolder->m_place.m_bUnwatched) {
        m_pWatchSink->WatchFolder(pFolder->m_nHandle, pFolder->m_place.m_pKept);
    }
}

// A write through another of the file's names tells only that name's folder.
void CFolderScanner::WatchLinkedFile(CScanFolder* pFolder, int nHandle, const char* pszName,
                                     CEntryStat& stat) {
    if (m_pWatchSink != nullptr && pFolder->m_place.m_pKept != nullptr &&
        !pFolder->m_place.m_bUnwatched) {
        m_pWatchSink->WatchLinkedFile(m_listing, nHandle, pszName, pFolder->m_place.m_pKept, stat);
    }
}

// A batch whose folder could not be opened again: the folder is unreadable, unless the scan
// was stopped, which leaves it only partly read.
void CFolderScanner::MissBatch(CScanFolder* pFolder, int nError) {
    if (nError != ECANCELED) {
        MarkIncomplete(pFolder);
    } else if (pFolder->m_place.m_pKept != nullptr) {
        pFolder->m_place.m_pKept->m_bDirty = true;
    }
}

void CFolderScanner::MarkIncomplete(CScanFolder* pFolder) {
    if (pFolder->m_bIncomplete.exchange(true)) {
        return;
    }
    if (pFolder->m_place.m_pKept != nullptr) {
        pFolder->m_place.m_pKept->m_bIncomplete = true;
    }
    if (pFolder->m_pTally != nullptr) {
        CountUnreadable(pFolder->m_pTally);
    } else {
        m_bRootIncomplete = true;
    }
}

void CFolderScanner::CountUnreadable(CScanTally* pTally) {
    pTally->m_nUnreadable.fetch_add(1, std::memory_order_relaxed);
}

// A node goes once its tasks and sub-folders' nodes are gone, and may take its parent
// with it, and so on up: a loop rather than recursion, as trees can be deep.
void CFolderScanner::Unref(CScanFolder* pFolder) {
    while (pFolder != nullptr && pFolder->m_nRefs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        CScanFolder* pParent = pFolder->m_pParent;
        delete pFolder;
        pFolder = pParent;
    }
}

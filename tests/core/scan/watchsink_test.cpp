// SPDX-License-Identifier: MIT
#include "scan/watchsink.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "core/support/fakefolderlisting.h"
#include "model/kepttree.h"
#include "scan/folderscanner.h"

namespace {

// What a re-stat through the sink gives a file with several names: a write through another
// name landed before the watch was in place.
constexpr std::uint64_t kRestatedBytes = 1000;

// Keeps what the scan's workers ask to watch, as paths of the kept tree, and what the
// listing read of a folder not yet watched.
class CRecordingSink : public CFolderWatchSink {
public:
    bool WatchFolder(int /*nHandle*/, CKeptFolder* pFolder) override {
        const std::lock_guard<std::mutex> lock(m_mutex);
        ++m_folders[CKeptTree::PathOf(*pFolder)];
        return true;
    }
    bool WatchLinkedFile(CFolderListing& /*listing*/, int /*nHandle*/, const char* pszName,
                         CKeptFolder* pFolder, CEntryStat& stat) override {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_linkedFiles.insert(CKeptTree::PathOf(*pFolder) + ":" + pszName);
        stat.m_nBytes = kRestatedBytes;
        return true;
    }
    void FolderRead(const std::string& strPath) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_folders.contains(strPath)) {
            m_readUnwatched.insert(strPath);
        }
    }

    std::mutex m_mutex;
    std::map<std::string, int> m_folders;  // and how many times each was watched
    std::set<std::string> m_linkedFiles;
    std::set<std::string> m_readUnwatched;
};

// Two names of one file (one in the scanned folder itself), and a mount whose changes
// inotify may miss.
void AddWatchedTree(CFakeFolderListing& listing) {
    listing.AddFile("/r/a/deep/y", 10);
    listing.AddFile("/r/b/z", 20);
    listing.AddFile("/r/top", 5);
    listing.AddHardLink("/r/a/top-again", "/r/top");
    listing.AddFile("/r/remote/far", 1);
    listing.AddFile("/r/remote/sub/farther", 1);
    listing.SetMountInfo("40 1 0:50 / /r/remote rw - nfs4 host:/export rw\n");
}

std::map<std::string, std::uint64_t> BytesByName(const CUsageEntryList& entries) {
    std::map<std::string, std::uint64_t> bytes;
    for (POSITION pos = entries.GetHeadPosition(); pos != 0;) {
        const CUsageEntry& entry = entries.GetNext(pos);
        bytes[entry.m_strName] = entry.m_nBytes;
    }
    return bytes;
}

TEST(WatchSinkTest, AKeepingScanWatchesEachFolderBeforeReadingItAndTakesTheRestat) {
    const struct {
        int nThreads;
        int nEntriesPerBatch;
    } cases[] = {{1, 1000}, {4, 1}};
    for (const auto& scanCase : cases) {
        SCOPED_TRACE(scanCase.nThreads);
        CFakeFolderListing listing;
        AddWatchedTree(listing);
        listing.SetEntriesPerBatch(scanCase.nEntriesPerBatch);
        CRecordingSink sink;
        listing.SetReadHook([&sink](const std::string& strPath) { sink.FolderRead(strPath); });
        CKeptTree tree;
        CFolderScanner scanner(listing, scanCase.nThreads);
        scanner.SetKeptTree(&tree);
        scanner.SetWatchSink(&sink);
        CUsageEntryList entries;
        ASSERT_TRUE(scanner.ScanChildren("/r", entries));

        const std::map<std::string, int> watchedOnce = {
            {"/r", 1}, {"/r/a", 1}, {"/r/a/deep", 1}, {"/r/b", 1}};
        EXPECT_EQ(sink.m_folders, watchedOnce);
        EXPECT_EQ(sink.m_readUnwatched, (std::set<std::string>{"/r/remote", "/r/remote/sub"}));
        EXPECT_EQ(sink.m_linkedFiles, (std::set<std::string>{"/r:top", "/r/a:top-again"}));
        const std::map<std::string, std::uint64_t> bytes = {
            {"a", 10 + kRestatedBytes}, {"b", 20}, {"top", kRestatedBytes}, {"remote", 2}};
        EXPECT_EQ(BytesByName(entries), bytes);
    }
}

// Watches are for folders a kept tree holds: without one there is nothing to follow.
TEST(WatchSinkTest, AScanThatKeepsNothingWatchesNothing) {
    CFakeFolderListing listing;
    AddWatchedTree(listing);
    CRecordingSink sink;
    CFolderScanner scanner(listing, 4);
    scanner.SetWatchSink(&sink);
    CUsageEntryList entries;
    ASSERT_TRUE(scanner.ScanChildren("/r", entries));
    EXPECT_TRUE(sink.m_folders.empty());
    EXPECT_TRUE(sink.m_linkedFiles.empty());
    EXPECT_EQ(BytesByName(entries).at("top"), 5u);
}

}  // namespace

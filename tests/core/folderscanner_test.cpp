// SPDX-License-Identifier: MIT
#include "folderscanner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <vector>

#include "fakefolderlisting.h"

namespace {

std::vector<CUsageEntry> ScanChildren(CFakeFolderListing& listing, const std::string& strFolder,
                                      int nThreads = 4) {
    CFolderScanner scanner(listing, nThreads);
    CUsageEntryList entries;
    scanner.ScanChildren(strFolder, entries);
    std::vector<CUsageEntry> result;
    for (POSITION pos = entries.GetHeadPosition(); pos != 0;) {
        result.push_back(entries.GetNext(pos));
    }
    return result;
}

// A random tree of about nFiles files whose shape depends only on nSeed.
void AddRandomTree(CFakeFolderListing& listing, const std::string& strRoot, int nFiles,
                   unsigned nSeed) {
    std::mt19937_64 random(nSeed);
    std::vector<std::string> folders = {strRoot};
    listing.AddFolder(strRoot);
    for (int i = 0; i < nFiles; ++i) {
        const std::string& strParent = folders[random() % folders.size()];
        const std::string strPath = strParent + "/n" + std::to_string(i);
        if (random() % 5 == 0) {
            listing.AddFolder(strPath);
            folders.push_back(strPath);
        } else {
            // Sizes near 2^64 make the sums wrap, which must not depend on the order.
            listing.AddFile(strPath,
                            random() % 7 == 0 ? ~0ull - random() % 1000 : random() % 100000);
        }
    }
}

TEST(FolderScannerTest, ListsChildrenInListingOrderWithTheirSums) {
    CFakeFolderListing listing;
    listing.AddFile("/r/zeta", 10);
    listing.AddFile("/r/sub/a", 5);
    listing.AddFile("/r/sub/deep/b", 7);
    listing.AddFolder("/r/empty");
    listing.AddFile("/r/alpha", 0);
    listing.AddFile("/r/.hidden", 3);

    const auto entries = ScanChildren(listing, "/r");

    ASSERT_EQ(entries.size(), 5u);
    const std::vector<std::string> expectedNames = {"/r/zeta", "/r/sub", "/r/empty", "/r/alpha",
                                                    "/r/.hidden"};
    const std::vector<std::uint64_t> expectedBytes = {10, 12, 0, 0, 3};
    const std::vector<int> expectedFolder = {0, 1, 1, 0, 0};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].m_strName, expectedNames[i]);
        EXPECT_EQ(entries[i].m_nBytes, expectedBytes[i]) << expectedNames[i];
        EXPECT_EQ(entries[i].m_bFolder, expectedFolder[i]) << expectedNames[i];
    }
    EXPECT_EQ(listing.GetOpenCount(), 0);
}

TEST(FolderScannerTest, RootChildrenGetOneSlash) {
    CFakeFolderListing listing;
    listing.AddFile("/a", 1);
    listing.AddFile("/d/b", 2);
    const auto entries = ScanChildren(listing, "/");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].m_strName, "/a");
    EXPECT_EQ(entries[1].m_strName, "/d");
    EXPECT_EQ(entries[1].m_nBytes, 2u);
}

TEST(FolderScannerTest, SymbolicLinksCountTheirOwnSizeAndAreNotEntered) {
    CFakeFolderListing listing;
    listing.AddFile("/r/link-to-folder", 9, DT_LNK);
    listing.AddFile("/r/sub/link-to-file", 4, DT_LNK);
    listing.AddFile("/r/sub/real", 100);
    const auto entries = ScanChildren(listing, "/r");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].m_bFolder, 0);
    EXPECT_EQ(entries[0].m_nBytes, 9u);
    EXPECT_EQ(entries[1].m_nBytes, 104u);
}

TEST(FolderScannerTest, UnreadableFoldersCountWhatCouldBeRead) {
    CFakeFolderListing listing;
    listing.AddFile("/r/closed/secret", 50);
    listing.AddFile("/r/open/visible", 5);
    listing.AddFile("/r/open/closed/secret", 70);
    listing.SetUnreadable("/r/closed");
    listing.SetUnreadable("/r/open/closed");

    const auto entries = ScanChildren(listing, "/r");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].m_bFolder, 1);
    EXPECT_EQ(entries[0].m_nBytes, 0u);
    EXPECT_EQ(entries[1].m_nBytes, 5u);

    listing.SetUnreadable("/r");
    CFolderScanner scanner(listing, 2);
    CUsageEntryList none;
    EXPECT_FALSE(scanner.ScanChildren("/r", none));
    EXPECT_EQ(none.GetCount(), 0);
    EXPECT_EQ(scanner.FolderBytes("/r"), 0u);
}

// Figures must not depend on the number of threads, on how folders are split into batches
// or on whether the listing knows the entry types.
TEST(FolderScannerTest, FiguresMatchAPlainWalkWhateverTheThreadsAndBatches) {
    struct {
        int nThreads;
        int nEntriesPerBatch;
        bool bTypesUnknown;
    } const cases[] = {
        {1, 1000, false}, {2, 7, false}, {8, 1, false}, {3, 50, true}, {16, 3, true}};
    for (const auto& c : cases) {
        CFakeFolderListing listing;
        AddRandomTree(listing, "/t", 3000, 42);
        listing.SetEntriesPerBatch(c.nEntriesPerBatch);
        listing.SetTypesUnknown(c.bTypesUnknown);

        const auto entries = ScanChildren(listing, "/t", c.nThreads);
        for (const CUsageEntry& entry : entries) {
            EXPECT_EQ(entry.m_nBytes, listing.ExpectedBytes(entry.m_strName))
                << entry.m_strName << " threads " << c.nThreads << " batch " << c.nEntriesPerBatch;
        }
        CFolderScanner scanner(listing, c.nThreads);
        EXPECT_EQ(scanner.FolderBytes("/t"), listing.ExpectedBytes("/t"));
        EXPECT_EQ(listing.GetOpenCount(), 0);
    }
}

TEST(FolderScannerTest, ProgressCountsEveryFileAndItsBytes) {
    CFakeFolderListing listing;
    listing.AddFile("/r/a", 1);
    listing.AddFile("/r/s/b", 2);
    listing.AddFile("/r/s/t/c", 4);
    listing.AddFolder("/r/s/empty");
    CFolderScanner scanner(listing, 3);
    CUsageEntryList entries;
    scanner.ScanChildren("/r", entries);
    EXPECT_EQ(scanner.GetProgress().GetFiles(), 3u);
    EXPECT_EQ(scanner.GetProgress().GetBytes(), 7u);
}

TEST(FolderScannerTest, AbortStopsTheWalkAndKeepsWhatWasCounted) {
    CFakeFolderListing listing;
    AddRandomTree(listing, "/t", 5000, 7);
    listing.SetEntriesPerBatch(10);
    CFolderScanner scanner(listing, 4);
    std::atomic<int> nReads{0};
    listing.SetReadHook([&](const std::string&) {
        if (++nReads == 20) {
            scanner.GetProgress().RequestAbort();
        }
    });
    CUsageEntryList entries;
    scanner.ScanChildren("/t", entries);

    EXPECT_TRUE(scanner.GetProgress().IsAbortRequested());
    EXPECT_LT(nReads, 200);
    EXPECT_LT(scanner.GetProgress().GetFiles(), 4000u);
    EXPECT_EQ(listing.GetOpenCount(), 0);

    // The next scan starts afresh and is complete.
    listing.SetReadHook(nullptr);
    EXPECT_EQ(scanner.FolderBytes("/t"), listing.ExpectedBytes("/t"));
}

TEST(FolderScannerTest, PseudoFileSystemsAndBindMountLoopsCountZero) {
    CFakeFolderListing listing;
    listing.AddFile("/r/proc/kcore", 1ull << 47);
    listing.AddFile("/r/data/file", 10);
    listing.AddFile("/r/data/again/file", 10);  // the bind mount of /r/data onto itself
    listing.AddFile("/r/disk/file", 20);        // an ordinary mount is counted
    listing.SetMountInfo(
        "30 1 0:5 / /r/proc rw - proc proc rw\n"
        "31 1 8:1 / /r/disk rw - ext4 /dev/sda1 rw\n"
        "32 1 8:1 /data /r/data/again rw - ext4 /dev/sda1 rw\n");
    listing.SetIdentity("/r/data", {8, 100});
    listing.SetIdentity("/r/data/again", {8, 100});

    const auto entries = ScanChildren(listing, "/r");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].m_strName, "/r/proc");
    EXPECT_EQ(entries[0].m_bFolder, 1);
    EXPECT_EQ(entries[0].m_nBytes, 0u);
    EXPECT_EQ(entries[1].m_nBytes, 10u);
    EXPECT_EQ(entries[2].m_nBytes, 20u);
}

TEST(FolderScannerTest, AChainOfFoldersKeepsFewOpen) {
    CFakeFolderListing listing;
    std::string strPath = "/c";
    for (int i = 0; i < 2000; ++i) {
        strPath += "/level" + std::to_string(i);
    }
    listing.AddFile(strPath + "/leaf", 3);
    CFolderScanner scanner(listing, 4);
    EXPECT_EQ(scanner.FolderBytes("/c"), 3u);
    EXPECT_LT(listing.GetMaxOpenCount(), 10);
}

}  // namespace

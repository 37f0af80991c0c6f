// SPDX-License-Identifier: MIT
#include "engine/folderusage.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <future>

#include "core/support/fakefolderlisting.h"

namespace {

// The figures of a walk of strFolder, once it has ended.
CFolderContents WalkedContents(const CFolderUsage& usage, const std::string& strFolder) {
    std::promise<CFolderContents> promise;
    std::future<CFolderContents> future = promise.get_future();
    // The callback writes to promise by reference, so the handle is declared after it and
    // destroyed first. It has to be held until the wait ends, because letting a walk go gives it
    // up and the figures would never arrive.
    const auto pWalk = usage.ContentsBelow(
        strFolder, -1, true, [&](const CFolderContents& contents) { promise.set_value(contents); });
    // The limit turns a walk that never ends into a failed test instead of a hung one. The empty
    // figures returned then only let the caller run on.
    if (future.wait_for(std::chrono::minutes(1)) != std::future_status::ready) {
        ADD_FAILURE() << strFolder << " is still being walked";
        return {};
    }
    return future.get();
}

std::vector<CUsageEntry> Entries(const CScanResult& result) {
    std::vector<CUsageEntry> entries;
    // GetNext hands back the entry at pos and moves pos on, to 0 after the last one. The copies
    // keep the list's order, so a test can use an index.
    for (POSITION pos = result.m_entries.GetHeadPosition(); pos != 0;) {
        entries.push_back(result.m_entries.GetNext(pos));
    }
    return entries;
}

TEST(FolderUsageTest, AResultStartsEmpty) {
    const CScanResult result;
    EXPECT_TRUE(result.m_entries.IsEmpty());
    EXPECT_EQ(result.m_strFolder, "");
    EXPECT_EQ(result.m_nTotalBytes, 0u);
    EXPECT_EQ(result.m_nEntryCount, 0);
    EXPECT_EQ(result.m_dMaxPermille, 0.0);
}

TEST(FolderUsageTest, SharesTotalAndTitle) {
    // One row is one folder: sizes[i] becomes the file "f" plus i, and shares[i] is its expected
    // part of the total in thousandths. For {1, 3} the total is 4, so the shares are 250 and 750
    // and dMax is 750. For {~0ull, 2} the total is 2^64 + 1, where a 64-bit sum would wrap to 1.
    const struct {
        std::vector<std::uint64_t> sizes;
        std::vector<double> shares;
        double dMax;
        const char* pszTitle;
    } cases[] = {
        {{}, {}, 0.0, "/data - 0 Bytes"},
        {{10}, {1000.0}, 1000.0, "/data - 10 Bytes"},
        {{1, 3}, {250.0, 750.0}, 750.0, "/data - 4 Bytes"},
        {{0, 0}, {0.0, 0.0}, 0.0, "/data - 0 Bytes"},  // no 0/0
        {{1234567, 0}, {1000.0, 0.0}, 1000.0, "/data - 1,234,567 Bytes"},
        // The total passes 2^64 without wrapping, and no share passes 1000.
        {{~0ull, 2},
         {1000.0, 2.0 / 0x1p64 * 1000.0},
         1000.0,
         "/data - 18,446,744,073,709,551,617 Bytes"},
        {{1ull << 63, 1ull << 63, 1ull << 63, 1ull << 63},
         {250.0, 250.0, 250.0, 250.0},
         250.0,
         "/data - 36,893,488,147,419,103,232 Bytes"},
    };
    for (const auto& c : cases) {
        CFakeFolderListing listing;
        // The row without sizes adds no file, so the folder has to be added by itself.
        listing.AddFolder("/data");
        for (std::size_t i = 0; i < c.sizes.size(); ++i) {
            listing.AddFile("/data/f" + std::to_string(i), c.sizes[i]);
        }
        CScanResult result;
        result.m_strFolder = "/data";
        CFolderUsage(listing).Scan(result);

        const auto entries = Entries(result);
        // Stops here on a wrong count, since the loop below indexes shares by the entry's place.
        ASSERT_EQ(entries.size(), c.sizes.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].m_dPermille, c.shares[i]) << c.pszTitle << " entry " << i;
        }
        EXPECT_EQ(result.m_nEntryCount, static_cast<int>(c.sizes.size()));
        EXPECT_EQ(result.m_dMaxPermille, c.dMax) << c.pszTitle;
        EXPECT_EQ(result.MakeTitle(), c.pszTitle);
    }
}

TEST(FolderUsageTest, ARescanReplacesEverythingAndAMissingFolderIsEmpty) {
    CFakeFolderListing listing;
    listing.AddFile("/data/a", 5);
    listing.AddFile("/data/sub/b", 15);
    CFolderUsage usage(listing);
    CScanResult result;
    result.m_strFolder = "/data";
    usage.Scan(result);
    // The same result is filled twice: entries added to the old ones would give 4 entries and 40
    // bytes, not 2 and 20.
    usage.Scan(result);
    EXPECT_EQ(result.m_nEntryCount, 2);
    EXPECT_EQ(result.m_nTotalBytes, 20u);
    // The larger entry is sub with 15 of 20 bytes: 15 / 20 * 1000 = 750.
    EXPECT_EQ(result.m_dMaxPermille, 750.0);
    EXPECT_EQ(WalkedContents(usage, "/data/sub").m_nBytes, 15u);

    // The result still holds the figures of /data, so any that the failed scan left in place would
    // show below.
    result.m_strFolder = "/gone";
    usage.Scan(result);
    EXPECT_TRUE(result.m_entries.IsEmpty());
    EXPECT_EQ(result.m_nEntryCount, 0);
    EXPECT_EQ(result.m_nTotalBytes, 0u);
    EXPECT_EQ(result.m_dMaxPermille, 0.0);
    EXPECT_EQ(result.MakeTitle(), "/gone - 0 Bytes");
    EXPECT_EQ(result.m_nScanError, ENOENT);
    EXPECT_EQ(result.m_nUnreadableFolders, 0u);  // gone is not unreadable
}

// Folders without a watch are read again at each update, but one that cannot be opened
// has nothing to follow: it is not counted among them.
TEST(FolderUsageTest, FoldersThatCannotBeOpenedAreNotCountedAsUnfollowed) {
    CFakeFolderListing listing;  // its folders cannot be watched
    listing.AddFile("/r/a/f", 1);
    listing.AddFile("/r/closed/g", 2);
    listing.SetUnreadable("/r/closed");
    CFolderUsage usage(listing);
    // Asked for before the scan, whose tree the counts below are read from.
    usage.KeepScannedTree();
    CScanResult result;
    result.m_strFolder = "/r";
    usage.Scan(result);
    // The tree has three folders, and /r/closed is the one left out.
    EXPECT_EQ(usage.KeptUnfollowed("/r").m_nAll, 2u);  // /r and /r/a
    EXPECT_EQ(usage.KeptUnfollowed("/r").m_nBeyondLimit, 0u);
    // A path outside the scanned tree counts nothing.
    EXPECT_EQ(usage.KeptUnfollowed("/elsewhere").m_nAll, 0u);
}

}  // namespace

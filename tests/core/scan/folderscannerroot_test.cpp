// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "core/support/fakefolderlisting.h"
#include "model/kepttree.h"
#include "scan/folderscanner.h"

namespace {

// Of each record: its name, kind, figures and marks, in name order.
using CRecords =
    std::vector<std::tuple<std::string, int, std::uint64_t, std::uint64_t, bool, bool, bool>>;

// Copies a folder's records into tuples and sorts them, so two folders compare equal whatever
// order their workers stored the entries in. The entry named strLeftOut is skipped, which lets a
// folder with one extra child be compared with one that lacks it.
CRecords RecordsOf(const CKeptFolder& folder, const std::string& strLeftOut) {
    CRecords records;
    CKeptTree::ForEachEntry(folder, [&](const CKeptEntry& entry) {
        if (entry.m_name != strLeftOut) {
            records.emplace_back(entry.m_name, static_cast<int>(entry.m_eKind), entry.m_nBytes,
                                 entry.m_nAllocated, entry.m_bUnstatable, entry.m_bExcluded,
                                 entry.m_bOtherDevice);
        }
    });
    std::sort(records.begin(), records.end());
    return records;
}

// Gives a folder one entry for each way of being counted: a plain file, a second name of a file
// elsewhere, a file that cannot be stat'ed, one that the pattern drops, and a sub-folder whose
// content belongs to the sub-folder.
void AddEntries(CFakeFolderListing& listing, const std::string& strFolder) {
    listing.AddFile(strFolder + "/file", 10);
    listing.AddHardLink(strFolder + "/linked", "/other/f");
    listing.AddFile(strFolder + "/unstatable", 5);
    listing.SetUnreadable(strFolder + "/unstatable");
    listing.AddFile(strFolder + "/drop.o", 20);
    listing.AddFile(strFolder + "/sub/inner", 3);
}

}  // namespace

// The scanned folder's children are rows, a sub-folder's are not, but both are counted and
// kept by the one rule: the same entries give the same own figures and the same records,
// however the scanned folder's files are stat'ed (with the listing or by batches handed on).
TEST(FolderScannerRootTest, TheScannedFolderKeepsWhatAFolderBelowWithTheSameEntriesKeeps) {
    // /r has six entries, so a batch of 1000 takes them at once, batches of 2 split them and
    // batches of 1 part each from the next.
    const struct {
        int nThreads;
        int nEntriesPerBatch;
        bool bTypesUnknown;
    } cases[] = {{1, 1000, false}, {8, 1, false}, {4, 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.nThreads) + " threads, batches of " +
                     std::to_string(c.nEntriesPerBatch) + (c.bTypesUnknown ? ", no types" : ""));
        CFakeFolderListing listing;
        listing.AddFile("/other/f", 7);
        AddEntries(listing, "/r");
        AddEntries(listing, "/r/same");
        listing.SetEntriesPerBatch(c.nEntriesPerBatch);
        listing.SetTypesUnknown(c.bTypesUnknown);
        CScanRules rules;
        ASSERT_TRUE(rules.AddPattern("*.o"));
        CKeptTree tree;
        CFolderScanner scanner(listing, c.nThreads);
        scanner.SetKeptTree(&tree);
        scanner.SetScanRules(&rules);
        CUsageEntryList entries;
        ASSERT_TRUE(scanner.ScanChildren("/r", entries));

        const CKeptFolder* pRoot = tree.Find("/r");
        const CKeptFolder* pSame = tree.Find("/r/same");
        ASSERT_NE(pRoot, nullptr);
        ASSERT_NE(pSame, nullptr);
        EXPECT_EQ(pRoot->m_ownBytes.Get(), pSame->m_ownBytes.Get());
        // 10 for "file" and 7 for "linked". The 5 of "unstatable" is unknown to the scan, drop.o
        // is excluded, and the 3 of sub/inner are not the folder's own.
        EXPECT_EQ(pRoot->m_ownBytes.Get(), ByteCount{17});
        EXPECT_EQ(pRoot->m_nOwnDiskBytes.load(), pSame->m_nOwnDiskBytes.load());
        EXPECT_EQ(pRoot->m_nOwnFiles.load(), pSame->m_nOwnFiles.load());
        // "file", "linked" and "unstatable": a file without figures still counts as a file.
        EXPECT_EQ(pRoot->m_nOwnFiles.load(), 3u);
        EXPECT_EQ(pRoot->m_nOwnLinkedFiles.load(), pSame->m_nOwnLinkedFiles.load());
        EXPECT_EQ(pRoot->m_nOwnLinkedFiles.load(), 1u);
        EXPECT_TRUE(pRoot->m_bIncomplete);
        EXPECT_TRUE(pSame->m_bIncomplete);
        // Only /r holds the folder "same", so its record is left out before comparing.
        EXPECT_EQ(RecordsOf(*pRoot, "same"), RecordsOf(*pSame, ""));
        // The three files, the excluded drop.o and the folder "sub": an excluded entry keeps its
        // record.
        EXPECT_EQ(RecordsOf(*pRoot, "same").size(), 5u);
        // One drop.o in /r and one in /r/same.
        EXPECT_EQ(scanner.GetExcludedCount(), 2u);
    }
}

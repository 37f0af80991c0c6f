// SPDX-License-Identifier: MIT
// The scan under scan rules, on the fake listing: what is left out, what is never read, and
// the rows of the kept folder against those of the scan.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/support/fakefolderlisting.h"
#include "model/keptfolderrows.h"
#include "model/kepttree.h"
#include "scan/folderscanner.h"

namespace {

const std::string kTag(CScanRules::kCacheTagSignature);

// A tree with something for every rule; the cache's tag comes last in its listing.
void AddTree(CFakeFolderListing& listing) {
    // The sizes are chosen so that each row of kAll shows what was left out: src is 30 + 40 + 50 +
    // 60 = 180, and dropping a.o alone leaves 150.
    listing.AddFile("/r/keep.txt", 10);
    listing.AddFile("/r/drop.o", 20);
    listing.AddFile("/r/src/a.o", 30);
    listing.AddFile("/r/src/a.c", 40);
    listing.AddFile("/r/src/build/cache/x", 50);
    listing.AddFile("/r/src/build/out", 60);
    // "mybuild/cache" ends with the letters of the pattern "build/cache" but not with its path
    // components, so this row must stay at 70.
    listing.AddFile("/r/mybuild/cache/y", 70);
    listing.AddFile("/r/cache/big", 1000);
    // Listed ahead of the tag, so with batches of one entry the scan meets this sub-folder before
    // it can know that its parent is a cache. It still must not read it.
    listing.AddFile("/r/cache/sub/z", 7);
    listing.AddFile("/r/cache/CACHEDIR.TAG", 0);
    // The content sets the size as well: signature and newline make 44 bytes, which gives the
    // cache row 1000 + 7 + 44 = 1051.
    listing.SetContent("/r/cache/CACHEDIR.TAG", kTag + "\n");
    listing.AddFile("/r/notcache/CACHEDIR.TAG", 0);
    // As long as the signature but with a wrong last character, so a check that compares only the
    // length or the beginning would wrongly take this folder for a cache.
    listing.SetContent("/r/notcache/CACHEDIR.TAG", kTag.substr(0, kTag.size() - 1) + "X");
    listing.AddFile("/r/notcache/f", 80);
    listing.AddFile("/r/linked/CACHEDIR.TAG", 43, DT_LNK);  // a link is no tag
    listing.AddFile("/r/linked/g", 5);
    listing.AddFile("/r/mnt/m", 90);
    // An identity of another device, which the one-file-system case needs to leave mnt out.
    listing.SetIdentity("/r/mnt", {2, 999});
    listing.AddFile("/r/logs/2024.log", 100);
    listing.AddFile("/r/logs/a.log", 110);
}

struct CRow {
    std::uint64_t m_nBytes;
    bool m_bExcluded;
    // Comparing two CRows maps compares their rows, which needs this operator.
    bool operator==(const CRow&) const = default;
};
using CRows = std::map<std::string, CRow>;

// The rows with no rule at all.
const CRows kAll = {
    {"/r/keep.txt", {10, false}}, {"/r/drop.o", {20, false}},  {"/r/src", {180, false}},
    {"/r/mybuild", {70, false}},  {"/r/cache", {1051, false}}, {"/r/notcache", {123, false}},
    {"/r/linked", {48, false}},   {"/r/mnt", {90, false}},     {"/r/logs", {210, false}}};

// The rows of a scan of /r, by path.
CRows RowsOf(const CUsageEntryList& entries) {
    CRows rows;
    // GetNext returns the entry at pos and moves pos on, so the loop ends once pos becomes 0.
    for (POSITION pos = entries.GetHeadPosition(); pos != 0;) {
        const CUsageEntry& entry = entries.GetNext(pos);
        rows["/r/" + entry.m_strName] = {static_cast<std::uint64_t>(entry.m_nBytes),
                                         entry.m_bExcluded};
        // Checked here for every list of rows, because CRow does not carry the disk bytes. It is
        // an EXPECT since a fatal assertion cannot be used in a function that returns a value.
        EXPECT_TRUE(!entry.m_bExcluded || (entry.m_nBytes == 0 && entry.m_nDiskBytes == 0))
            << entry.m_strName;
    }
    return rows;
}

// Lets a failed comparison print rows as figures instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const CRow& row) {
    return out << row.m_nBytes << (row.m_bExcluded ? " excluded" : "");
}

TEST(FolderScannerRulesTest, WhatTheRulesLeaveOutIsListedWithoutFiguresAndNeverRead) {
    // Each case names only the rows that differ from kAll. An excluded folder counts as one item
    // whatever it holds: "/r/src/build/" leaves out 50 + 60 bytes, so src falls from 180 to 70,
    // yet nExcluded is 1. "keep.txt/" changes nothing, as the trailing slash restricts it to
    // folders and keep.txt is a file. For caches, neverRead names only the sub-folder, because
    // /r/cache itself has to be listed to find its tag.
    const struct {
        const char* pszCase;
        const char* pszPattern;  // or nullptr
        bool bCaches;
        bool bOneFileSystem;
        CRows changed;  // the rows that differ from kAll
        std::uint64_t nExcluded;
        std::vector<std::string> neverRead;
    } cases[] = {
        {"names", "*.o", false, false, {{"/r/drop.o", {0, true}}, {"/r/src", {150, false}}}, 2, {}},
        {"path end",
         "build/cache",
         false,
         false,
         {{"/r/src", {130, false}}},
         1,
         {"/r/src/build/cache"}},
        {"whole path",
         "/r/src/build/",
         false,
         false,
         {{"/r/src", {70, false}}},
         1,
         {"/r/src/build"}},
        {"folders only", "keep.txt/", false, false, {}, 0, {}},
        {"class", "[[:digit:]]*.log", false, false, {{"/r/logs", {110, false}}}, 1, {}},
        {"caches", nullptr, true, false, {{"/r/cache", {0, true}}}, 1, {"/r/cache/sub"}},
        {"one file system", nullptr, false, true, {{"/r/mnt", {0, true}}}, 1, {"/r/mnt"}},
    };
    const struct {
        int nThreads;
        int nEntriesPerBatch;
        bool bTypesUnknown;
    } ways[] = {{1, 1000, false}, {4, 2, false}, {4, 1, true}};
    for (const auto& c : cases) {
        CScanRules rules;
        if (c.pszPattern != nullptr) {
            rules.AddPattern(c.pszPattern);
        }
        rules.SetExcludeCaches(c.bCaches);
        rules.SetOneFileSystem(c.bOneFileSystem);
        // Starting from the full set also proves that a rule leaves the other rows untouched.
        CRows expected = kAll;
        for (const auto& [strName, row] : c.changed) {
            expected[strName] = row;
        }
        for (const auto& way : ways) {
            for (const bool bKept : {false, true}) {
                SCOPED_TRACE(std::string(c.pszCase) + ", batches of " +
                             std::to_string(way.nEntriesPerBatch) + (bKept ? ", kept" : ""));
                CFakeFolderListing listing;
                AddTree(listing);
                listing.SetEntriesPerBatch(way.nEntriesPerBatch);
                listing.SetTypesUnknown(way.bTypesUnknown);
                // The hook runs on the scanner's workers, up to four at once here, so the set
                // needs a lock.
                std::mutex mutex;
                std::set<std::string> read;
                listing.SetReadHook([&](const std::string& strPath) {
                    std::lock_guard lock(mutex);
                    read.insert(strPath);
                });
                CKeptTree tree;
                CFolderScanner scanner(listing, way.nThreads);
                scanner.SetScanRules(&rules);
                scanner.SetKeptTree(bKept ? &tree : nullptr);
                CUsageEntryList entries;
                ASSERT_TRUE(scanner.ScanChildren("/r", entries));

                EXPECT_EQ(RowsOf(entries), expected);
                EXPECT_EQ(scanner.GetExcludedCount(), c.nExcluded);
                // The rows cannot show this: a folder that was read and then discarded would give
                // the same figures.
                for (const std::string& strFolder : c.neverRead) {
                    EXPECT_FALSE(read.contains(strFolder)) << strFolder;
                }
                if (bKept) {
                    // The kept folder's rows and count are the scan's.
                    CScanResult result;
                    result.m_strFolder = "/r";
                    CKeptFolderRows().List(tree, *tree.GetRoot(), result, true);
                    EXPECT_EQ(RowsOf(result.m_entries), expected);
                    EXPECT_EQ(result.m_nExcludedItems, c.nExcluded);
                }
            }
        }
    }
}

// The tag is read only in a folder whose listing names one as a file: not through a link.
TEST(FolderScannerRulesTest, ATagIsReadOnlyWhereTheListingNamesOne) {
    CFakeFolderListing listing;
    AddTree(listing);
    CScanRules rules;
    rules.SetExcludeCaches(true);
    CFolderScanner scanner(listing, 4);
    scanner.SetScanRules(&rules);
    CUsageEntryList entries;
    ASSERT_TRUE(scanner.ScanChildren("/r", entries));
    // The tag in notcache has to be read to be refused, so it counts too. The one in "linked" is
    // listed as a link and is refused without reading.
    EXPECT_EQ(listing.GetFileReadCount(), 2) << "cache and notcache";
}

}  // namespace

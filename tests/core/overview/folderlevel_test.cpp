// SPDX-License-Identifier: MIT
#include "overview/folderlevel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "core/support/keptbuilder.h"

namespace {

std::string Numbered(std::string strName, std::uint64_t nNumber) {
    strName += std::to_string(nNumber);
    return strName;
}

std::vector<std::string> NamesOf(const CFolderLevel& level) {
    std::vector<std::string> names;
    for (const CFolderLevel::CRow& row : level.m_rows) {
        names.push_back(row.m_strName);
    }
    return names;
}

const CFolderLevel::CRow* RowNamed(const CFolderLevel& level, const std::string& strName) {
    const auto it =
        std::find_if(level.m_rows.begin(), level.m_rows.end(),
                     [&](const CFolderLevel::CRow& row) { return row.m_strName == strName; });
    return it == level.m_rows.end() ? nullptr : &*it;
}

// Whatever the limit, the rows and the rest add up to the folder's figures by both measures.
void ExpectRestAddsUp(const CFolderLevel& level, std::uint64_t nEntries) {
    ByteCount nBytes = level.m_nMoreBytes;
    ByteCount nDiskBytes = level.m_nMoreDiskBytes;
    for (const CFolderLevel::CRow& row : level.m_rows) {
        nBytes += row.m_nBytes;
        nDiskBytes += row.m_nDiskBytes;
    }
    EXPECT_EQ(level.m_rows.size() + level.m_nMoreRows, nEntries);
    EXPECT_TRUE(nBytes == level.m_nTotalBytes);
    EXPECT_TRUE(nDiskBytes == level.m_nTotalDiskBytes);
}

}  // namespace

// The two measures order a level differently: a sparse file is the largest by its size and
// the smallest on disk. Equal sizes go by name in byte order, not the locale's.
TEST(FolderLevelTest, EachMeasureOrdersLargestFirstAndTiesByName) {
    CKeptBuilder builder;
    CKeptFolder* pRoot = builder.Root();
    CKeptFolder* pPhotos = builder.Folder(pRoot, "photos");
    builder.File(pPhotos, "a.jpg", 3000, 4096);
    builder.File(pPhotos, "b.jpg", 3000, 4096);
    builder.File(pRoot, "sparse.img", 1'000'000, 0);
    builder.File(pRoot, "movie.mkv", 5000, 8192);
    builder.File(pRoot, "\xc3\xa9t\xc3\xa9", 100, 4096);  // "été": bytes above every ASCII letter
    builder.File(pRoot, "a", 100, 4096);
    builder.File(pRoot, "B", 100, 4096);
    builder.Finish();

    const struct {
        EMeasure eMeasure;
        std::vector<std::string> order;
    } cases[] = {
        {EMeasure::kApparent, {"sparse.img", "photos", "movie.mkv", "B", "a", "\xc3\xa9t\xc3\xa9"}},
        {EMeasure::kDiskUsage,
         {"movie.mkv", "photos", "B", "a", "\xc3\xa9t\xc3\xa9", "sparse.img"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(static_cast<int>(test.eMeasure));
        const CFolderLevel level = CFolderLevel::Of(builder.Tree(), *pRoot, test.eMeasure);
        EXPECT_EQ(NamesOf(level), test.order);
        ExpectRestAddsUp(level, 6);
        EXPECT_EQ(level.m_nMoreRows, 0u);
        EXPECT_TRUE(level.m_nMoreBytes == 0 && level.m_nMoreDiskBytes == 0);
        EXPECT_TRUE(level.m_nTotalBytes == 1'011'300);
        EXPECT_TRUE(level.m_nTotalDiskBytes == 8192 + 8192 + 3 * 4096);
        EXPECT_FALSE(level.m_bIncomplete);

        // Both figures in every row, whichever orders them.
        const CFolderLevel::CRow* pPhotosRow = RowNamed(level, "photos");
        ASSERT_NE(pPhotosRow, nullptr);
        EXPECT_TRUE(pPhotosRow->m_bFolder && pPhotosRow->m_bExpandable);
        EXPECT_TRUE(pPhotosRow->m_nBytes == 6000 && pPhotosRow->m_nDiskBytes == 8192);
        const CFolderLevel::CRow* pSparse = RowNamed(level, "sparse.img");
        ASSERT_NE(pSparse, nullptr);
        EXPECT_TRUE(pSparse->m_nBytes == 1'000'000 && pSparse->m_nDiskBytes == 0);
        EXPECT_FALSE(pSparse->m_bFolder || pSparse->m_bExpandable);
        EXPECT_EQ(RowNamed(level, "movie.mkv")->m_eKind, EFileKind::kVideo);
    }

    const CFolderLevel below = CFolderLevel::Of(builder.Tree(), *pPhotos, EMeasure::kApparent);
    EXPECT_EQ(NamesOf(below), (std::vector<std::string>{"a.jpg", "b.jpg"}));
    EXPECT_EQ(below.m_rows[0].m_eKind, EFileKind::kPicture);
}

// The rows kept are the largest ones whatever the limit, and the rest is counted and summed
// exactly, by both measures, also when it holds the largest entry by the other measure.
TEST(FolderLevelTest, TheLimitKeepsTheLargestAndSumsTheRest) {
    CKeptBuilder builder;
    CKeptFolder* pRoot = builder.Root();
    for (int i = 1; i <= 9; ++i) {
        builder.File(pRoot, Numbered("f", i), 100 * i, 4096 * (10 - i));
    }
    builder.File(builder.Folder(pRoot, "d"), "inside", 50, 40960);
    builder.Finish();

    const struct {
        std::size_t nLimit;
        EMeasure eMeasure;
        std::vector<std::string> rows;
        std::uint64_t nMoreBytes;
        std::uint64_t nMoreDiskBytes;
    } cases[] = {
        {0, EMeasure::kApparent, {}, 4550, 40960 + 45 * 4096},
        {1, EMeasure::kApparent, {"f9"}, 3650, 40960 + 44 * 4096},
        {3, EMeasure::kApparent, {"f9", "f8", "f7"}, 2150, 40960 + 39 * 4096},
        // "d" is the largest on disk and the smallest by size.
        {3, EMeasure::kDiskUsage, {"d", "f1", "f2"}, 4550 - 50 - 300, 28 * 4096},
        {10,
         EMeasure::kApparent,
         {"f9", "f8", "f7", "f6", "f5", "f4", "f3", "f2", "f1", "d"},
         0,
         0},
        {11,
         EMeasure::kDiskUsage,
         {"d", "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9"},
         0,
         0},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::Message()
                     << test.nLimit << " by " << static_cast<int>(test.eMeasure));
        const CFolderLevel level =
            CFolderLevel::Of(builder.Tree(), *pRoot, test.eMeasure, test.nLimit);
        EXPECT_EQ(NamesOf(level), test.rows);
        EXPECT_EQ(level.m_nMoreRows, 10 - test.rows.size());
        EXPECT_TRUE(level.m_nMoreBytes == test.nMoreBytes);
        EXPECT_TRUE(level.m_nMoreDiskBytes == test.nMoreDiskBytes);
        EXPECT_TRUE(level.GetMoreBytes(test.eMeasure) ==
                    (test.eMeasure == EMeasure::kApparent ? test.nMoreBytes : test.nMoreDiskBytes));
        ExpectRestAddsUp(level, 10);
    }
}

// Against sorting every entry: a wide folder with many equal sizes, cut at several limits,
// keeps the same rows in the same order.
TEST(FolderLevelTest, AWideFolderCutGivesTheHeadOfAFullSort) {
    std::mt19937 random(2701);
    CKeptBuilder builder;
    CKeptFolder* pRoot = builder.Root();
    std::vector<std::tuple<std::uint64_t, std::string>> all;
    for (int i = 0; i < 3000; ++i) {
        const std::string strName = Numbered(Numbered("e", random() % 100000) + "_", i);
        const std::uint64_t nBytes = random() % 40;  // many ties
        builder.File(pRoot, strName, nBytes, 4096);
        all.emplace_back(nBytes, strName);
    }
    builder.Finish();
    std::sort(all.begin(), all.end(), [](const auto& left, const auto& right) {
        return std::get<0>(left) != std::get<0>(right) ? std::get<0>(left) > std::get<0>(right)
                                                       : std::get<1>(left) < std::get<1>(right);
    });
    for (const std::size_t nLimit : {std::size_t{1}, std::size_t{999}, CFolderLevel::kRowLimit,
                                     std::size_t{2999}, std::size_t{5000}}) {
        SCOPED_TRACE(nLimit);
        const CFolderLevel level =
            CFolderLevel::Of(builder.Tree(), *pRoot, EMeasure::kApparent, nLimit);
        const std::size_t nKept = std::min(nLimit, all.size());
        ASSERT_EQ(level.m_rows.size(), nKept);
        for (std::size_t i = 0; i < nKept; ++i) {
            ASSERT_EQ(level.m_rows[i].m_strName, std::get<1>(all[i])) << i;
            ASSERT_TRUE(level.m_rows[i].m_nBytes == std::get<0>(all[i])) << i;
        }
        ExpectRestAddsUp(level, all.size());
    }
    EXPECT_EQ(CFolderLevel::Of(builder.Tree(), *pRoot, EMeasure::kApparent).m_rows.size(),
              CFolderLevel::kRowLimit);
}

// A folder that could not be opened has no level to open, and says why; what it and a folder
// below could not give marks every row above it as short.
TEST(FolderLevelTest, AFolderThatCouldNotBeReadIsMarkedAndNotExpandable) {
    CKeptBuilder builder;
    CKeptFolder* pRoot = builder.Root();
    CKeptFolder* pLocked = builder.Folder(pRoot, "locked");
    CKeptFolder* pOuter = builder.Folder(pRoot, "outer");
    CKeptFolder* pInner = builder.Folder(pOuter, "inner");
    builder.File(pInner, "seen", 700, 4096);
    builder.Unstatable(pInner, "gone");
    builder.File(pRoot, "plain", 10, 4096);
    pLocked->m_nOpenError = EACCES;
    pLocked->m_bIncomplete = true;
    pInner->m_bIncomplete = true;  // its stat of "gone" failed
    builder.Finish();

    const CFolderLevel level = CFolderLevel::Of(builder.Tree(), *pRoot, EMeasure::kApparent);
    EXPECT_EQ(NamesOf(level), (std::vector<std::string>{"outer", "plain", "locked"}));
    EXPECT_TRUE(level.m_bIncomplete);  // short by what is below it
    EXPECT_EQ(level.m_nOpenError, 0);
    const CFolderLevel::CRow& locked = *RowNamed(level, "locked");
    EXPECT_TRUE(locked.m_bFolder && locked.m_bIncomplete);
    EXPECT_FALSE(locked.m_bExpandable);
    EXPECT_TRUE(RowNamed(level, "outer")->m_bIncomplete);
    EXPECT_TRUE(RowNamed(level, "outer")->m_bExpandable);
    EXPECT_FALSE(RowNamed(level, "plain")->m_bIncomplete);

    const CFolderLevel lockedLevel =
        CFolderLevel::Of(builder.Tree(), *pLocked, EMeasure::kApparent);
    EXPECT_TRUE(lockedLevel.m_rows.empty());
    EXPECT_TRUE(lockedLevel.m_bIncomplete);
    EXPECT_EQ(lockedLevel.m_nOpenError, EACCES);

    const CFolderLevel innerLevel = CFolderLevel::Of(builder.Tree(), *pInner, EMeasure::kDiskUsage);
    EXPECT_EQ(NamesOf(innerLevel), (std::vector<std::string>{"seen", "gone"}));
    EXPECT_TRUE(innerLevel.m_bIncomplete);
    EXPECT_TRUE(innerLevel.m_rows[1].m_nBytes == 0 && innerLevel.m_rows[1].m_nDiskBytes == 0);
}

// By disk usage a file of several names takes its space once, in the first row of the
// listing that holds a name of it, as the list's rows count it; by size every name counts.
TEST(FolderLevelTest, AFileOfSeveralNamesTakesItsSpaceInTheFirstRowOnly) {
    CKeptBuilder builder;
    CKeptFolder* pRoot = builder.Root();
    CKeptFolder* pFirst = builder.Folder(pRoot, "first");
    builder.File(pFirst, "name1", 9000, 81920, 3, 77);
    builder.File(pRoot, "name2", 9000, 81920, 3, 77);  // the same inode
    builder.File(pRoot, "name3", 9000, 81920, 3, 77);
    builder.File(pRoot, "own", 100, 8192);
    builder.Finish();

    const CFolderLevel byDisk = CFolderLevel::Of(builder.Tree(), *pRoot, EMeasure::kDiskUsage);
    EXPECT_EQ(NamesOf(byDisk), (std::vector<std::string>{"first", "own", "name2", "name3"}));
    EXPECT_TRUE(RowNamed(byDisk, "first")->m_nDiskBytes == 81920);
    EXPECT_TRUE(RowNamed(byDisk, "name2")->m_nDiskBytes == 0);
    EXPECT_TRUE(RowNamed(byDisk, "name3")->m_nDiskBytes == 0);
    EXPECT_TRUE(byDisk.m_nTotalDiskBytes == 81920 + 8192);
    ExpectRestAddsUp(byDisk, 4);

    const CFolderLevel cut = CFolderLevel::Of(builder.Tree(), *pRoot, EMeasure::kDiskUsage, 1);
    EXPECT_TRUE(cut.m_nMoreDiskBytes == 8192);  // the inode is not counted again in the rest

    const CFolderLevel bySize = CFolderLevel::Of(builder.Tree(), *pRoot, EMeasure::kApparent);
    EXPECT_EQ(NamesOf(bySize), (std::vector<std::string>{"first", "name2", "name3", "own"}));
    EXPECT_TRUE(bySize.m_nTotalBytes == 27100);

    // Below, the folder's own name is first of its inode there.
    const CFolderLevel inside = CFolderLevel::Of(builder.Tree(), *pFirst, EMeasure::kDiskUsage);
    ASSERT_EQ(inside.m_rows.size(), 1u);
    EXPECT_TRUE(inside.m_rows[0].m_nDiskBytes == 81920);
}

// An empty folder is a level of nothing, and a row that does not open; a folder left out by
// a rule, on another device or holding a cache's tag is named without figures and does not
// open either.
TEST(FolderLevelTest, EmptyAndLeftOutFoldersHaveNoLevelToOpen) {
    CKeptBuilder builder;
    CKeptFolder* pRoot = builder.Root();
    CKeptFolder* pEmpty = builder.Folder(pRoot, "empty");
    CKeptFolder* pOnlyFolders = builder.Folder(pRoot, "onlyfolders");
    builder.Folder(pOnlyFolders, "nested");
    CKeptFolder* pCache = builder.Folder(pRoot, "cache");
    builder.File(pCache, "blob", 5000, 8192);
    pCache->m_bCache = true;
    builder.Excluded(pRoot, "node_modules", EEntryKind::kFolder);
    builder.Excluded(pRoot, "skipped.o", EEntryKind::kFile);
    builder.OtherDevice(pRoot, "mnt");
    builder.Finish();

    const CFolderLevel emptyLevel = CFolderLevel::Of(builder.Tree(), *pEmpty, EMeasure::kDiskUsage);
    EXPECT_TRUE(emptyLevel.m_rows.empty());
    EXPECT_EQ(emptyLevel.m_nMoreRows, 0u);
    EXPECT_TRUE(emptyLevel.m_nTotalBytes == 0 && emptyLevel.m_nTotalDiskBytes == 0);
    EXPECT_FALSE(emptyLevel.m_bIncomplete);

    const CFolderLevel level = CFolderLevel::Of(builder.Tree(), *pRoot, EMeasure::kApparent);
    const struct {
        const char* pName;
        bool bFolder;
        bool bExpandable;
        bool bExcluded;
    } rows[] = {
        {"empty", true, false, false},     {"onlyfolders", true, true, false},
        {"cache", true, false, true},      {"node_modules", true, false, true},
        {"skipped.o", false, false, true}, {"mnt", true, false, true},
    };
    ASSERT_EQ(level.m_rows.size(), std::size(rows));
    for (const auto& expected : rows) {
        SCOPED_TRACE(expected.pName);
        const CFolderLevel::CRow* pRow = RowNamed(level, expected.pName);
        ASSERT_NE(pRow, nullptr);
        EXPECT_EQ(pRow->m_bFolder, expected.bFolder);
        EXPECT_EQ(pRow->m_bExpandable, expected.bExpandable);
        EXPECT_EQ(pRow->m_bExcluded, expected.bExcluded);
        EXPECT_TRUE(pRow->m_nBytes == 0 && pRow->m_nDiskBytes == 0);
    }
    EXPECT_TRUE(level.m_nTotalBytes == 0);  // the cache's file counts nowhere
}

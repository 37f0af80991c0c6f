// SPDX-License-Identifier: MIT
#include "overview/largestfiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/support/keptbuilder.h"

namespace {

// Checks that CLargestFiles::Find returns the files with the most bytes below a folder, largest
// first and no more than the limit. A small fixed tree pins down paths, ties, limits and the file
// without a stat. Random trees are then compared with a plain sort of the figures that were fed to
// the builder, for which Numbered makes distinct names. In both tests Finish comes before the
// first search, and the last argument chooses size or disk space.
std::string Numbered(std::string strName, int nNumber) {
    strName += std::to_string(nNumber);
    return strName;
}

}  // namespace

TEST(LargestFilesTest, TheLargestComeFirstWithTheirPathsBelowTheFolder) {
    CKeptBuilder builder;
    CKeptFolder* pRoot = builder.Root();
    CKeptFolder* pDeep = builder.Folder(builder.Folder(pRoot, "a"), "b");
    builder.File(pRoot, "top", 500, 8192);
    builder.File(pDeep, "huge", 9000, 12288);
    builder.File(pDeep, "same1", 500, 4096);
    builder.Unstatable(pDeep, "unreadable");
    builder.File(builder.Folder(pRoot, "c"), "sparse", 1'000'000, 0);
    builder.Finish();

    const std::vector<CLargeFile> byBytes = CLargestFiles::Find(*pRoot, 4, false);
    const std::vector<CLargeFile> expected = {
        {"c/sparse", 1'000'000, pRoot->m_pFirstChild},
        {"a/b/huge", 9000, pDeep},
        {"a/b/same1", 500, pDeep},  // of the same size, by path
        {"top", 500, pRoot},
    };
    ASSERT_EQ(byBytes.size(), 4u);
    // Only the path is compared for the first file; the other three are compared whole, with their
    // size and the folder that holds them.
    EXPECT_EQ(byBytes[0].m_strPath, expected[0].m_strPath);
    EXPECT_EQ(byBytes[1], expected[1]);
    EXPECT_EQ(byBytes[2], expected[2]);
    EXPECT_EQ(byBytes[3], expected[3]);
    EXPECT_EQ(CLargestFiles::Find(*pRoot, 3, false).size(), 3u);

    // The limit is above the number of files, so all that have a size come back: 12288, 8192, 4096
    // and 0. A file taking no space is still listed, unlike one without a stat.
    const std::vector<CLargeFile> byDisk = CLargestFiles::Find(*pRoot, 10, true);
    ASSERT_EQ(byDisk.size(), 4u);  // the unstatable one has no size
    EXPECT_EQ(byDisk[0].m_strPath, "a/b/huge");
    EXPECT_EQ(byDisk[1].m_strPath, "top");
    EXPECT_EQ(byDisk[3].m_strPath, "c/sparse");
    EXPECT_EQ(byDisk[3].m_nBytes, 0u);

    // Below a sub-folder, paths start there.
    const std::vector<CLargeFile> below = CLargestFiles::Find(*pDeep, 1, false);
    ASSERT_EQ(below.size(), 1u);
    EXPECT_EQ(below[0].m_strPath, "huge");
    EXPECT_TRUE(CLargestFiles::Find(*pRoot, 0, false).empty());
}

// Against sorting every file: the same sizes, whatever the tree's shape, by either measure,
// with some files of several names (whose space the folders' sums leave out).
TEST(LargestFilesTest, RandomTreesGiveTheSizesOfAFullSort) {
    // The fixed seed gives the same trees on every run, so a failing round can be repeated.
    std::mt19937 random(1219);
    for (int nRound = 0; nRound < 20; ++nRound) {
        CKeptBuilder builder;
        std::vector<CKeptFolder*> folders{builder.Root()};
        std::vector<std::uint64_t> sizes;
        std::vector<std::uint64_t> allocated;
        for (int i = 0; i < 2000; ++i) {
            // The root is in the vector from the start, and each new folder joins it, so parents
            // are drawn at any depth reached so far.
            CKeptFolder* pParent = folders[random() % folders.size()];
            if (random() % 5 == 0) {
                folders.push_back(builder.Folder(pParent, Numbered("d", i)));
                continue;
            }
            sizes.push_back(random() % 5000);
            // Drawn apart from the size, so the two measures order the files differently. With
            // only 50 possible values, many files tie on disk.
            allocated.push_back(4096 * (random() % 50));
            // The inode number is i, so no two files here share one: a link count of 2 stands for
            // another name outside the tree. The search must still report the file's full space,
            // so passing over a folder because its disk sum looks too small would lose such files.
            const std::uint64_t nLinks = random() % 10 == 0 ? 2 : 1;
            builder.File(pParent, Numbered("f", i), sizes.back(), allocated.back(), nLinks,
                         static_cast<std::uint64_t>(i));
        }
        builder.Finish();
        for (const bool bDiskUsage : {false, true}) {
            std::vector<std::uint64_t> expected = bDiskUsage ? allocated : sizes;
            std::sort(expected.begin(), expected.end(), std::greater<>());
            // About 1600 of the 2000 entries are files, so the cut to 100 normally drops most of
            // them.
            expected.resize(std::min<std::size_t>(expected.size(), 100));
            std::vector<std::uint64_t> found;
            // Only sizes are collected, because which of several equal files falls inside the cut
            // is not what this test settles.
            for (const CLargeFile& file : CLargestFiles::Find(*builder.Root(), 100, bDiskUsage)) {
                found.push_back(file.m_nBytes);
            }
            EXPECT_EQ(found, expected) << "round " << nRound << (bDiskUsage ? " on disk" : "");
        }
    }
}

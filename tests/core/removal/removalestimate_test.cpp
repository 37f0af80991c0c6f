// SPDX-License-Identifier: MIT
#include "removal/removalestimate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/support/keptbuilder.h"
#include "model/kepttree.h"

namespace {

// /shown/item: a file and a sub-folder with two more, one of them a file of two names
// whose other name is in /shown/item/sub too (freed), and one whose other name lies
// outside the item, in /shown (not freed).
struct CEstimateTree {
    CEstimateTree() {
        pItem = builder.Folder(builder.Root(), "item");
        pSub = builder.Folder(pItem, "sub");
        builder.File(pItem, "a", 1000, 4096);
        builder.File(pSub, "b", 20000, 20480);
        builder.File(pItem, "both1", 50000, 53248, 2, 7);
        builder.File(pSub, "both2", 50000, 53248, 2, 7);
        builder.File(pSub, "half", 90000, 90112, 2, 8);
        builder.File(builder.Root(), "otherhalf", 90000, 90112, 2, 8);
    }
    CKeptBuilder builder;
    CKeptFolder* pItem;
    CKeptFolder* pSub;
};

TEST(RemovalEstimate, CountsEntriesAndFreesAnInodeOnlyWithAllItsNames) {
    CEstimateTree tree;
    tree.builder.Finish();
    const CRemovalEstimate estimate =
        CRemovalEstimate::OfFolder(tree.builder.Tree(), *tree.pItem, "");
    EXPECT_EQ(estimate.m_nFiles, 5u);
    EXPECT_EQ(estimate.m_nFolders, 2u);
    EXPECT_EQ(estimate.m_nDiskBytes, 4096u + 20480u + 53248u);
    EXPECT_EQ(estimate.m_nNotFreedBytes, 90112u);
    EXPECT_EQ(estimate.m_nUnreadable, 0u);
    EXPECT_TRUE(estimate.m_mountPoints.empty());

    // The sub-folder alone holds one name of each: neither is freed.
    const CRemovalEstimate sub = CRemovalEstimate::OfFolder(tree.builder.Tree(), *tree.pSub, "");
    EXPECT_EQ(sub.m_nDiskBytes, 20480u);
    EXPECT_EQ(sub.m_nNotFreedBytes, 53248u + 90112u);
}

TEST(RemovalEstimate, TellsWhatMayStayOrIsNotCounted) {
    CEstimateTree tree;
    CKeptFolder* pLocked = tree.builder.Folder(tree.pSub, "locked");
    tree.builder.Excluded(tree.pItem, "x.tmp", EEntryKind::kFile);
    pLocked->m_bIncomplete = true;
    tree.builder.Finish();
    // Mounts at and beside the item do not stay inside it; those below do, once each.
    const std::string strTable =
        "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "30 22 0:5 / /shown/item rw - tmpfs tmpfs rw\n"
        "31 22 0:6 / /shown/item/sub/locked/m rw - tmpfs tmpfs rw\n"
        "32 22 0:7 / /shown/itemx rw - tmpfs tmpfs rw\n"
        "33 22 0:8 / /shown/item/sub/locked/m rw - tmpfs tmpfs rw\n"
        "34 22 0:9 / /shown/item/sub/n\\040m rw - tmpfs tmpfs rw\n";
    const CRemovalEstimate estimate =
        CRemovalEstimate::OfFolder(tree.builder.Tree(), *tree.pItem, strTable);
    EXPECT_EQ(estimate.m_nUnreadable, 1u);
    EXPECT_EQ(estimate.m_nLeftOut, 1u);
    EXPECT_EQ(estimate.m_nFolders, 3u);
    EXPECT_EQ(estimate.m_mountPoints,
              (std::vector<std::string>{"/shown/item/sub/locked/m", "/shown/item/sub/n m"}));
}

TEST(RemovalEstimate, AFileFreesItsSpaceWhenItHasOneName) {
    CKeptEntry entry;
    entry.m_nAllocated = 8192;
    EXPECT_EQ(CRemovalEstimate::OfFile(entry).m_nDiskBytes, 8192u);
    EXPECT_EQ(CRemovalEstimate::OfFile(entry).m_nNotFreedBytes, 0u);
    entry.m_nLinks = 2;
    EXPECT_EQ(CRemovalEstimate::OfFile(entry).m_nDiskBytes, 0u);
    EXPECT_EQ(CRemovalEstimate::OfFile(entry).m_nNotFreedBytes, 8192u);
    EXPECT_EQ(CRemovalEstimate::OfFile(entry).m_nFiles, 1u);
}

}  // namespace

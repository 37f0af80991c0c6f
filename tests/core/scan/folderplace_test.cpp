// SPDX-License-Identifier: MIT
#include "scan/folderplace.h"

#include <gtest/gtest.h>

#include <string>

// A sub-folder's place, by name for the scan and by path for the update: the mount points
// below it and the lack of watching pass down, and only mount rules leave one out.
TEST(FolderPlaceTest, AChildTakesItsMountPointsAndWatchingFromItsParent) {
    CMountTree::CNode root;
    root.m_children["proc"].m_bExcluded = true;
    root.m_children["remote"].m_bUnwatched = true;
    root.m_children["remote"].m_children["deeper"];
    root.m_children["home"].m_children["user"];
    CKeptFolder kept;

    struct CCase {
        const char* m_pszParent;
        bool m_bParentUnwatched;
        const char* m_pszChild;
        bool m_bMounts;  // it has a node of its own in the mount tree
        bool m_bUnwatched;
        bool m_bLeftOut;
    };
    const CCase cases[] = {
        {"/", false, "plain", false, false, false}, {"/", false, "proc", true, false, true},
        {"/", false, "remote", true, true, false},  {"/", false, "home", true, false, false},
        {"/", true, "plain", false, true, false},  // below an unwatched file system
        {"/", true, "home", true, true, false},     {"/srv", false, "home", true, false, false},
    };
    for (const CCase& c : cases) {
        const CFolderPlace parent{&kept, c.m_pszParent, &root, c.m_bParentUnwatched};
        const std::string strPath = JoinPath(c.m_pszParent, c.m_pszChild);
        for (const CFolderPlace& child :
             {parent.NamedChild(c.m_pszChild), parent.ChildAt(c.m_pszChild, &kept)}) {
            EXPECT_EQ(child.m_pMounts != nullptr, c.m_bMounts) << strPath;
            if (c.m_bMounts) {
                EXPECT_EQ(child.m_pMounts, &root.m_children.at(c.m_pszChild)) << strPath;
            }
            EXPECT_EQ(child.m_bUnwatched, c.m_bUnwatched) << strPath;
            EXPECT_EQ(child.IsLeftOut(), c.m_bLeftOut) << strPath;
        }
        const CFolderPlace named = parent.NamedChild(c.m_pszChild);
        EXPECT_EQ(named.m_strPath, c.m_pszChild);
        EXPECT_EQ(named.m_pKept, nullptr);
        const CFolderPlace at = parent.ChildAt(c.m_pszChild, &kept);
        EXPECT_EQ(at.m_strPath, strPath);
        EXPECT_EQ(at.m_pKept, &kept);
    }
}

TEST(FolderPlaceTest, MountPointsPassDownLevelByLevelAndEndOffTheirPaths) {
    CMountTree::CNode root;
    root.m_children["remote"].m_bUnwatched = true;
    root.m_children["remote"].m_children["deeper"].m_bExcluded = true;
    const CFolderPlace top{nullptr, "/r", &root, false};

    const CFolderPlace remote = top.ChildAt("remote");
    const CFolderPlace deeper = remote.ChildAt("deeper");
    EXPECT_EQ(deeper.m_strPath, "/r/remote/deeper");
    EXPECT_TRUE(deeper.IsLeftOut());
    EXPECT_TRUE(deeper.m_bUnwatched);

    const CFolderPlace beside = remote.NamedChild("beside");  // off every mount point's path
    EXPECT_EQ(beside.m_pMounts, nullptr);
    EXPECT_TRUE(beside.m_bUnwatched);
    EXPECT_FALSE(beside.IsLeftOut());
    EXPECT_EQ(beside.NamedChild("any").m_pMounts, nullptr);
}

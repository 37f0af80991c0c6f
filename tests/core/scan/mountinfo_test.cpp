// SPDX-License-Identifier: MIT
#include "scan/mountinfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "scan/mounttree.h"

namespace {

// The table writes special characters as a backslash and three octal digits: \040 is 32, a space,
// and \134 is 92, a backslash. The doubled backslashes here are C++ escapes. The number of
// optional fields before the lone "-" varies, none in the first line and two in the second, so the
// type has to be found from the "-" and not by a fixed column. A malformed line is skipped without
// losing those after it, and the last line needs no newline.
TEST(MountInfoTest, ParsesPathsAndTypesWithEscapes) {
    const auto mounts = CMountInfo::Parse(
        "21 27 0:20 / /proc rw,relatime - proc proc rw\n"
        "35 27 8:1 / /mnt/my\\040disk\\134x rw shared:1 master:2 - ext4 /dev/sda1 rw\n"
        "garbage line\n"
        "36 27 0:30 / /media/last rw - vfat /dev/sdb1 rw");
    ASSERT_EQ(mounts.size(), 3u);
    EXPECT_EQ(mounts[0].m_strPath, "/proc");
    EXPECT_EQ(mounts[0].m_strType, "proc");
    EXPECT_EQ(mounts[1].m_strPath, "/mnt/my disk\\x");
    EXPECT_EQ(mounts[1].m_strType, "ext4");
    EXPECT_EQ(mounts[2].m_strPath, "/media/last");
}

// The mounts that decide what a tree holds: those that hold it and those inside it.
TEST(MountInfoTest, GivesTheMountsThatHoldOrLieInsideAPath) {
    // The ids run from 1 in line order, which the helper below relies on to find a line by its id.
    const std::string strTable =
        "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "2 1 0:20 / /home rw - ext4 /dev/sda2 rw\n"
        "3 2 0:21 / /home/ann/usb rw - vfat /dev/sdb1 rw\n"
        "4 2 0:22 / /home/ann\\040b rw - tmpfs tmpfs rw\n"
        "5 2 0:23 / /home/annex rw - tmpfs tmpfs rw\n"
        "6 1 0:24 / /var/lib/docker/x rw - overlay overlay rw\n";
    const auto lines = [&](std::initializer_list<int> ids) {  // the table's lines by id
        std::string strLines;
        for (const int nId : ids) {
            // Steps over nId - 1 newlines: for id 3 two searches run, and nStart ends on the first
            // character of the third line. The copy includes the newline, as the result is
            // compared with whole lines.
            std::size_t nStart = 0;
            for (int n = 1; n < nId; ++n) {
                nStart = strTable.find('\n', nStart) + 1;
            }
            strLines += strTable.substr(nStart, strTable.find('\n', nStart) + 1 - nStart);
        }
        return strLines;
    };
    // A mount concerns a path if it is the path, lies above it or lies below it. For "/home/ann"
    // that is / and /home above and the usb mount below. Paths are given unescaped, so "/home/ann
    // b" has to match the line that spells it with \040. Everything lies below "/", so the whole
    // table comes back.
    const struct {
        const char* pszPath;
        std::string expected;
    } cases[] = {
        {"/home/ann", lines({1, 2, 3})},  // not "ann b" nor "annex"
        {"/home/ann/usb", lines({1, 2, 3})},
        {"/home/ann/usb/photos", lines({1, 2, 3})},
        {"/home/ann b", lines({1, 2, 4})},
        {"/", strTable},
        {"/srv", lines({1})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CMountInfo::Concerning(strTable, c.pszPath), c.expected) << c.pszPath;
    }
}

// The mount whose file system a path lies on: the deepest point above it, the last of equals.
TEST(MountInfoTest, GivesTheMountThatHoldsAPath) {
    const std::string strTable =
        "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "2 1 0:20 / /srv rw - nfs4 server:/srv rw\n"
        "3 2 0:21 / /srv/a\\040b rw - tmpfs tmpfs rw\n"
        "4 2 0:22 / /srv/a\\040b rw - fuse.sshfs host: rw\n"
        "5 1 0:23 / /srv/x/deep rw - vfat /dev/sdb1 rw\n";
    const struct {
        const char* pszPath;
        const char* pszMount;
        const char* pszType;
    } cases[] = {
        {"/", "/", "ext4"},
        {"/srv", "/srv", "nfs4"},
        {"/srv/a", "/srv", "nfs4"},
        {"/srv/a b/file", "/srv/a b", "fuse.sshfs"},  // the later of two on one point
        {"/srv/a bc", "/srv", "nfs4"},                // a name that only begins like it
        {"/srv/x", "/srv", "nfs4"},                   // above a deeper mount, not in it
        {"/srv/x/deep/y", "/srv/x/deep", "vfat"},
    };
    for (const auto& c : cases) {
        const auto mount = CMountInfo::Holding(strTable, c.pszPath);
        // Fatal, because the lines below dereference the result.
        ASSERT_TRUE(mount.has_value()) << c.pszPath;
        EXPECT_EQ(mount->m_strPath, c.pszMount) << c.pszPath;
        EXPECT_EQ(mount->m_strType, c.pszType) << c.pszPath;
    }
    // Without a line for "/" nothing holds /home, and the result is empty instead of the nearest
    // guess.
    EXPECT_FALSE(CMountInfo::Holding("2 1 0:20 / /srv rw - nfs4 server:/srv rw\n", "/home"));
}

TEST(MountInfoTest, KnowsTheKernelPseudoFileSystems) {
    for (const char* pszType :
         {"proc", "sysfs", "devtmpfs", "cgroup", "cgroup2", "debugfs", "tracefs", "securityfs",
          "pstore", "bpf", "configfs", "fusectl", "efivarfs"}) {
        EXPECT_TRUE(CMountInfo::IsPseudoFileSystem(pszType)) << pszType;
    }
    // tmpfs has no disk behind it but holds real files, so it is not among the pseudo file
    // systems.
    for (const char* pszType : {"ext4", "tmpfs", "xfs", "nfs", "fuse.sshfs", "overlay", ""}) {
        EXPECT_FALSE(CMountInfo::IsPseudoFileSystem(pszType)) << pszType;
    }
}

// Changes made elsewhere never reach inotify on these: a kept tree must not trust them.
TEST(MountTreeTest, KnowsWhichFileSystemsInotifyCannotFollow) {
    // FUSE types appear bare or with a subtype after a dot, such as "fuse.sshfs", and both forms
    // count.
    for (const char* pszType : {"nfs", "nfs4", "cifs", "smb3", "9p", "ceph", "fuse", "fuseblk",
                                "fuse.sshfs", "fuse.rclone", "glusterfs", "virtiofs"}) {
        EXPECT_TRUE(CMountInfo::IsUnwatchedFileSystem(pszType)) << pszType;
    }
    // "fusectl" begins with "fuse" but is a kernel file system, so a test for the bare prefix
    // would be wrong.
    for (const char* pszType : {"ext4", "tmpfs", "xfs", "btrfs", "overlay", "proc", "fusectl"}) {
        EXPECT_FALSE(CMountInfo::IsUnwatchedFileSystem(pszType)) << pszType;
    }
    const auto mounts = CMountInfo::Parse(
        "20 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "30 20 0:40 / /srv rw - nfs4 server:/srv rw\n"
        "31 30 0:41 / /srv/data/cache rw - tmpfs tmpfs rw\n"
        "32 20 0:42 / /home/u/remote rw - fuse.sshfs host: rw\n");
    // Gives no identity for any folder: whether a mount is unwatched must follow from its type
    // alone.
    const auto noIdentity = [](const std::string&, CFolderIdentity&) { return false; };
    // /home/u lies on the ext4 mount at /, so the root is watched although a mount inside it is
    // not.
    const CMountTree home("/home/u", mounts, noIdentity);
    EXPECT_FALSE(home.IsRootUnwatched());
    ASSERT_NE(CMountTree::FindChild(home.Root(), "remote"), nullptr);
    EXPECT_TRUE(CMountTree::FindChild(home.Root(), "remote")->m_bUnwatched);
    // /srv/data is no mount point itself and takes its answer from /srv above it. The tmpfs inside
    // has its own: being unwatched is not inherited by a mount of another type.
    const CMountTree srv("/srv/data", mounts, noIdentity);
    EXPECT_TRUE(srv.IsRootUnwatched());  // inside the nfs4 mount
    EXPECT_FALSE(CMountTree::FindChild(srv.Root(), "cache")->m_bUnwatched);
    EXPECT_FALSE(CMountTree("/", mounts, noIdentity).IsRootUnwatched());
}

TEST(MountTreeTest, HoldsOnlyMountsBelowTheRootAndTheTopmostMountWins) {
    // Two mounts share /home/u/proc, the tmpfs on top, so that point must not be excluded for the
    // proc file system it hides. /home/user2 only begins like the root's path and is not below it.
    const auto mounts = CMountInfo::Parse(
        "1 0 0:1 / / rw - ext4 a rw\n"
        "2 1 0:2 / /home/u/proc rw - proc p rw\n"
        "3 1 0:3 / /home/u/proc rw - tmpfs t rw\n"
        "4 1 0:4 / /home/u/a/b/sys rw - sysfs s rw\n"
        "5 1 0:5 / /home/user2 rw - proc p rw\n");
    const CMountTree tree("/home/u", mounts, [](const std::string&, CFolderIdentity& identity) {
        // Kept between calls, so each folder asked about gets a new identity and none can pass for
        // an ancestor of itself.
        static std::uint64_t s_nNext = 0;
        identity = {1, ++s_nNext};
        return true;
    });
    ASSERT_NE(tree.Root(), nullptr);
    // "a" is no mount point: it and "b" are there only as steps on the way to "sys".
    EXPECT_EQ(tree.Root()->m_children.size(), 2u);  // "proc" and "a", not "user2"
    const auto* pProc = CMountTree::FindChild(tree.Root(), "proc");
    ASSERT_NE(pProc, nullptr);
    EXPECT_FALSE(pProc->m_bExcluded);
    // FindChild gives null for a null parent, as checked below, so a missing step anywhere in the
    // chain ends in the assertion and not in a crash.
    const auto* pSys = CMountTree::FindChild(
        CMountTree::FindChild(CMountTree::FindChild(tree.Root(), "a"), "b"), "sys");
    ASSERT_NE(pSys, nullptr);
    EXPECT_TRUE(pSys->m_bExcluded);
    EXPECT_EQ(CMountTree::FindChild(tree.Root(), "user2"), nullptr);
    EXPECT_EQ(CMountTree::FindChild(nullptr, "a"), nullptr);

    const CMountTree none("/srv", mounts,
                          [](const std::string&, CFolderIdentity&) { return false; });
    // With no mount below the root there is no tree at all, so callers must expect a null root.
    EXPECT_EQ(none.Root(), nullptr);
}

TEST(MountTreeTest, ABindMountOfAnAncestorIsALoop) {
    // All of these are ext4, so none is excluded for its type and only the identities can tell a
    // loop.
    const auto mounts = CMountInfo::Parse(
        "1 0 0:1 / / rw - ext4 a rw\n"
        "2 1 0:1 /srv /srv/data/loop rw - ext4 a rw\n"
        "3 1 0:1 / /srv/data/root rw - ext4 a rw\n"
        "4 1 0:9 / /srv/data/other rw - ext4 b rw\n");
    const CMountTree tree(
        "/srv/data", mounts, [](const std::string& strPath, CFolderIdentity& identity) {
            // "loop" has the identity of /srv and "root" that of /, both above the tree's own root
            // /srv/data. The search for a loop therefore has to go past that root up to "/", or a
            // scan would enter its own ancestors again.
            const std::uint64_t nInode = strPath == "/srv/data/loop"   ? 10
                                         : strPath == "/srv/data/root" ? 2
                                         : strPath == "/"              ? 2
                                         : strPath == "/srv"           ? 10
                                                             : std::hash<std::string>{}(strPath);
            identity = {1, nInode};
            return true;
        });
    EXPECT_TRUE(CMountTree::FindChild(tree.Root(), "loop")->m_bExcluded);
    EXPECT_TRUE(CMountTree::FindChild(tree.Root(), "root")->m_bExcluded);
    EXPECT_FALSE(CMountTree::FindChild(tree.Root(), "other")->m_bExcluded);
}

// Only the mounts that decide what the tree holds count, and a line that changed in place (a
// remount) counts as one that went and came.
TEST(MountTreeTest, GivesTheMountPointsThatCameOrWentWhereTheyConcernTheTree) {
    // Both lines hold /home/ann/tree, so a change to either concerns the tree.
    const std::string strBase =
        "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "2 1 0:20 / /home rw - ext4 /dev/sda2 rw\n";
    const std::string strInside = "7 2 0:30 / /home/ann/tree/mnt rw - tmpfs brask rw\n";
    // The points listed are the mounts that came or went, not the folders that changed. A remount
    // alters the line of /home, which both goes and comes, yet /home is expected once. A mount
    // over /home/ann counts because it hides the tree below it, while /home/ann/tree2 shares only
    // the beginning of the name.
    const struct {
        const char* pszCase;
        std::string strBefore;
        std::string strNow;
        std::vector<std::string> changed;
    } cases[] = {
        {"nothing changed", strBase + strInside, strBase + strInside, {}},
        {"one came inside", strBase, strBase + strInside, {"/home/ann/tree/mnt"}},
        {"one went inside", strBase + strInside, strBase, {"/home/ann/tree/mnt"}},
        {"one came elsewhere",
         strBase,
         strBase + "8 1 0:31 / /media/usb rw - vfat /dev/sdb1 rw\n",
         {}},
        {"one came beside the tree",
         strBase,
         strBase + "8 2 0:31 / /home/ann/tree2 rw - tmpfs t rw\n",
         {}},
        {"the one holding it remounted",
         strBase,
         "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n2 1 0:20 / /home ro - ext4 /dev/sda2 ro\n",
         {"/home"}},
        {"one came over a folder above",
         strBase,
         strBase + "9 2 0:32 / /home/ann rw - tmpfs t rw\n",
         {"/home/ann"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> changed =
            CMountTree::ChangedMountPoints(c.strBefore, c.strNow, {"/home/ann/tree"});
        // Sorted so that the comparison does not depend on the order in which the points are
        // returned.
        std::sort(changed.begin(), changed.end());
        EXPECT_EQ(changed, c.changed) << c.pszCase;
    }
}

}  // namespace

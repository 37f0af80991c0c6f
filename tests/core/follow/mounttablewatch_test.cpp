// SPDX-License-Identifier: MIT
#include "follow/mounttablewatch.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// A mount and an unmount are each told once, and reading the table quiets it again. In a
// mount namespace of the test's own, so that the mounts of tests running beside it do not
// show.
TEST(MountTableWatchTest, TellsOfEachMountAndUnmountOnce) {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr)) {
        GTEST_SKIP() << "cannot have a mount namespace of its own here (needs root)";
    }
    CMountTableWatch watch;
    ASSERT_GE(watch.GetDescriptor(), 0);
    EXPECT_FALSE(watch.TakeChange());
    char szFolder[] = "/tmp/brask-mount-XXXXXX";
    ASSERT_NE(mkdtemp(szFolder), nullptr);
    if (mount("brask-test", szFolder, "tmpfs", 0, "size=1m") != 0) {
        fs::remove(szFolder);
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    }
    const bool bToldOfMount = watch.TakeChange();
    const bool bQuietAfter = !watch.TakeChange();
    const bool bUnmounted = umount(szFolder) == 0;
    EXPECT_TRUE(bToldOfMount);
    EXPECT_TRUE(bQuietAfter);
    ASSERT_TRUE(bUnmounted);
    EXPECT_TRUE(watch.TakeChange());
    EXPECT_FALSE(watch.TakeChange());
    fs::remove(szFolder);
}

}  // namespace

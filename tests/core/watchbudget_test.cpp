// SPDX-License-Identifier: MIT
#include "watchbudget.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A /proc of the test's own: an inotify descriptor's watches are the "inotify wd:" lines of
// its information; other descriptors and other users' processes count nothing.
TEST(WatchBudgetTest, CountsTheWatchLinesOfTheUsersInotifyDescriptors) {
    char szProc[] = "/tmp/brask-proc-XXXXXX";
    ASSERT_NE(mkdtemp(szProc), nullptr);
    const fs::path proc = szProc;
    auto addDescriptor = [&](const std::string& strProcess, int nDescriptor, const char* pszTarget,
                             int nWatchLines) {
        fs::create_directories(proc / strProcess / "fd");
        fs::create_directories(proc / strProcess / "fdinfo");
        fs::create_symlink(pszTarget, proc / strProcess / "fd" / std::to_string(nDescriptor));
        std::ofstream info(proc / strProcess / "fdinfo" / std::to_string(nDescriptor));
        info << "pos:\t0\nflags:\t02004000\nmnt_id:\t15\nino:\t1057\n";
        for (int i = 1; i <= nWatchLines; ++i) {
            info << "inotify wd:" << i << " ino:a0b sdev:fd00001 mask:fce ignored_mask:0 "
                 << "fhandle-bytes:8 fhandle-type:1 f_handle:0b0a00000000\n";
        }
    };
    addDescriptor("100", 3, "anon_inode:inotify", 3);
    addDescriptor("100", 4, "/dev/null", 2);
    addDescriptor("100", 7, "anon_inode:inotify", 1);
    addDescriptor("321", 5, "anon_inode:inotify", 4);
    fs::create_directories(proc / "self");  // not a process number
    EXPECT_EQ(CWatchBudget::CountUserWatches(geteuid(), proc), 3u + 1 + 4);
    EXPECT_EQ(CWatchBudget::CountUserWatches(geteuid() + 4242, proc), 0u);

    fs::create_directories(proc / "sys/fs/inotify");
    std::ofstream(proc / "sys/fs/inotify/max_user_watches") << "20\n";
    EXPECT_EQ(CWatchBudget::Default(proc), (20u - 8) / 2);
    std::ofstream(proc / "sys/fs/inotify/max_user_watches") << "6\n";
    EXPECT_EQ(CWatchBudget::Default(proc), 0u);  // the others hold more than the limit
    fs::remove_all(proc);
}

// The real /proc: the watches this process holds are among its user's.
TEST(WatchBudgetTest, CountsTheWatchesThisProcessHolds) {
    const int nInotify = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(nInotify, 0);
    char szBase[] = "/tmp/brask-budget-XXXXXX";
    ASSERT_NE(mkdtemp(szBase), nullptr);
    for (int i = 0; i < 5; ++i) {
        const fs::path folder = fs::path(szBase) / std::to_string(i);
        fs::create_directory(folder);
        ASSERT_GE(inotify_add_watch(nInotify, folder.c_str(), IN_CREATE), 0);
    }
    EXPECT_GE(CWatchBudget::CountUserWatches(geteuid()), 5u);
    EXPECT_TRUE(CWatchBudget::ReadUserLimit().has_value());
    close(nInotify);
    fs::remove_all(szBase);
}

// The limit as a file of a /proc of the test's own: half of what is left, none when the
// user's programs hold more than the limit, the kernel's default without a limit to read.
TEST(WatchBudgetTest, TakesHalfOfWhatTheOtherProgramsLeave) {
    char szProc[] = "/tmp/brask-proc-XXXXXX";
    ASSERT_NE(mkdtemp(szProc), nullptr);
    const fs::path proc = szProc;
    EXPECT_FALSE(CWatchBudget::ReadUserLimit(proc).has_value());
    EXPECT_EQ(CWatchBudget::Default(proc), 8192u / 2);

    fs::create_directories(proc / "sys/fs/inotify");
    std::ofstream(proc / "sys/fs/inotify/max_user_watches") << "65536\n";
    EXPECT_EQ(CWatchBudget::ReadUserLimit(proc), 65536u);
    EXPECT_EQ(CWatchBudget::Default(proc), 65536u / 2);  // no process in this /proc
    fs::remove_all(proc);
}

}  // namespace

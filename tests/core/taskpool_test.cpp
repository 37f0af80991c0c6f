// SPDX-License-Identifier: MIT
#include "taskpool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

namespace {

// Each task spawns two more until the depth runs out: a binary tree of tasks.
void SpawnTree(CTaskPool& pool, std::atomic<int>& nRun, int nDepth) {
    ++nRun;
    if (nDepth == 0) {
        return;
    }
    for (int i = 0; i < 2; ++i) {
        pool.Submit([&pool, &nRun, nDepth] { SpawnTree(pool, nRun, nDepth - 1); });
    }
}

TEST(TaskPoolTest, WaitReturnsAfterEveryNestedTaskRan) {
    for (int nThreads : {1, 2, 7}) {
        CTaskPool pool(nThreads);
        std::atomic<int> nRun{0};
        pool.Submit([&] { SpawnTree(pool, nRun, 12); });
        pool.Wait();
        EXPECT_EQ(nRun.load(), (1 << 13) - 1) << nThreads << " threads";
        // The pool serves another round after going idle.
        nRun = 0;
        pool.Submit([&] { SpawnTree(pool, nRun, 3); });
        pool.Wait();
        EXPECT_EQ(nRun.load(), 15);
    }
}

TEST(TaskPoolTest, IdleWorkersStealQueuedWork) {
    CTaskPool pool(4);
    std::mutex mutex;
    std::set<std::thread::id> threads;
    std::atomic<int> nStarted{0};
    std::thread::id blocked;
    pool.Submit([&] {
        blocked = std::this_thread::get_id();
        // Queue work on this worker only, then block it: the others must take the work.
        for (int i = 0; i < 3; ++i) {
            pool.Submit([&] {
                ++nStarted;
                std::lock_guard lock(mutex);
                threads.insert(std::this_thread::get_id());
            });
        }
        while (nStarted.load() < 3) {
            std::this_thread::yield();
        }
    });
    pool.Wait();
    EXPECT_EQ(nStarted.load(), 3);
    EXPECT_EQ(threads.count(blocked), 0u);
}

TEST(TaskPoolTest, WaitForTimesOutWhileWorkRuns) {
    CTaskPool pool(2);
    std::atomic<bool> bRelease{false};
    pool.Submit([&] {
        while (!bRelease.load()) {
            std::this_thread::yield();
        }
    });
    EXPECT_FALSE(pool.WaitFor(std::chrono::milliseconds(20)));
    bRelease = true;
    EXPECT_TRUE(pool.WaitFor(std::chrono::seconds(30)));
}

}  // namespace

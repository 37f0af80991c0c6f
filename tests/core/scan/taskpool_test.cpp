// SPDX-License-Identifier: MIT
#include "scan/taskpool.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

// AddressSanitizer ends the program when an allocation fails, instead of failing it.
#if defined(__SANITIZE_ADDRESS__)
#define BRASK_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRASK_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

// Whether the pool's done descriptor is readable within nTimeoutMs.
bool IsDone(CTaskPool& pool, int nTimeoutMs) {
    pollfd done{pool.GetDoneDescriptor(), POLLIN, 0};
    return poll(&done, 1, nTimeoutMs) == 1 && (done.revents & POLLIN) != 0;
}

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

// A worker that queues one task and then stays busy until it has run: only another worker
// can take it, and none may sleep through it.
TEST(TaskPoolTest, ATaskQueuedBehindABusyWorkerIsTakenByAnother) {
    for (int nRound = 0; nRound < 50; ++nRound) {
        CTaskPool pool(3);
        std::atomic<bool> bRan{false};
        pool.Submit([&] {
            pool.Submit([&] { bRan = true; });
            while (!bRan.load()) {
                std::this_thread::yield();
            }
        });
        pool.Wait();
        EXPECT_TRUE(bRan.load());
    }
}

// In a child process whose address space leaves no room for another thread's stack, the
// pool starts as many workers as fit (maybe none) and still runs every task.
TEST(TaskPoolTest, RunsEveryTaskWhenThreadsCannotStart) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer reserves more address space than the limit would leave";
#else
    for (const long nRoomMiB : {1L, 20L}) {
        const pid_t nChild = fork();
        ASSERT_GE(nChild, 0);
        if (nChild == 0) {
            long nPages = 0;
            std::FILE* pStatm = std::fopen("/proc/self/statm", "r");
            if (pStatm == nullptr || std::fscanf(pStatm, "%ld", &nPages) != 1) {
                _exit(3);
            }
            std::fclose(pStatm);
            const rlim_t nLimit = static_cast<rlim_t>(nPages * sysconf(_SC_PAGESIZE)) +
                                  static_cast<rlim_t>(nRoomMiB) * 1024 * 1024;
            const rlimit limit{nLimit, nLimit};
            setrlimit(RLIMIT_AS, &limit);
            CTaskPool pool(8);
            std::atomic<int> nRun{0};
            pool.Submit([&] { SpawnTree(pool, nRun, 10); });
            pool.Wait();
            const int nThreads = pool.GetThreadCount();
            _exit(nRun.load() == (1 << 11) - 1 && nThreads < 8 ? 0 : 1);
        }
        int nStatus = 0;
        waitpid(nChild, &nStatus, 0);
        EXPECT_TRUE(WIFEXITED(nStatus)) << nRoomMiB << " MiB";
        EXPECT_EQ(WEXITSTATUS(nStatus), 0) << nRoomMiB << " MiB";
    }
#endif
}

// In a child process whose address space runs out while a task queues more, the Submit that
// finds no memory throws, and the pool still comes to rest: Wait hands on the exception
// instead of waiting for a task that was never queued.
TEST(TaskPoolTest, ASubmitThatRunsOutOfMemoryIsNotWaitedFor) {
#ifdef BRASK_ADDRESS_SANITIZER
    GTEST_SKIP() << "the sanitizer ends the program when an allocation fails";
#endif
    const pid_t nChild = fork();
    ASSERT_GE(nChild, 0);
    if (nChild == 0) {
        alarm(120);  // a pool that never comes to rest fails the test instead of hanging it
        CTaskPool pool(2);
        long nPages = 0;
        std::FILE* pStatm = std::fopen("/proc/self/statm", "r");
        if (pStatm == nullptr || std::fscanf(pStatm, "%ld", &nPages) != 1) {
            _exit(3);
        }
        std::fclose(pStatm);
        const rlim_t nLimit =
            static_cast<rlim_t>(nPages * sysconf(_SC_PAGESIZE)) + rlim_t{20} * 1024 * 1024;
        const rlimit limit{nLimit, nLimit};
        setrlimit(RLIMIT_AS, &limit);
        std::atomic<bool> bGo{false};
        pool.Submit([&] {
            try {
                for (;;) {  // the queued tasks wait, so the queue only grows
                    pool.Submit([&] {
                        while (!bGo.load()) {
                            std::this_thread::yield();
                        }
                    });
                }
            } catch (const std::bad_alloc&) {
                bGo = true;
                throw;
            }
        });
        try {
            pool.Wait();
        } catch (const std::bad_alloc&) {
            _exit(0);
        }
        _exit(1);
    }
    int nStatus = 0;
    waitpid(nChild, &nStatus, 0);
    EXPECT_TRUE(WIFEXITED(nStatus)) << "signal " << (WIFSIGNALED(nStatus) ? WTERMSIG(nStatus) : 0);
    EXPECT_EQ(WEXITSTATUS(nStatus), 0);
}

TEST(TaskPoolTest, AnExceptionOfATaskReachesTheWaiterAndThePoolGoesOn) {
    for (int nThreads : {1, 3}) {
        CTaskPool pool(nThreads);
        std::atomic<int> nRun{0};
        pool.Submit([&] {
            SpawnTree(pool, nRun, 4);
            throw std::bad_alloc();
        });
        EXPECT_THROW(pool.Wait(), std::bad_alloc);
        EXPECT_EQ(nRun.load(), 31);  // the other tasks still ran
        pool.Submit([&] { SpawnTree(pool, nRun, 2); });
        EXPECT_NO_THROW(pool.Wait());
        EXPECT_EQ(nRun.load(), 38);
    }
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

// Workers that find no memory for what they take before any task leave the pool; those
// left, or the waiting thread once none is, still run every task.
TEST(TaskPoolTest, WorkersThatCannotPrepareLeaveThePool) {
    struct CCase {
        int m_nThreads;
        int m_nFailing;  // the first workers to prepare fail
    };
    for (const CCase& test : {CCase{4, 0}, CCase{4, 1}, CCase{4, 3}, CCase{4, 4}, CCase{1, 1}}) {
        SCOPED_TRACE(std::to_string(test.m_nFailing) + " of " + std::to_string(test.m_nThreads));
        std::atomic<int> nPrepared{0};
        std::atomic<bool> bOnCaller{false};
        const std::thread::id caller = std::this_thread::get_id();
        CTaskPool pool(test.m_nThreads, [&] {
            bOnCaller = bOnCaller || std::this_thread::get_id() == caller;
            if (nPrepared++ < test.m_nFailing) {
                throw std::bad_alloc();
            }
        });
        EXPECT_EQ(nPrepared.load(),
                  test.m_nThreads);  // all of them, before the constructor returns
        EXPECT_FALSE(bOnCaller.load());
        EXPECT_EQ(pool.GetThreadCount(), test.m_nThreads - test.m_nFailing);
        std::atomic<int> nRun{0};
        pool.Submit([&] { SpawnTree(pool, nRun, 10); });
        EXPECT_NO_THROW(pool.Wait());
        EXPECT_EQ(nRun.load(), (1 << 11) - 1);
    }
}

// A worker whose task runs out of memory leaves after it, once the others ran; any other
// exception leaves the workers as they were. The last to leave hands the work to the
// waiting thread.
TEST(TaskPoolTest, AWorkerWhoseTaskRunsOutOfMemoryLeaves) {
    for (const int nThreads : {1, 3}) {
        for (const bool bOutOfMemory : {true, false}) {
            SCOPED_TRACE(std::to_string(nThreads) + (bOutOfMemory ? " bad_alloc" : " other"));
            CTaskPool pool(nThreads);
            std::atomic<int> nRun{0};
            pool.Submit([&] {
                SpawnTree(pool, nRun, 6);
                if (bOutOfMemory) {
                    throw std::bad_alloc();
                }
                throw std::runtime_error("failed");
            });
            if (bOutOfMemory) {
                EXPECT_THROW(pool.Wait(), std::bad_alloc);
            } else {
                EXPECT_THROW(pool.Wait(), std::runtime_error);
            }
            EXPECT_EQ(nRun.load(), (1 << 7) - 1);
            EXPECT_EQ(pool.GetThreadCount(), bOutOfMemory ? nThreads - 1 : nThreads);
            pool.Submit([&] { SpawnTree(pool, nRun, 8); });
            EXPECT_NO_THROW(pool.Wait());
            EXPECT_EQ(nRun.load(), (1 << 7) - 1 + (1 << 9) - 1);
            EXPECT_TRUE(pool.WaitFor(std::chrono::milliseconds(0)));
        }
    }
}

// While the last worker is busy, the waiter waits; once it has left, the waiter runs what it
// left queued and comes back within its time.
TEST(TaskPoolTest, TheWaiterTakesOverTheWorkOfTheLastWorkerToLeave) {
    CTaskPool pool(1);
    std::atomic<bool> bRelease{false};
    std::atomic<int> nRun{0};
    pool.Submit([&] {
        for (int i = 0; i < 20; ++i) {
            pool.Submit([&] { ++nRun; });
        }
        while (!bRelease.load()) {
            std::this_thread::yield();
        }
        throw std::bad_alloc();
    });
    EXPECT_FALSE(pool.WaitFor(std::chrono::milliseconds(20)));
    bRelease = true;
    EXPECT_THROW(pool.WaitFor(std::chrono::seconds(30)), std::bad_alloc);
    EXPECT_EQ(nRun.load(), 20);
    EXPECT_EQ(pool.GetThreadCount(), 0);
}

// The descriptor says that a job has ended only once its last task, nested ones included,
// has: never while one runs, whoever submitted it. A job that begins clears it, so that the
// end of the one before never shows as the end of the next, even when the next begins while
// the last worker of the one before is still on its way out.
TEST(TaskPoolTest, TheDoneDescriptorIsReadableOnceTheLastTaskOfAJobEnds) {
    for (const int nThreads : {1, 4}) {
        SCOPED_TRACE(std::to_string(nThreads) + " threads");
        CTaskPool pool(nThreads);
        EXPECT_TRUE(IsDone(pool, 0));  // no job under way
        std::atomic<bool> bRelease{false};
        std::atomic<bool> bOuterEnded{false};
        pool.Submit([&] {
            pool.Submit([&] {
                while (!bRelease.load()) {
                    std::this_thread::yield();
                }
            });
            bOuterEnded = true;
        });
        while (!bOuterEnded.load()) {
            std::this_thread::yield();
        }
        EXPECT_FALSE(IsDone(pool, 50));  // the nested task still runs
        bRelease = true;
        EXPECT_TRUE(IsDone(pool, 30'000));
        EXPECT_TRUE(pool.WaitFor(std::chrono::milliseconds(0)));

        // The waiter spins, so that it sees the pool idle the moment the count falls, before
        // the worker that ended the job has signalled it, and begins the next job at once.
        for (int nJob = 0; nJob < 2000; ++nJob) {
            std::atomic<bool> bGo{false};
            pool.Submit([&] {
                while (!bGo.load()) {
                    std::this_thread::yield();
                }
            });
            const bool bDoneEarly = IsDone(pool, 1);
            bGo = true;  // before any assertion: the task must not outlive bGo
            while (!pool.WaitFor(std::chrono::milliseconds(0))) {
            }
            ASSERT_FALSE(bDoneEarly) << "job " << nJob;
        }
        EXPECT_TRUE(IsDone(pool, 30'000));
    }
}

// A pool takes its descriptor only once asked for it, so that a scan under a tight limit of
// descriptors (the report's) has every one for its folders.
TEST(TaskPoolTest, ThePoolTakesNoDescriptorUntilOneIsAskedFor) {
    const int nLowest = open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(nLowest, 0);
    close(nLowest);
    CTaskPool pool(2);
    std::atomic<int> nRun{0};
    pool.Submit([&] { SpawnTree(pool, nRun, 4); });
    pool.Wait();
    const int nNext = open("/dev/null", O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(nNext, nLowest);
    close(nNext);
    EXPECT_EQ(pool.GetDoneDescriptor(), nLowest);
    EXPECT_TRUE(IsDone(pool, 0));  // made late, it says what it would have said
}

// With no worker left, only the waiter runs the work: the descriptor wakes it while the work
// is still queued, whether no worker ever started or the last one left.
TEST(TaskPoolTest, TheDoneDescriptorWakesTheWaiterWhenNoWorkerIsLeft) {
    struct CCase {
        const char* m_pszName;
        bool m_bNoneStarts;
    };
    for (const CCase& test : {CCase{"none prepared", true}, CCase{"the last one left", false}}) {
        SCOPED_TRACE(test.m_pszName);
        CTaskPool pool(1, [&] {
            if (test.m_bNoneStarts) {
                throw std::bad_alloc();
            }
        });
        std::atomic<int> nRun{0};
        pool.Submit([&] {
            for (int i = 0; i < 20; ++i) {
                pool.Submit([&] { ++nRun; });
            }
            if (!test.m_bNoneStarts) {
                throw std::bad_alloc();  // the worker leaves after it
            }
        });
        ASSERT_TRUE(IsDone(pool, 30'000));
        EXPECT_EQ(pool.GetThreadCount(), 0);
        EXPECT_EQ(nRun.load(), 0);  // what is queued waits for the waiter
        if (test.m_bNoneStarts) {
            EXPECT_NO_THROW(pool.Wait());
        } else {
            EXPECT_THROW(pool.Wait(), std::bad_alloc);
        }
        EXPECT_EQ(nRun.load(), 20);
    }
}

}  // namespace

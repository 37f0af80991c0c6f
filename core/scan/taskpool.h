// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/donesignal.h"

// A fixed set of worker threads that steal work from each other. A task submitted from a
// worker goes to the back of that worker's own queue, which it serves last-in first-out
// (depth first, few folders open at once); an idle worker steals from the front of
// another's queue, where the oldest and so usually the largest pieces of work wait.
class CTaskPool {
public:
    using Task = std::function<void()>;

    // Starts nThreads workers, or as many as the system lets start (none: the threads that
    // wait run the tasks). Each worker runs prepareWorker first, if given, to take what it
    // needs of its own (buffers, its malloc arena); one that finds no memory for it
    // (std::bad_alloc) leaves the pool. Returns once every worker has prepared or left.
    explicit CTaskPool(int nThreads, Task prepareWorker = nullptr);
    ~CTaskPool();
    CTaskPool(const CTaskPool&) = delete;
    CTaskPool& operator=(const CTaskPool&) = delete;

    // Queues task; throws std::bad_alloc, leaving the pool as it was, when memory runs out.
    void Submit(Task task);
    // Blocks until every submitted task, and every task they submitted, has finished. When
    // a task threw, the first exception is thrown here (once the pool is idle). A worker
    // whose task ran out of memory (std::bad_alloc) leaves the pool after it, giving back
    // its stack: the work after it has that much more room.
    void Wait();
    // As Wait, but gives up after timeout; true when the pool is idle.
    bool WaitFor(std::chrono::milliseconds timeout);
    // Readable while no job is under way: from the end of the last task (with every task
    // that tasks submitted) until the next job's first Submit. Readable too while no worker
    // is left and WaitFor must run the work itself. An event loop sleeps on it and calls
    // WaitFor when it wakes. Made at the first call (see CDoneSignal), which throws
    // std::system_error when no descriptor is left.
    int GetDoneDescriptor() { return m_done.GetDescriptor(); }
    // Whether queued work falls short of keeping every worker busy: a hint that splitting
    // a piece of work would pay off.
    bool IsHungry() const;
    // The workers that did start and have not left.
    int GetThreadCount() const { return m_nWorking.load(); }

private:
    struct CWorker {
        std::mutex m_mutex;
        std::deque<Task> m_tasks;
    };

    void RunWorker(std::size_t nIndex, const Task& prepareWorker);
    bool PrepareWorker(const Task& prepareWorker);
    void LeavePool();
    bool RunQueuedTasks(std::chrono::steady_clock::time_point deadline);
    bool TakeTask(std::size_t nIndex, Task& task);
    bool RunTask(Task& task);
    void KeepFailure();
    void FinishTask();
    void SignalIfNoWorker();
    void RethrowFailure();

    std::vector<std::unique_ptr<CWorker>> m_workers;
    std::vector<std::thread> m_threads;
    std::atomic<std::size_t> m_nNextQueue{0};  // round robin for tasks from outside the pool
    std::atomic<long> m_nQueued{0};            // tasks waiting in some queue
    std::atomic<long> m_nUnfinished{0};        // tasks submitted and not yet finished
    std::atomic<int> m_nSleeping{0};
    std::atomic<int> m_nWorking{0};  // workers started that have not left
    int m_nPreparing = 0;            // guarded by m_mutex
    std::atomic<bool> m_bStopping{false};
    std::mutex m_mutex;  // guards the sleeps on the two condition variables
    std::condition_variable m_cvWork;
    std::condition_variable m_cvIdle;
    std::exception_ptr m_pFailure;  // guarded by m_mutex
    // Raised and cleared under m_mutex, so that the end of one job never shows in the next.
    CDoneSignal m_done;
};

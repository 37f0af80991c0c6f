// SPDX-License-Identifier: MIT
#include "scan/taskpool.h"

#include <algorithm>
#include <new>
#include <system_error>

namespace {

// The pool and worker that the calling thread belongs to, if any.
thread_local const CTaskPool* t_pPool = nullptr;
thread_local std::size_t t_nWorker = 0;

}  // namespace

CTaskPool::CTaskPool(int nThreads, Task prepareWorker) {
    m_done.Raise();  // idle
    const std::size_t nCount = nThreads < 1 ? 1 : static_cast<std::size_t>(nThreads);
    for (std::size_t i = 0; i < nCount; ++i) {
        m_workers.push_back(std::make_unique<CWorker>());
    }
    m_threads.reserve(nCount);
    // Threads may not start when memory or the process limit runs short: the pool then
    // works with those that did, or with the waiting thread alone. Queues without a
    // thread of their own are served by stealing.
    for (std::size_t i = 0; i < nCount; ++i) {
        m_nWorking.fetch_add(1);
        {
            std::lock_guard lock(m_mutex);
            ++m_nPreparing;
        }
        try {
            m_threads.emplace_back([this, i, &prepareWorker] { RunWorker(i, prepareWorker); });
        } catch (const std::system_error&) {
            m_nWorking.fetch_sub(1);
            std::lock_guard lock(m_mutex);
            --m_nPreparing;
            break;
        }
    }
    std::unique_lock lock(m_mutex);  // prepareWorker is used until then
    m_cvIdle.wait(lock, [this] { return m_nPreparing == 0; });
}

CTaskPool::~CTaskPool() {
    try {
        Wait();
    } catch (...) {  // nobody is left to tell
    }
    {
        std::lock_guard lock(m_mutex);
        m_bStopping = true;
    }
    m_cvWork.notify_all();
    for (std::thread& thread : m_threads) {
        thread.join();
    }
}

void CTaskPool::Submit(Task task) {
    if (m_nUnfinished.fetch_add(1) == 0) {
        // Only a thread outside the pool starts a job: a worker's task is unfinished itself.
        std::lock_guard lock(m_mutex);
        m_done.Clear();
    }
    const bool bFromWorker = t_pPool == this;
    const std::size_t nQueue =
        bFromWorker ? t_nWorker
                    : m_nNextQueue.fetch_add(1, std::memory_order_relaxed) % m_workers.size();
    try {
        std::lock_guard lock(m_workers[nQueue]->m_mutex);
        m_workers[nQueue]->m_tasks.push_back(std::move(task));
    } catch (...) {
        FinishTask();  // it will never run: Wait must not wait for it
        throw;
    }
    m_nQueued.fetch_add(1);
    SignalIfNoWorker();
    // Every task wakes a sleeper, even one that its own worker would run next: that worker
    // may stay busy, or wait, for long. A sleeper counts itself before it checks
    // m_nQueued, so either it sees this task or this sees it sleeping.
    if (m_nSleeping.load() > 0) {
        std::lock_guard lock(m_mutex);
        m_cvWork.notify_one();
    }
}

bool CTaskPool::IsHungry() const {
    return m_nQueued.load(std::memory_order_relaxed) < std::max(1, m_nWorking.load());
}

bool CTaskPool::TakeTask(std::size_t nIndex, Task& task) {
    {
        CWorker& own = *m_workers[nIndex];
        std::lock_guard lock(own.m_mutex);
        if (!own.m_tasks.empty()) {
            task = std::move(own.m_tasks.back());
            own.m_tasks.pop_back();
            m_nQueued.fetch_sub(1);
            return true;
        }
    }
    for (std::size_t i = 1; i < m_workers.size(); ++i) {
        CWorker& victim = *m_workers[(nIndex + i) % m_workers.size()];
        std::lock_guard lock(victim.m_mutex);
        if (!victim.m_tasks.empty()) {
            task = std::move(victim.m_tasks.front());
            victim.m_tasks.pop_front();
            m_nQueued.fetch_sub(1);
            return true;
        }
    }
    return false;
}

void CTaskPool::RunWorker(std::size_t nIndex, const Task& prepareWorker) {
    t_pPool = this;
    t_nWorker = nIndex;
    if (!PrepareWorker(prepareWorker)) {
        return;
    }
    Task task;
    for (;;) {
        if (TakeTask(nIndex, task)) {
            if (!RunTask(task)) {
                LeavePool();
                return;
            }
            continue;
        }
        std::unique_lock lock(m_mutex);
        m_nSleeping.fetch_add(1);
        m_cvWork.wait(lock, [this] { return m_nQueued.load() > 0 || m_bStopping.load(); });
        m_nSleeping.fetch_sub(1);
        if (m_bStopping && m_nQueued.load() == 0) {
            return;
        }
    }
}

// False when the worker could not take what it needs, and has left.
bool CTaskPool::PrepareWorker(const Task& prepareWorker) {
    bool bPrepared = true;
    try {
        if (prepareWorker) {
            prepareWorker();
        }
    } catch (...) {
        bPrepared = false;
    }
    {
        std::lock_guard lock(m_mutex);
        if (!bPrepared) {
            m_nWorking.fetch_sub(1);
        }
        --m_nPreparing;
    }
    m_cvIdle.notify_all();
    return bPrepared;
}

// The tasks left in this worker's queue go to the others by stealing, or to the waiting
// thread once no worker is left.
void CTaskPool::LeavePool() {
    {
        std::lock_guard lock(m_mutex);
        m_nWorking.fetch_sub(1);
    }
    SignalIfNoWorker();
    m_cvWork.notify_all();
    m_cvIdle.notify_all();
}

// A task that throws must not end the process from a worker thread: the first such
// exception is handed to whoever waits. False when it ran out of memory.
bool CTaskPool::RunTask(Task& task) {
    bool bOutOfMemory = false;
    try {
        task();
    } catch (const std::bad_alloc&) {
        bOutOfMemory = true;
        KeepFailure();
    } catch (...) {
        KeepFailure();
    }
    task = nullptr;
    FinishTask();
    return !bOutOfMemory;
}

void CTaskPool::KeepFailure() {
    std::lock_guard lock(m_mutex);
    if (!m_pFailure) {
        m_pFailure = std::current_exception();
    }
}

void CTaskPool::FinishTask() {
    if (m_nUnfinished.fetch_sub(1) == 1) {
        std::lock_guard lock(m_mutex);
        // A job begun since the count fell to 0 has cleared the signal: not for it.
        if (m_nUnfinished.load() == 0) {
            m_done.Raise();
        }
        m_cvIdle.notify_all();
    }
}

// Work that no worker is left to run waits for WaitFor: whoever sleeps on the descriptor
// must wake to call it.
void CTaskPool::SignalIfNoWorker() {
    if (m_nWorking.load() == 0) {
        std::lock_guard lock(m_mutex);
        if (m_nUnfinished.load() > 0) {
            m_done.Raise();
        }
    }
}

void CTaskPool::Wait() {
    while (!WaitFor(std::chrono::hours(1))) {
    }
}

bool CTaskPool::WaitFor(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool bIdle = false;
    for (;;) {
        if (m_nWorking.load() == 0) {
            bIdle = RunQueuedTasks(deadline);
            break;
        }
        std::unique_lock lock(m_mutex);
        m_cvIdle.wait_until(lock, deadline,
                            [this] { return m_nUnfinished.load() == 0 || m_nWorking.load() == 0; });
        bIdle = m_nUnfinished.load() == 0;
        if (bIdle || m_nWorking.load() > 0) {
            break;  // done, or the time is up while workers are on it
        }
    }
    if (bIdle) {
        RethrowFailure();
    }
    return bIdle;
}

void CTaskPool::RethrowFailure() {
    std::exception_ptr pFailure;
    {
        std::lock_guard lock(m_mutex);
        std::swap(pFailure, m_pFailure);
    }
    if (pFailure) {
        std::rethrow_exception(pFailure);
    }
}

// Without threads the waiting thread does the work itself, a task at a time, until the
// deadline has passed.
bool CTaskPool::RunQueuedTasks(std::chrono::steady_clock::time_point deadline) {
    Task task;
    while (TakeTask(0, task)) {
        RunTask(task);
        if (std::chrono::steady_clock::now() >= deadline) {
            break;
        }
    }
    return m_nUnfinished.load() == 0;
}

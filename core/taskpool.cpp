// SPDX-License-Identifier: MIT
#include "taskpool.h"

namespace {

// The pool and worker that the calling thread belongs to, if any.
thread_local const CTaskPool* t_pPool = nullptr;
thread_local std::size_t t_nWorker = 0;

// How often an idle worker looks for queued work while tasks are unfinished.
constexpr std::chrono::milliseconds kPollWhileBusy(2);

}  // namespace

CTaskPool::CTaskPool(int nThreads) {
    const std::size_t nCount = nThreads < 1 ? 1 : static_cast<std::size_t>(nThreads);
    for (std::size_t i = 0; i < nCount; ++i) {
        m_workers.push_back(std::make_unique<CWorker>());
    }
    for (std::size_t i = 0; i < nCount; ++i) {
        m_threads.emplace_back([this, i] { RunWorker(i); });
    }
}

CTaskPool::~CTaskPool() {
    Wait();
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
    m_nUnfinished.fetch_add(1);
    const bool bFromWorker = t_pPool == this;
    const std::size_t nQueue =
        bFromWorker ? t_nWorker
                    : m_nNextQueue.fetch_add(1, std::memory_order_relaxed) % m_workers.size();
    std::size_t nQueued;
    {
        std::lock_guard lock(m_workers[nQueue]->m_mutex);
        m_workers[nQueue]->m_tasks.push_back(std::move(task));
        nQueued = m_workers[nQueue]->m_tasks.size();
    }
    m_nQueued.fetch_add(1);
    // A worker's single queued task is the one it runs next: waking another thread to
    // steal it would only move the work to another core. A sleeper counts itself before it
    // checks m_nQueued, so either it sees this task or this sees it sleeping.
    if ((!bFromWorker || nQueued > 1) && m_nSleeping.load() > 0) {
        std::lock_guard lock(m_mutex);
        m_cvWork.notify_one();
    }
}

bool CTaskPool::IsHungry() const {
    return m_nQueued.load(std::memory_order_relaxed) < static_cast<long>(m_workers.size());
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

void CTaskPool::RunWorker(std::size_t nIndex) {
    t_pPool = this;
    t_nWorker = nIndex;
    Task task;
    for (;;) {
        if (TakeTask(nIndex, task)) {
            task();
            task = nullptr;
            FinishTask();
            continue;
        }
        std::unique_lock lock(m_mutex);
        m_nSleeping.fetch_add(1);
        const auto hasWork = [this] { return m_nQueued.load() > 0 || m_bStopping.load(); };
        if (m_nUnfinished.load() > 0) {
            // A worker's single queued task wakes nobody; should that worker stay busy
            // (or wait on the task), a sleeper comes back for it soon.
            m_cvWork.wait_for(lock, kPollWhileBusy, hasWork);
        } else {
            m_cvWork.wait(lock, hasWork);
        }
        m_nSleeping.fetch_sub(1);
        if (m_bStopping && m_nQueued.load() == 0) {
            return;
        }
    }
}

void CTaskPool::FinishTask() {
    if (m_nUnfinished.fetch_sub(1) == 1) {
        std::lock_guard lock(m_mutex);
        m_cvIdle.notify_all();
    }
}

void CTaskPool::Wait() {
    std::unique_lock lock(m_mutex);
    m_cvIdle.wait(lock, [this] { return m_nUnfinished.load() == 0; });
}

bool CTaskPool::WaitFor(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    return m_cvIdle.wait_for(lock, timeout, [this] { return m_nUnfinished.load() == 0; });
}

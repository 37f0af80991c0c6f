// SPDX-License-Identifier: MIT
#include "base/filereading.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

#include "base/donesignal.h"
#include "base/filedescriptor.h"
#include "base/filereadbuffer.h"

// Reads one file on a worker thread while another thread waits for it, watches it or stops it. The
// constructor hands Run a shared_ptr to the state, so the state outlives the object when the
// destructor has to leave the thread running. Run opens and checks the file, calls the reader on a
// stream over it, then publishes the outcome under m_mutex, which WaitFor, IsStopped and GetError
// take as well. The size goes through atomics instead, so GetSize takes no lock.
struct CFileReading::CState {
    CScanProgress m_progress;
    std::atomic<bool> m_bHasSize{false};
    std::atomic<std::uint64_t> m_nSize{0};
    std::mutex m_mutex;
    std::condition_variable m_ended;
    CDoneSignal m_done;  // raised with m_ended
    bool m_bEnded = false;
    bool m_bStopped = false;
    int m_nError = 0;
    std::thread m_thread;
};

CFileReading::CFileReading(const std::string& strPath, CRead read)
    : m_pState(std::make_shared<CState>()) {
    // std::thread keeps its own copies of the arguments, so the references that Run takes do not
    // point at the caller's strPath.
    m_pState->m_thread = std::thread(&CFileReading::Run, m_pState, strPath, std::move(read));
}

CFileReading::~CFileReading() {
    m_pState->m_progress.RequestAbort();
    std::unique_lock lock(m_pState->m_mutex);
    const bool bEnded = m_pState->m_bEnded;
    lock.unlock();
    // Once m_bEnded is set, Run has only its return left, so join is short. One of the two calls
    // must be made: destroying a std::thread that is still joinable calls std::terminate.
    if (bEnded) {
        m_pState->m_thread.join();
    } else {
        m_pState->m_thread.detach();  // it holds the state, and ends once its call returns
    }
}

// Opening never waits: a FIFO without a writer opens at once and is waited on in the reads,
// where a stop can end the wait.
void CFileReading::Run(const std::shared_ptr<CState>& pState, const std::string& strPath,
                       const CRead& read) {
    int nError = 0;
    bool bStopped = false;
    const CFileDescriptor file(
        ::open(strPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status {};
    if (!file.IsOpen() || ::fstat(file.Get(), &status) != 0) {
        nError = errno;
    } else if (S_ISDIR(status.st_mode)) {
        nError = EISDIR;
    } else if (!S_ISREG(status.st_mode) && !S_ISFIFO(status.st_mode)) {
        nError = ENOTSUP;
    } else {
        std::optional<std::uint64_t> nSize;
        if (S_ISREG(status.st_mode)) {
            nSize = static_cast<std::uint64_t>(status.st_size);
            // Stored before the flag: GetSize loads the flag first, so when it finds true the size
            // is already there.
            pState->m_nSize.store(*nSize);
            pState->m_bHasSize.store(true);
        }
        CFileReadBuffer buffer(file.Get(), pState->m_progress, S_ISFIFO(status.st_mode));
        std::istream in(&buffer);
        try {
            read(in, nSize);
            nError = buffer.GetError();
        } catch (const std::bad_alloc&) {
            nError = ENOMEM;  // the reader's own; nothing of it is kept
        }
        bStopped = buffer.IsStopped() || pState->m_progress.IsAbortRequested();
    }
    // Held to the end of Run, so whoever sees m_bEnded under the lock also finds the final error
    // and stop flag, and m_done already raised.
    const std::lock_guard lock(pState->m_mutex);
    pState->m_nError = nError;
    pState->m_bStopped = bStopped;
    pState->m_bEnded = true;
    pState->m_ended.notify_all();
    pState->m_done.Raise();
}

bool CFileReading::WaitFor(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_pState->m_mutex);
    return m_pState->m_ended.wait_for(lock, timeout, [this] {
        return m_pState->m_bEnded || m_pState->m_progress.IsAbortRequested();
    });
}

int CFileReading::GetDoneDescriptor() {
    return m_pState->m_done.GetDescriptor();
}

CScanProgress& CFileReading::GetProgress() {
    return m_pState->m_progress;
}

std::optional<std::uint64_t> CFileReading::GetSize() const {
    return m_pState->m_bHasSize.load() ? std::optional(m_pState->m_nSize.load()) : std::nullopt;
}

// A stop asked for after the end changes nothing that was read.
bool CFileReading::IsStopped() const {
    const std::lock_guard lock(m_pState->m_mutex);
    return m_pState->m_bEnded ? m_pState->m_bStopped : m_pState->m_progress.IsAbortRequested();
}

int CFileReading::GetError() const {
    const std::lock_guard lock(m_pState->m_mutex);
    return m_pState->m_nError;
}

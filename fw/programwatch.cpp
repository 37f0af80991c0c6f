// SPDX-License-Identifier: MIT
#include "fw/programwatch.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

namespace {

std::atomic<std::chrono::milliseconds::rep> s_nWatchMilliseconds = 5000;

std::mutex s_relayMutex;
QObject* s_pRelay = nullptr;  // guarded by s_relayMutex

// Carries failures from the watching threads to the application's thread. It is a child of
// the application object and goes with it; from then on nothing is carried, and the mutex
// keeps a thread that is handing one on from reaching a relay that is going.
class CFailureRelay : public QObject {
public:
    explicit CFailureRelay(QObject* pApp) : QObject(pApp) {}
    ~CFailureRelay() override {
        const std::lock_guard lock(s_relayMutex);
        if (s_pRelay == this) {
            s_pRelay = nullptr;
        }
    }
    CFailureRelay(const CFailureRelay&) = delete;
    CFailureRelay& operator=(const CFailureRelay&) = delete;

    // Makes one for the application, from its own thread only.
    static void Ensure() {
        QCoreApplication* pApp = QCoreApplication::instance();
        if (pApp == nullptr || QThread::currentThread() != pApp->thread()) {
            return;
        }
        const std::lock_guard lock(s_relayMutex);
        if (s_pRelay == nullptr) {
            s_pRelay = new CFailureRelay(pApp);
        }
    }
    // Runs fn on the application's thread when its event loop next runs; from any thread.
    static void Post(std::function<void()> fn) {
        const std::lock_guard lock(s_relayMutex);
        if (s_pRelay != nullptr) {
            QMetaObject::invokeMethod(s_pRelay, std::move(fn), Qt::QueuedConnection);
        }
    }
};

// The last kMaxErrorBytes of what the program wrote to the buffer. The buffer and the
// program's standard error are one open file, so its offset is how much was written.
std::string ReadError(int fdError) {
    if (fdError < 0) {
        return {};
    }
    const off_t nWritten = lseek(fdError, 0, SEEK_CUR);
    const off_t nEnd = std::min(nWritten, static_cast<off_t>(CProgramWatch::kCaptureBytes));
    const off_t nStart = std::max(off_t(0), nEnd - off_t(CProgramWatch::kMaxErrorBytes));
    if (nEnd <= nStart) {
        return {};
    }
    std::string strError(static_cast<std::size_t>(nEnd - nStart), '\0');
    const ssize_t nRead = pread(fdError, strError.data(), strError.size(), nStart);
    strError.resize(static_cast<std::size_t>(std::max(nRead, ssize_t(0))));
    return strError;
}

}  // namespace

int CProgramWatch::MakeErrorBuffer() {
    const int fd = memfd_create("brask-helper-stderr", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) {
        return -1;
    }
    // Sized once and sealed: no page is taken until written, and it never grows.
    if (ftruncate(fd, kCaptureBytes) != 0 ||
        fcntl(fd, F_ADD_SEALS, F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

void CProgramWatch::Watch(pid_t pid, std::string strProgram, int fdError,
                          FailureHandler onFailure) {
    CFailureRelay::Ensure();
    const auto started = std::chrono::steady_clock::now();
    // The program may outlive us or run for hours: the thread is not joined, so that the
    // user interface never waits for it, and it reaps the program whenever it ends.
    std::thread([pid, strProgram = std::move(strProgram), fdError, onFailure = std::move(onFailure),
                 started] {
        int nStatus = 0;
        if (CProgramWatch::WaitFor(pid, &nStatus) == pid && onFailure &&
            IsEarlyFailure(nStatus, std::chrono::steady_clock::now() - started)) {
            CProgramFailure failure{strProgram, WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : 0,
                                    WIFSIGNALED(nStatus) ? WTERMSIG(nStatus) : 0,
                                    ReadError(fdError)};
            CFailureRelay::Post([onFailure, failure = std::move(failure)] { onFailure(failure); });
        }
        if (fdError >= 0) {
            close(fdError);
        }
    }).detach();
}

bool CProgramWatch::IsEarlyFailure(int nStatus, std::chrono::steady_clock::duration elapsed) {
    const bool bFailed = (WIFEXITED(nStatus) && WEXITSTATUS(nStatus) != 0) || WIFSIGNALED(nStatus);
    return bFailed && elapsed < GetWatchTime();
}

std::chrono::milliseconds CProgramWatch::GetWatchTime() {
    return std::chrono::milliseconds(s_nWatchMilliseconds.load());
}

void CProgramWatch::SetWatchTime(std::chrono::milliseconds watchTime) {
    s_nWatchMilliseconds = watchTime.count();
}

pid_t CProgramWatch::WaitFor(pid_t pid, int* pStatus) {
    pid_t nResult;
    do {
        nResult = waitpid(pid, pStatus, 0);
    } while (nResult < 0 && errno == EINTR);
    return nResult;
}

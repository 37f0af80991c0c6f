// SPDX-License-Identifier: MIT
#include "fw/processlauncher.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <utility>

namespace {

CProcessLauncher* s_pLauncher = nullptr;

// How long Capture waits for a query program before giving up on it.
constexpr auto kCaptureTimeout = std::chrono::seconds(5);

std::vector<char*> MakeArgv(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& strArg : argv) {
        args.push_back(const_cast<char*>(strArg.c_str()));
    }
    args.push_back(nullptr);
    return args;
}

// The spawn set-up both ways of starting share: standard input from /dev/null, so a child
// never reads the terminal we may have been started from, and default signal dispositions
// and an empty signal mask, so it does not inherit what the program ignores or blocks.
class CSpawnSetup {
public:
    explicit CSpawnSetup(short nExtraFlags) {
        posix_spawn_file_actions_init(&m_actions);
        posix_spawn_file_actions_addopen(&m_actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawnattr_init(&m_attr);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&m_attr, &none);
        sigset_t all;
        sigfillset(&all);
        posix_spawnattr_setsigdefault(&m_attr, &all);
        posix_spawnattr_setflags(&m_attr, static_cast<short>(POSIX_SPAWN_SETSIGMASK |
                                                             POSIX_SPAWN_SETSIGDEF | nExtraFlags));
    }
    ~CSpawnSetup() {
        posix_spawnattr_destroy(&m_attr);
        posix_spawn_file_actions_destroy(&m_actions);
    }
    CSpawnSetup(const CSpawnSetup&) = delete;
    CSpawnSetup& operator=(const CSpawnSetup&) = delete;

    posix_spawn_file_actions_t* Actions() { return &m_actions; }

    // posix_spawnp's own result: 0, or the errno value of the failed start. glibc reports
    // a failed exec here too, so a missing program comes back as ENOENT.
    int Spawn(pid_t& pid, const std::vector<std::string>& argv) {
        std::vector<char*> args = MakeArgv(argv);
        return posix_spawnp(&pid, args[0], &m_actions, &m_attr, args.data(), environ);
    }

private:
    posix_spawn_file_actions_t m_actions;
    posix_spawnattr_t m_attr;
};

}  // namespace

CProcessLauncher& CProcessLauncher::Get() {
    static CProcessLauncher s_realLauncher;
    return s_pLauncher ? *s_pLauncher : s_realLauncher;
}

CProcessLauncher* CProcessLauncher::Exchange(CProcessLauncher* pLauncher) {
    return std::exchange(s_pLauncher, pLauncher);
}

int CProcessLauncher::Start(const std::vector<std::string>& argv,
                            CProgramWatch::FailureHandler onFailure) {
    if (argv.empty()) {
        return EINVAL;
    }
    // A session of its own, so that a hang-up of the terminal we run in does not end the
    // editor or file manager the user opened.
    CSpawnSetup setup(POSIX_SPAWN_SETSID);
    const int fdError = CProgramWatch::MakeErrorBuffer();
    if (fdError >= 0) {
        posix_spawn_file_actions_adddup2(setup.Actions(), fdError, STDERR_FILENO);
    }
    pid_t pid = 0;
    const int nError = setup.Spawn(pid, argv);
    if (nError != 0) {
        if (fdError >= 0) {
            close(fdError);
        }
        return nError;
    }
    CProgramWatch::Watch(pid, argv.front(), fdError, std::move(onFailure));
    return 0;
}

std::optional<std::string> CProcessLauncher::Capture(const std::vector<std::string>& argv) {
    if (argv.empty()) {
        return std::nullopt;
    }
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    CSpawnSetup setup(0);
    posix_spawn_file_actions_adddup2(setup.Actions(), fds[1], STDOUT_FILENO);
    pid_t pid = 0;
    const int nSpawnError = setup.Spawn(pid, argv);
    close(fds[1]);
    if (nSpawnError != 0) {
        close(fds[0]);
        return std::nullopt;
    }

    std::string strOutput;
    bool bTimedOut = false;
    const auto deadline = std::chrono::steady_clock::now() + kCaptureTimeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd pfd{fds[0], POLLIN, 0};
        const int nReady = left.count() > 0 ? poll(&pfd, 1, static_cast<int>(left.count())) : 0;
        if (nReady < 0 && errno == EINTR) {
            continue;
        }
        if (nReady <= 0) {
            bTimedOut = true;
            break;
        }
        char buffer[4096];
        const ssize_t nRead = read(fds[0], buffer, sizeof buffer);
        if (nRead < 0 && errno == EINTR) {
            continue;
        }
        if (nRead <= 0) {
            break;
        }
        strOutput.append(buffer, static_cast<std::size_t>(nRead));
    }
    close(fds[0]);
    if (bTimedOut) {
        kill(pid, SIGKILL);
    }
    int nStatus = 0;
    if (CProgramWatch::WaitFor(pid, &nStatus) != pid || bTimedOut || !WIFEXITED(nStatus) ||
        WEXITSTATUS(nStatus) != 0) {
        return std::nullopt;
    }
    return strOutput;
}

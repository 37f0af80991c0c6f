// SPDX-License-Identifier: MIT
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

// What a program left behind when it failed soon after it was started.
struct CProgramFailure {
    std::string m_strProgram;  // argv[0], as it was started
    int m_nExitCode = 0;       // its exit status; 0 when a signal ended it
    int m_nSignal = 0;         // the signal that ended it, or 0
    std::string m_strError;    // the end of what it wrote to standard error, kMaxErrorBytes at most
};

// Watches a program that was started and not waited for: a helper that cannot do its job
// (xdg-open without a browser, lp without a printer) ends within moments with an error status
// and a line on standard error, which nobody would see. Its standard error goes to a buffer
// in memory; a thread of its own reaps it whenever it ends, and when that was a failure within
// the watch time, the failure goes to a handler on the application's thread. A program that
// runs longer is left alone and is only reaped.
class CProgramWatch {
public:
    // Called on the application's thread with a watched program's early failure.
    using FailureHandler = std::function<void(const CProgramFailure&)>;

    // Of standard error, the first kCaptureBytes are kept; what the program writes beyond them
    // fails (EPERM), so that one that runs for days writing warnings does not fill memory.
    static constexpr std::size_t kCaptureBytes = 64 * 1024;
    // What a failure carries of it: the last bytes written.
    static constexpr std::size_t kMaxErrorBytes = 4096;

    // A buffer for a program's standard error (a sealed memfd, close-on-exec), to be handed to
    // Watch; -1 when the system gives none, and the program then writes where we do.
    static int MakeErrorBuffer();
    // Takes pid, started just now, and fdError (-1, or from MakeErrorBuffer, closed here).
    // Must be called on the application's thread; without an application nothing is reported.
    static void Watch(pid_t pid, std::string strProgram, int fdError, FailureHandler onFailure);

    // Whether a wait status, taken elapsed after the start, is a failure to report: an exit
    // status other than 0 or a signal, within the watch time.
    static bool IsEarlyFailure(int nStatus, std::chrono::steady_clock::duration elapsed);

    // Waits for pid to end, whatever signals come meanwhile; as waitpid answers.
    static pid_t WaitFor(pid_t pid, int* pStatus);

    // How long a started program is watched; 5 s unless a test has widened it for a slow
    // machine.
    static std::chrono::milliseconds GetWatchTime();
    static void SetWatchTime(std::chrono::milliseconds watchTime);
};

// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>
#include "fw/scopedoverride.h"

#include "fw/programwatch.h"

// Starts other programs, never through a shell: argv goes to the program byte for byte,
// so a path is always one argument of its own whatever it holds. Tests put a recording
// launcher in its place and so never start a real application.
class CProcessLauncher {
public:
    virtual ~CProcessLauncher() = default;

    // Starts argv[0], looked up in PATH, with exactly these arguments, and does not wait for
    // it. 0 when it was started, else the errno value why not (ENOENT: no such program). A
    // program that was started is watched (see CProgramWatch): should it fail at once,
    // onFailure gets what it left, later, on the application's thread.
    virtual int Start(const std::vector<std::string>& argv,
                      CProgramWatch::FailureHandler onFailure);
    // Runs argv to its end and gives what it wrote to its standard output; nothing when it
    // cannot be started, exits other than with 0 or has not ended after a few seconds.
    virtual std::optional<std::string> Capture(const std::vector<std::string>& argv);

    // The launcher in use; the real one unless a test has put another in its place
    // (CScopedLauncher).
    static CProcessLauncher& Get();

private:
    friend class CScopedOverride<CProcessLauncher>;
    // Puts pLauncher in use (not owned; nullptr: the real one); returns the one before.
    static CProcessLauncher* Exchange(CProcessLauncher* pLauncher);
};

// A test's own launcher for as long as it lives.
using CScopedLauncher = CScopedOverride<CProcessLauncher>;

// SPDX-License-Identifier: MIT
#pragma once

#include <ostream>
#include <string>
#include <vector>

// The command line that needs no display: --report, --help and --version.
class CReportCommand {
public:
    // Whether the arguments (without the program name) ask for something this command
    // does, rather than for the window.
    static bool Handles(const std::vector<std::string>& args);
    // Carries out the arguments; returns the exit status (0, or 2 for bad arguments or a
    // folder that cannot be reported).
    static int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

    static const char* const s_pszVersion;
    static const char* const s_pszUsage;
};

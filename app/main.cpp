// SPDX-License-Identifier: MIT
#include <iostream>
#include <string>
#include <vector>

#include "reportcommand.h"

int main(int argc, char* argv[]) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (CReportCommand::Handles(args)) {
        std::ios::sync_with_stdio(false);  // a report of a large folder is many lines
        return CReportCommand::Run(args, std::cout, std::cerr);
    }
    std::cerr << "brask: this build has no window yet; use --report FOLDER\n";
    return 2;
}

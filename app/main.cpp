// SPDX-License-Identifier: MIT
#include <QApplication>
#include <iostream>
#include <string>
#include <vector>

#include "brask.h"
#include "reportcommand.h"

int main(int argc, char* argv[]) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (CReportCommand::Handles(args)) {
        std::ios::sync_with_stdio(false);  // a report of a large folder is many lines
        return CReportCommand::Run(args, std::cout, std::cerr);
    }
    QApplication application(argc, argv);
    theApp.SetArguments(args);
    return theApp.Run();
}

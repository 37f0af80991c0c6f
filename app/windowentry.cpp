// SPDX-License-Identifier: MIT
// The entry into the window, in the module that the brask executable loads only when a
// window is asked for.
#include <QApplication>
#include <string>
#include <vector>

#include "brask.h"

extern "C" __attribute__((visibility("default"))) int BraskRunWindow(int argc, char* argv[]) {
    QApplication application(argc, argv);
    theApp.SetArguments(std::vector<std::string>(argv + 1, argv + argc));
    return theApp.Run();
}

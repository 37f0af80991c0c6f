// SPDX-License-Identifier: MIT
// The entry into the window, in the module that the brask executable loads only when a
// window is asked for.
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "brask.h"
#include "guardedapplication.h"

extern "C" __attribute__((visibility("default"))) int BraskRunWindow(int argc, char* argv[]) {
    // Run catches what runs out while the window is up; this catches what runs out before
    // (or as the QApplication is made), when only standard error is left to tell it.
    try {
        CGuardedApplication application(argc, argv);
        theApp.SetArguments(std::vector<std::string>(argv + 1, argv + argc));
        return theApp.Run();
    } catch (const std::bad_alloc& e) {
        return CWinApp::ReportResourceFailure(e, false);
    } catch (const std::system_error& e) {
        return CWinApp::ReportResourceFailure(e, false);
    }
}

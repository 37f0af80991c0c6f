// SPDX-License-Identifier: MIT
// The entry into the window, in the module that the brask executable loads only when a
// window is asked for.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "fw/commandlineinfo.h"
#include "fw/displaycheck.h"
#include "fw/guardedapplication.h"
#include "fw/startresources.h"
#include "fw/toolkitfailure.h"
#include "fw/toolkitoptions.h"
#include "window/brask.h"

namespace {

// No display is a usage error, as a bad option is; a want of resources is a failure.
constexpr int kBadOptionStatus = 2;
constexpr int kNoDisplayStatus = 2;
constexpr int kShortageStatus = 1;

const char* const s_pszReportHint = "for a text report use: brask --report FOLDER";

[[noreturn]] void ExitForWantOfMemory() {
    std::fputs("brask: not enough memory to start the window\n", stderr);
    std::_Exit(kShortageStatus);
}

// Qt is not made for exceptions: a QApplication whose making throws is taken down half made,
// and crashes. A want of memory meanwhile ends the program at once, after the message.
std::unique_ptr<CGuardedApplication> MakeApplication(int& argc, char** argv) {
    CToolkitFailure::SetStarting(true);
    const std::new_handler previous = std::set_new_handler(&ExitForWantOfMemory);
    std::unique_ptr<CGuardedApplication> pApplication;
    try {
        pApplication = std::make_unique<CGuardedApplication>(argc, argv);
    } catch (const std::exception& e) {
        CWinApp::ReportResourceFailure(e, false);
        std::_Exit(kShortageStatus);
    }
    std::set_new_handler(previous);
    CToolkitFailure::SetStarting(false);
    return pApplication;
}

// An option that neither the window nor Qt knows is said before the display is looked for:
// else a machine without one would hear of the display instead. true when one was said.
bool RefuseUnknownOption(const std::vector<std::string>& args) {
    CCommandLineInfo info;
    info.ParseCommandLine(CToolkitOptions::Remove(args));
    if (info.m_strUnknownOption.empty()) {
        return false;
    }
    std::fputs(info.UnknownOptionMessage().c_str(), stderr);
    return true;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int BraskRunWindow(int argc, char* argv[]) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (RefuseUnknownOption(args)) {
        return kBadOptionStatus;
    }
    const std::string strProblem = CDisplayCheck::FindProblem(args);
    if (!strProblem.empty()) {
        std::fprintf(stderr, "brask: %s; %s\n", strProblem.c_str(), s_pszReportHint);
        return kNoDisplayStatus;
    }
    CStartResources::Prepare();
    if (const std::string strShortage = CStartResources::FindShortage(); !strShortage.empty()) {
        std::fprintf(stderr, "brask: %s; %s\n", strShortage.c_str(), s_pszReportHint);
        return kShortageStatus;
    }
    CToolkitFailure::Install();
    const std::unique_ptr<CGuardedApplication> pApplication = MakeApplication(argc, argv);
    // Run catches what runs out while the window is up. Should anything pass it on the way
    // out, windows may be left that the QApplication cannot be taken down with: the
    // message is all that is left to do.
    try {
        theApp.SetArguments(std::vector<std::string>(argv + 1, argv + argc));
        return theApp.Run();
    } catch (const std::bad_alloc& e) {
        CWinApp::ReportResourceFailure(e, false);
    } catch (const std::system_error& e) {
        CWinApp::ReportResourceFailure(e, false);
    }
    std::_Exit(kShortageStatus);
}

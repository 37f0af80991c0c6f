// SPDX-License-Identifier: MIT
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "base/addressspace.h"
#include "base/path.h"
#include "cli/reportcommand.h"

namespace {

// The folder of the running executable, with a trailing "/".
std::string ExecutableFolder() {
    std::string strPath(4096, '\0');
    const ssize_t nLength = readlink("/proc/self/exe", strPath.data(), strPath.size());
    if (nLength <= 0) {
        return "./";
    }
    strPath.resize(static_cast<std::size_t>(nLength));
    return FolderPrefix(ParentPath(strPath));
}

// The window and all it needs (Qt, X11) live in a module of their own, loaded only here:
// the report starts without loading any of it. The module sits beside the executable in a
// build, and in the program's library folder once installed.
int RunWindow(int argc, char* argv[]) {
    const std::string strFolder = ExecutableFolder();
    std::string strError;
    for (const std::string& strModule :
         {strFolder + "brask-window.so",
          strFolder + "../" BRASK_WINDOW_MODULE_DIR "/brask-window.so"}) {
        void* pModule = dlopen(strModule.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (pModule == nullptr) {
            strError = dlerror();
            continue;
        }
        using RunWindowFn = int (*)(int, char**);
        if (auto run = reinterpret_cast<RunWindowFn>(dlsym(pModule, "BraskRunWindow"))) {
            return run(argc, argv);
        }
        strError = dlerror();
    }
    std::fprintf(stderr, "brask: cannot load the window: %s\n", strError.c_str());
    return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    CAddressSpace::CapMallocArenas();  // before the window's or the scan's threads
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (CReportCommand::Handles(args)) {
        std::ios::sync_with_stdio(false);  // a report of a large folder is many lines
        return CReportCommand::Run(args, std::cout, std::cerr);
    }
    return RunWindow(argc, argv);
}

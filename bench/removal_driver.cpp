// SPDX-License-Identifier: MIT
// Removes one copy of a bench tree with CTreeRemover, as the window will, and prints what
// it removed and the wall time it took. Only a folder whose name ends in ".copy" is taken,
// so that a slip of the command line cannot remove anything else.
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "base/filedescriptor.h"
#include "removal/posixremovalsystem.h"
#include "removal/treeremover.h"

int main(int nArgs, char** ppArgs) {
    const std::filesystem::path item = nArgs == 2 ? ppArgs[1] : "";
    const std::string strName = item.filename().string();
    if (!item.is_absolute() || strName.size() <= 5 ||
        strName.compare(strName.size() - 5, 5, ".copy") != 0) {
        std::fprintf(stderr, "usage: removal_driver /ABSOLUTE/FOLDER.copy\n");
        return 2;
    }
    const CFileDescriptor parent(
        ::open(item.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat status {};
    if (!parent.IsOpen() ||
        ::fstatat(parent.Get(), strName.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        std::perror(item.c_str());
        return 1;
    }
    CPosixRemovalSystem system;
    CTreeRemover remover(system);
    const auto start = std::chrono::steady_clock::now();
    const CRemoval removal =
        remover.Remove({parent.Get(), strName, {status.st_dev, status.st_ino}});
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    std::printf("%.3f s, %llu files, %llu folders, %llu disk bytes, %llu left\n", seconds.count(),
                static_cast<unsigned long long>(removal.m_nFiles),
                static_cast<unsigned long long>(removal.m_nFolders),
                static_cast<unsigned long long>(removal.m_nDiskBytes),
                static_cast<unsigned long long>(removal.m_nLeftEntries));
    return removal.IsWhole() ? 0 : 1;
}

// SPDX-License-Identifier: MIT
#include "watchbudget.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string_view>

namespace {

constexpr std::size_t kKernelDefaultLimit = 8192;

// The names in a folder that are decimal numbers: processes in /proc, descriptors in fd/.
template <typename Visit>
void ForEachNumber(const std::string& strFolder, Visit visit) {
    DIR* pDir = opendir(strFolder.c_str());
    if (pDir == nullptr) {
        return;
    }
    while (const dirent* pEntry = readdir(pDir)) {
        const std::string_view name = pEntry->d_name;
        if (!name.empty() && name.find_first_not_of("0123456789") == std::string_view::npos) {
            visit(std::string(name));
        }
    }
    closedir(pDir);
}

// The watches of one inotify instance are the "inotify wd:" lines of its information.
std::size_t WatchesOf(const std::string& strInfo) {
    std::ifstream info(strInfo);
    std::size_t nWatches = 0;
    for (std::string strLine; std::getline(info, strLine);) {
        nWatches += strLine.starts_with("inotify wd:") ? 1 : 0;
    }
    return nWatches;
}

}  // namespace

std::optional<std::size_t> CWatchBudget::ReadUserLimit(const std::string& strProc) {
    std::ifstream limit(strProc + "/sys/fs/inotify/max_user_watches");
    std::size_t nLimit = 0;
    if (!(limit >> nLimit)) {
        return std::nullopt;
    }
    return nLimit;
}

std::size_t CWatchBudget::CountUserWatches(uid_t nUser, const std::string& strProc) {
    std::size_t nWatches = 0;
    ForEachNumber(strProc, [&](const std::string& strProcess) {
        const std::string strProcessFolder = strProc + "/" + strProcess;
        struct stat st {};
        if (stat(strProcessFolder.c_str(), &st) != 0 || st.st_uid != nUser) {
            return;
        }
        ForEachNumber(strProcessFolder + "/fd", [&](const std::string& strDescriptor) {
            char szTarget[32] = {};
            const std::string strLink = strProcessFolder + "/fd/" + strDescriptor;
            const ssize_t nLength = readlink(strLink.c_str(), szTarget, sizeof szTarget - 1);
            if (nLength > 0 && std::strcmp(szTarget, "anon_inode:inotify") == 0) {
                nWatches += WatchesOf(strProcessFolder + "/fdinfo/" + strDescriptor);
            }
        });
    });
    return nWatches;
}

std::size_t CWatchBudget::Default(const std::string& strProc) {
    const std::size_t nLimit = ReadUserLimit(strProc).value_or(kKernelDefaultLimit);
    const std::size_t nUsed = CountUserWatches(geteuid(), strProc);
    return nUsed >= nLimit ? 0 : (nLimit - nUsed) / 2;
}

// SPDX-License-Identifier: MIT
#include "foldercontents.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <utility>
#include <vector>

#include "mountinfo.h"

namespace {

// Where kernel pseudo file systems are mounted: their files have no size on disk.
std::set<std::string> PseudoMountPoints() {
    std::ifstream file("/proc/self/mountinfo");
    const std::string strText((std::istreambuf_iterator<char>(file)), {});
    std::set<std::string> points;
    for (const CMountPoint& mount : CMountInfo::Parse(strText)) {
        if (CMountInfo::IsPseudoFileSystem(mount.m_strType)) {
            points.insert(mount.m_strPath);
        }
    }
    return points;
}

}  // namespace

// A stack of folders rather than recursion: trees can be deep.
CFolderContents CFolderContents::Count(const std::string& strFolder) {
    namespace fs = std::filesystem;
    CFolderContents contents;
    std::error_code error;
    const fs::path root = fs::canonical(strFolder, error);  // mount points are real paths
    struct stat status;
    if (error || ::stat(root.c_str(), &status) != 0) {
        contents.m_nUnreadable = 1;
        return contents;
    }
    const std::set<std::string> pseudo = PseudoMountPoints();
    std::set<std::pair<dev_t, ino_t>> walked = {{status.st_dev, status.st_ino}};
    std::vector<fs::path> pending = {root};
    while (!pending.empty()) {
        const fs::path folder = std::move(pending.back());
        pending.pop_back();
        fs::directory_iterator it(folder, error);
        for (; !error && it != fs::directory_iterator(); it.increment(error)) {
            if (::lstat(it->path().c_str(), &status) != 0) {
                continue;  // gone since it was listed
            }
            if (!S_ISDIR(status.st_mode)) {
                ++contents.m_nFiles;
                contents.m_nBytes += static_cast<std::uint64_t>(status.st_size);
                continue;
            }
            ++contents.m_nFolders;
            if (!pseudo.contains(it->path().native()) &&
                walked.insert({status.st_dev, status.st_ino}).second) {
                pending.push_back(it->path());
            }
        }
        // A folder that vanished meanwhile is no failure, as in the scan.
        if (error && error != std::errc::no_such_file_or_directory &&
            error != std::errc::not_a_directory) {
            ++contents.m_nUnreadable;
        }
        error.clear();
    }
    return contents;
}

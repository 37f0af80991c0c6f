// SPDX-License-Identifier: MIT
#include "trash/trashcontents.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/entrystat.h"
#include "text/percentencoding.h"
#include "trash/trashdirectorysizes.h"

namespace {

// Measures the disk space a trash takes, as the sum of the blocks of what lies in its files
// folder. Measure first reads the cached directorysizes text into a table keyed by encoded name,
// then goes through the files folder once. Plain entries are added at their own blocks, and a
// folder is looked up in the table and handed to WalkFolder only when no line with a matching time
// is found. The listings run on their own descriptors, so those of the trash stay open and usable
// for the lookups made beside them.
struct CLine {
    std::uint64_t m_nBytes = 0;
    std::int64_t m_nTime = 0;
};

std::uint64_t DiskBytes(const struct stat& st) {
    // st_blocks counts units of 512 bytes whatever the file system's block size, so 8 blocks are
    // 4096 bytes; a sparse file counts only what it occupies.
    return static_cast<std::uint64_t>(st.st_blocks) * 512;
}

// directorysizes by encoded name; a line that does not read as "SIZE MTIME NAME" is no help.
std::unordered_map<std::string, CLine> LinesOf(std::string_view text) {
    std::unordered_map<std::string, CLine> lines;
    while (!text.empty()) {
        // A last line without a newline gives npos, which the minimum turns into the end of the
        // text; the one two lines below then keeps remove_prefix in range.
        const std::size_t nEnd = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, nEnd);
        text.remove_prefix(std::min(nEnd + 1, text.size()));
        const std::size_t nFirst = line.find(' ');
        // For "4096 1700000000 a%20b" the spaces are at 4 and 15, so the name starts at 16.
        const std::size_t nSecond =
            nFirst == std::string_view::npos ? nFirst : line.find(' ', nFirst + 1);
        if (nSecond == std::string_view::npos) {
            continue;
        }
        CLine parsed;
        const auto size = std::from_chars(line.data(), line.data() + nFirst, parsed.m_nBytes);
        const auto time =
            std::from_chars(line.data() + nFirst + 1, line.data() + nSecond, parsed.m_nTime);
        // Both numbers must fill their fields: "12x" parses as 12 but stops before the space, so
        // the line is dropped. Of several lines for one name the last wins.
        if (size.ec == std::errc() && size.ptr == line.data() + nFirst && time.ec == std::errc() &&
            time.ptr == line.data() + nSecond) {
            lines[std::string(line.substr(nSecond + 1))] = parsed;
        }
    }
    return lines;
}

// Takes the open descriptor nFolder over; nullptr when it cannot be listed.
DIR* Listing(int nFolder) {
    // On success the stream owns the descriptor and closedir closes it; on failure it is still
    // ours to close.
    DIR* pDir = nFolder >= 0 ? ::fdopendir(nFolder) : nullptr;
    if (pDir == nullptr && nFolder >= 0) {
        ::close(nFolder);
    }
    return pDir;
}

bool IsDot(std::string_view name) {
    return name == "." || name == "..";
}

}  // namespace

std::uint64_t CTrashContents::WalkFolder(int nFolder) {
    struct stat top;
    if (::fstat(nFolder, &top) != 0) {
        return 0;
    }
    std::uint64_t nBytes = DiskBytes(top);
    std::unordered_set<CFolderIdentity, CFolderIdentityHash> linked;
    // Depth first on descriptors, so that a path of any length is measured; a folder past
    // the descriptor limit is left out, which makes the figure low, never high.
    std::vector<DIR*> stack;
    // Opening "." anew leaves nFolder to the caller, with its read position untouched.
    if (DIR* pTop = Listing(::openat(nFolder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC))) {
        stack.push_back(pTop);
    }
    while (!stack.empty()) {
        // The parent stays open below its children on the stack, so its listing resumes where it
        // stopped once a child is done.
        DIR* pDir = stack.back();
        const dirent* pEntry = ::readdir(pDir);
        if (pEntry == nullptr) {
            ::closedir(pDir);
            stack.pop_back();
            continue;
        }
        if (IsDot(pEntry->d_name)) {
            continue;
        }
        struct stat st;
        // Anything on another device, such as a mount point, is neither counted nor entered.
        if (::fstatat(::dirfd(pDir), pEntry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            st.st_dev != top.st_dev) {
            continue;
        }
        const CFolderIdentity identity{static_cast<std::uint64_t>(st.st_dev),
                                       static_cast<std::uint64_t>(st.st_ino)};
        // Folders are exempt, as their link count can exceed one without a second name. A file of
        // 4096 bytes with three names here adds 4096 once.
        if (!S_ISDIR(st.st_mode) && st.st_nlink > 1 && !linked.insert(identity).second) {
            continue;
        }
        nBytes += DiskBytes(st);
        if (S_ISDIR(st.st_mode)) {
            // The folder's own blocks are already added, so a failed open loses only its contents.
            // O_NOFOLLOW makes the open fail if a link has taken the name since the stat.
            const int nChild = ::openat(::dirfd(pDir), pEntry->d_name,
                                        O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (DIR* pChild = Listing(nChild)) {
                stack.push_back(pChild);
            }
        }
    }
    return nBytes;
}

CTrashSize CTrashContents::Measure(const CTrashFolder& trash) {
    CTrashSize size;
    const std::unordered_map<std::string, CLine> lines =
        LinesOf(CTrashDirectorySizes::Read(trash.Trash()));
    DIR* pFiles = Listing(::openat(trash.Files(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A files folder that cannot be listed leaves every figure at zero.
    while (const dirent* pEntry = pFiles != nullptr ? ::readdir(pFiles) : nullptr) {
        struct stat st;
        if (IsDot(pEntry->d_name) ||
            ::fstatat(trash.Files(), pEntry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        ++size.m_nItems;
        if (!S_ISDIR(st.st_mode)) {
            size.m_nDiskBytes += DiskBytes(st);
            continue;
        }
        // The table holds names as written in the file, so "a b" is looked up as "a%20b".
        const auto found = lines.find(PercentEncode(pEntry->d_name));
        struct stat info;
        const std::string strInfo = std::string(pEntry->d_name) + ".trashinfo";
        // A different time means the line was written for another information file, perhaps of an
        // earlier item with this name, so its figure is not taken.
        if (found != lines.end() &&
            ::fstatat(trash.Info(), strInfo.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            info.st_mtime == found->second.m_nTime) {
            size.m_nDiskBytes += found->second.m_nBytes;
            continue;
        }
        // Counted before the open, so a folder that cannot be opened still shows here while adding
        // no bytes.
        ++size.m_nWalked;
        const int nFolder = ::openat(trash.Files(), pEntry->d_name,
                                     O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (nFolder >= 0) {
            size.m_nDiskBytes += WalkFolder(nFolder);
            ::close(nFolder);
        }
    }
    if (pFiles != nullptr) {
        ::closedir(pFiles);
    }
    return size;
}

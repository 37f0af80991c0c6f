// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One line of /proc/self/mountinfo: where a file system is mounted and of what type.
struct CMountPoint {
    std::string m_strPath;  // absolute, with the kernel's octal escapes decoded
    std::string m_strType;
};

// The mount table, in the order the kernel lists it (a later mount on the same path
// covers an earlier one).
class CMountInfo {
public:
    // Reads the text of /proc/self/mountinfo; malformed lines are passed over.
    static std::vector<CMountPoint> Parse(std::string_view text);
    // The lines of the table whose mount point holds the absolute path, or lies below it:
    // the mounts that decide what a tree there holds.
    static std::string Concerning(std::string_view text, std::string_view path);
    // The mount that holds the absolute path: the deepest mount point at or above it, the
    // last listed where several share that point. None when no mount point lies above it.
    static std::optional<CMountPoint> Holding(std::string_view text, std::string_view path);
    // Kernel file systems whose files have no size on disk (proc, sysfs, ...).
    static bool IsPseudoFileSystem(std::string_view type);
    // File systems whose changes need not reach inotify, as they may be made elsewhere:
    // network and cluster file systems, FUSE, 9p.
    static bool IsUnwatchedFileSystem(std::string_view type);
};

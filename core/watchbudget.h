// SPDX-License-Identifier: MIT
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>

// How many inotify watches a kept tree may take. fs.inotify.max_user_watches bounds the
// watches of all of a user's programs together: a file manager, an editor or a sync client
// fails with ENOSPC when one program takes them all. So a tree takes at most a share of
// what the user's other programs leave, and the rest of its folders go unfollowed.
class CWatchBudget {
public:
    // The system's per-user limit, or nothing when it cannot be read.
    static std::optional<std::size_t> ReadUserLimit(const std::string& strProc = "/proc");
    // The watches that the processes of nUser hold now, as their descriptors' information
    // in strProc tells (the processes of other users cannot be read, and hold none of
    // them).
    static std::size_t CountUserWatches(uid_t nUser, const std::string& strProc = "/proc");
    // Half of what the user's programs leave of the limit now; without a limit to read, the
    // kernel's own default, 8,192.
    static std::size_t Default(const std::string& strProc = "/proc");
};

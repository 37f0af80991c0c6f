// SPDX-License-Identifier: MIT
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>

// How many inotify watches a kept tree may take. A user's watches are charged to the user
// at every level of user namespaces up from the one the program runs in, each against
// that level's limit: fs.inotify.max_user_watches in the initial namespace, and
// user.max_inotify_watches in a container's or a sandbox's. A file manager, an editor or
// a sync client fails with ENOSPC once one program takes all that a level allows. So a tree
// takes at most a share of what the user's other programs leave at the level that leaves
// least, and the rest of its folders go unfollowed.
//
// Levels between the current namespace and the initial one cannot be read from inside (a
// namespace's sysctls show only to its own members): they are left out.
class CWatchBudget {
public:
    enum class ELimit {
        kSystem,     // fs.inotify.max_user_watches, the initial namespace's
        kNamespace,  // user.max_inotify_watches of the namespace this process is in
    };
    // One level's limit and the watches charged against it now.
    struct CLevel {
        ELimit m_eLimit = ELimit::kSystem;
        std::size_t m_nLimit = 0;
        std::size_t m_nHeld = 0;
        std::size_t Left() const { return m_nHeld >= m_nLimit ? 0 : m_nLimit - m_nHeld; }
    };

    // The system's per-user limit, or nothing when it cannot be read.
    static std::optional<std::size_t> ReadUserLimit(const std::string& strProc = "/proc");
    // The limit of the user namespace this process is in, or nothing in the initial
    // namespace (where it is the system's limit itself) or when it cannot be read.
    static std::optional<std::size_t> ReadNamespaceLimit(const std::string& strProc = "/proc");
    // The watches that the processes of nUser hold now, as their descriptors' information
    // in strProc tells (the processes of other users cannot be read, and hold none of
    // them).
    static std::size_t CountUserWatches(uid_t nUser, const std::string& strProc = "/proc");
    // As CountUserWatches, but only what is charged to nUser in this process's user
    // namespace: that of its processes in the namespace, and of the processes in the
    // namespaces that nUser made inside it.
    static std::size_t CountNamespaceWatches(uid_t nUser, const std::string& strProc = "/proc");
    // The level that leaves fewest watches to the effective user; without a limit to read,
    // the system's at the kernel's own default, 8,192. The system's when two leave as many.
    static CLevel Binding(const std::string& strProc = "/proc");
    // Half of what Binding leaves. Remembers which limit bound, for BindingLimit.
    static std::size_t Default(const std::string& strProc = "/proc");
    // The limit that bound when Default last worked out a budget, or when it never did, the
    // one that binds now. Any thread.
    static ELimit BindingLimit(const std::string& strProc = "/proc");
    // The name under which sysctl(8) reads and sets eLimit.
    static const char* SysctlName(ELimit eLimit);
};

// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

// A file of this process's making that has no business outliving it: should SIGINT, SIGTERM
// or SIGHUP end the process while it is followed, the file is removed first and the signal
// then takes its usual course (a signal that was ignored stays ignored, and removes nothing).
// Only one file is followed at a time in a process; while one is, another is not (its maker
// still removes it on every path of its own).
class CPendingRemoval {
public:
    // Follows name inside the folder nFolder, a descriptor that stays open for as long as this
    // object lives.
    CPendingRemoval(int nFolder, std::string_view name);
    // Stops following the file; removes nothing.
    ~CPendingRemoval();
    CPendingRemoval(const CPendingRemoval&) = delete;
    CPendingRemoval& operator=(const CPendingRemoval&) = delete;

    // Whether a signal would remove the file.
    bool IsFollowed() const { return m_bFollowed; }

private:
    static void OnSignal(int nSignal);
    bool m_bFollowed = false;
};

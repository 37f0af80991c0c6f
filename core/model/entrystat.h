// SPDX-License-Identifier: MIT
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <functional>

// Device and inode: what makes two paths the same folder (or the same file).
struct CFolderIdentity {
    std::uint64_t m_nDevice = 0;
    std::uint64_t m_nInode = 0;
    bool operator==(const CFolderIdentity&) const = default;
};

// For sets and maps of identities.
struct CFolderIdentityHash {
    std::size_t operator()(const CFolderIdentity& identity) const {
        return std::hash<std::uint64_t>()(identity.m_nInode * 31 + identity.m_nDevice);
    }
};

// What a listed entry is, as lstat sees it.
enum class EEntryKind : std::uint8_t {
    kFile,  // a regular file
    kFolder,
    kLink,   // a symbolic link, never followed
    kOther,  // a device, a pipe or a socket
};

// The kind of an entry of st_mode / stx_mode nMode.
inline EEntryKind EntryKindOfMode(unsigned nMode) {
    if (S_ISREG(nMode)) {
        return EEntryKind::kFile;
    }
    if (S_ISDIR(nMode)) {
        return EEntryKind::kFolder;
    }
    return S_ISLNK(nMode) ? EEntryKind::kLink : EEntryKind::kOther;
}

// What the size of one listed entry is, as lstat sees it (links are never followed).
struct CEntryStat {
    std::uint64_t m_nBytes = 0;      // the logical size, st_size
    std::uint64_t m_nAllocated = 0;  // the space it takes on disk, st_blocks x 512
    std::uint64_t m_nLinks = 1;      // names of the inode, st_nlink
    CFolderIdentity m_identity;
    std::int64_t m_nModified = 0;  // st_mtime, in seconds since the epoch
    EEntryKind m_eKind = EEntryKind::kFile;
    bool m_bExecutable = false;  // a regular file with any of the mode's x bits

    bool IsFolder() const { return m_eKind == EEntryKind::kFolder; }
};

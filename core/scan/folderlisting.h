// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>

#include "model/entrystat.h"

// The directory listing that the scan walks. The scan calls it from several threads at
// once, so an implementation must be thread-safe. Folders are named relative to an open
// parent, so paths of any length can be walked. Failures come back as -errno: the scan
// tells a folder that is gone (-ENOENT) from one it may not read (-EACCES) and from a
// shortage of descriptors or memory (-EMFILE, -ENFILE, -ENOMEM) that passes.
class CFolderListing {
public:
    static constexpr int kNoFolder = -1;

    virtual ~CFolderListing() = default;

    // Opens the folder pszName inside the open folder nParent for listing; with nParent
    // kNoFolder, pszName is a path and links in it are followed. A child is never opened
    // through a symbolic link. Returns a handle >= 0, or -errno.
    virtual int OpenFolder(int nParent, const char* pszName) = 0;
    // Fills pBuffer with the next entries as struct dirent64 records (the layout that
    // getdents64 writes, "." and ".." included). Returns the bytes filled, 0 at the end
    // of the listing, or -errno.
    virtual long ReadEntries(int nFolder, char* pBuffer, std::size_t nSize) = 0;
    // The size and kind of the entry pszName in the open folder nFolder: 0, or -errno
    // (-ENOENT when it is gone).
    virtual int StatEntry(int nFolder, const char* pszName, CEntryStat& stat) = 0;
    virtual void CloseFolder(int nFolder) = 0;
    // Up to nSize bytes from the start of the regular file pszName in the open folder nFolder,
    // opened without following a link (a cache's tag is read so). Returns how many were read,
    // or -errno (-EINVAL for anything but a regular file).
    virtual long ReadFileStart(int nFolder, const char* pszName, char* pBuffer,
                               std::size_t nSize) = 0;
    // Size, allocation and identity of the open folder nFolder itself; false on failure.
    virtual bool StatOpenFolder(int nFolder, CEntryStat& stat) = 0;

    // The mount table in the form of /proc/self/mountinfo ("" when there is none).
    virtual std::string ReadMountInfo() = 0;
    // Identity of the folder at an absolute path of any length, following links: 0, or
    // -errno (-ENOENT or -ENOTDIR when nothing is there, -EACCES when the way is closed).
    virtual int IdentifyFolder(const std::string& strPath, CFolderIdentity& identity) = 0;
    // The absolute path with no links, "." or ".."; "" on failure.
    virtual std::string GetRealPath(const std::string& strPath) = 0;
};

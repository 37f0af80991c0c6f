// SPDX-License-Identifier: MIT
#pragma once

#include <dirent.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "base/bytecount.h"
#include "scan/folderlisting.h"

// An in-memory file system for scan tests: folders list their children in the order they
// were added, a batch holds at most a set number of entries, any folder can be made
// unreadable, and open handles can be limited as descriptors are. Thread-safe, like the
// real listing.
class CFakeFolderListing : public CFolderListing {
public:
    // Parent folders are made as needed. nType is the d_type that the listing reports.
    void AddFile(const std::string& strPath, std::uint64_t nBytes, unsigned char nType = DT_REG);
    void AddFolder(const std::string& strPath);
    // Opening the folder fails with EACCES; a file fails its stat with EACCES.
    void SetUnreadable(const std::string& strPath) { m_nodes[strPath].m_bUnreadable = true; }
    // Its listing fails with EIO.
    void SetReadError(const std::string& strPath) { m_nodes[strPath].m_bReadError = true; }
    // A second name of the file strTarget (a hard link).
    void AddHardLink(const std::string& strPath, const std::string& strTarget);
    // The file takes nBytes on disk (by default its size rounded up to 4096; a folder
    // takes 4096).
    void SetAllocated(const std::string& strPath, std::uint64_t nBytes);
    // What the file holds (its size becomes that of text), for ReadFileStart.
    void SetContent(const std::string& strPath, const std::string& strText);
    // The file vanishes from the model, as if deleted while the scan runs.
    void RemoveFile(const std::string& strPath);
    // Opens beyond nHandles open at once fail with EMFILE, as descriptors run out.
    void SetHandleLimit(int nHandles) { m_nHandleLimit = nHandles; }

    // Every entry is listed as DT_UNKNOWN, as some file systems do.
    void SetTypesUnknown(bool bUnknown) { m_bTypesUnknown = bUnknown; }
    void SetEntriesPerBatch(int nEntries) { m_nEntriesPerBatch = nEntries; }
    void SetMountInfo(const std::string& strText) { m_strMountInfo = strText; }
    // As the folder's opening and the stat of its entry in its parent give it: a device of its
    // own puts it on another file system.
    void SetIdentity(const std::string& strPath, CFolderIdentity identity) {
        m_identities[strPath] = identity;
    }
    // Called with the folder's path each time a batch of it is read (outside the lock).
    void SetReadHook(std::function<void(const std::string&)> hook) { m_readHook = std::move(hook); }

    // Bytes below strPath as a plain recursive walk of the model sees them.
    ByteCount ExpectedBytes(const std::string& strPath) const;
    // The folders at or below strPath (strPath first).
    std::vector<std::string> GetFolders(const std::string& strPath) const;
    // Folders at or below strPath that a walk cannot read in full.
    std::uint64_t ExpectedUnreadable(const std::string& strPath) const;
    // Disk usage of each child of strPath as du's walk in listing order counts it: folders
    // with their own blocks, each inode once, for the first child that holds it.
    std::vector<ByteCount> ExpectedDiskBytesOfChildren(const std::string& strPath) const;
    int GetOpenCount() const { return m_nOpen.load(); }
    int GetMaxOpenCount() const { return m_nMaxOpen.load(); }
    // Opens refused for want of handles so far.
    int GetShortageCount() const { return m_nShortages.load(); }

    int OpenFolder(int nParent, const char* pszName) override;
    long ReadEntries(int nFolder, char* pBuffer, std::size_t nSize) override;
    int StatEntry(int nFolder, const char* pszName, CEntryStat& stat) override;
    void CloseFolder(int nFolder) override;
    long ReadFileStart(int nFolder, const char* pszName, char* pBuffer, std::size_t nSize) override;
    // ReadFileStart calls so far.
    int GetFileReadCount() const { return m_nFileReads.load(); }
    bool StatOpenFolder(int nFolder, CEntryStat& stat) override;
    std::string ReadMountInfo() override { return m_strMountInfo; }
    int IdentifyFolder(const std::string& strPath, CFolderIdentity& identity) override;
    std::string GetRealPath(const std::string& strPath) override { return strPath; }

private:
    struct CNode {
        bool m_bFolder = false;
        bool m_bUnreadable = false;
        bool m_bReadError = false;
        unsigned char m_nType = DT_REG;
        std::uint64_t m_nBytes = 0;
        std::uint64_t m_nAllocated = 0;
        std::uint64_t m_nInode = 0;
        std::string m_strContent;
        std::vector<std::string> m_children;  // names, in listing order
    };
    struct COpenFolder {
        std::string m_strPath;
        std::size_t m_nNext = 0;  // index into the children; 0 and 1 are "." and ".."
    };

    std::string ChildPath(const std::string& strFolder, const std::string& strName) const;
    CEntryStat StatOf(const CNode& node) const;
    ByteCount DiskBytes(const std::string& strPath, std::set<std::uint64_t>& seen) const;
    CNode& Touch(const std::string& strPath, bool bFolder);

    mutable std::mutex m_mutex;
    std::map<std::string, CNode> m_nodes;
    std::map<int, COpenFolder> m_open;
    std::map<std::string, CFolderIdentity> m_identities;
    std::function<void(const std::string&)> m_readHook;
    std::string m_strMountInfo;
    int m_nNextHandle = 3;
    std::uint64_t m_nNextInode = 1;
    std::map<std::uint64_t, std::uint64_t> m_links;  // names per inode
    int m_nEntriesPerBatch = 1000;
    int m_nHandleLimit = 1 << 30;
    std::atomic<int> m_nShortages{0};
    std::atomic<int> m_nFileReads{0};
    bool m_bTypesUnknown = false;
    std::atomic<int> m_nOpen{0};
    std::atomic<int> m_nMaxOpen{0};
};

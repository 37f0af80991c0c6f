// SPDX-License-Identifier: MIT
#pragma once

#include <dirent.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "folderlisting.h"

// An in-memory file system for scan tests: folders list their children in the order they
// were added, a batch holds at most a set number of entries, and any folder can be made
// unreadable. Thread-safe, like the real listing.
class CFakeFolderListing : public CFolderListing {
public:
    // Parent folders are made as needed. nType is the d_type that the listing reports.
    void AddFile(const std::string& strPath, std::uint64_t nBytes, unsigned char nType = DT_REG);
    void AddFolder(const std::string& strPath);
    void SetUnreadable(const std::string& strPath) { m_nodes[strPath].m_bUnreadable = true; }
    // Every entry is listed as DT_UNKNOWN, as some file systems do.
    void SetTypesUnknown(bool bUnknown) { m_bTypesUnknown = bUnknown; }
    void SetEntriesPerBatch(int nEntries) { m_nEntriesPerBatch = nEntries; }
    void SetMountInfo(const std::string& strText) { m_strMountInfo = strText; }
    void SetIdentity(const std::string& strPath, CFolderIdentity identity) {
        m_identities[strPath] = identity;
    }
    // Called with the folder's path each time a batch of it is read (outside the lock).
    void SetReadHook(std::function<void(const std::string&)> hook) { m_readHook = std::move(hook); }

    // Bytes below strPath as a plain recursive walk of the model sees them.
    std::uint64_t ExpectedBytes(const std::string& strPath) const;
    int GetOpenCount() const { return m_nOpen.load(); }
    int GetMaxOpenCount() const { return m_nMaxOpen.load(); }

    int OpenFolder(int nParent, const char* pszName) override;
    long ReadEntries(int nFolder, char* pBuffer, std::size_t nSize) override;
    bool StatEntry(int nFolder, const char* pszName, CEntryStat& stat) override;
    void CloseFolder(int nFolder) override;
    std::string ReadMountInfo() override { return m_strMountInfo; }
    bool GetFolderIdentity(const std::string& strPath, CFolderIdentity& identity) override;
    std::string GetRealPath(const std::string& strPath) override { return strPath; }

private:
    struct CNode {
        bool m_bFolder = false;
        bool m_bUnreadable = false;
        unsigned char m_nType = DT_REG;
        std::uint64_t m_nBytes = 0;
        std::vector<std::string> m_children;  // names, in listing order
    };
    struct COpenFolder {
        std::string m_strPath;
        std::size_t m_nNext = 0;  // index into the children; 0 and 1 are "." and ".."
    };

    std::string ChildPath(const std::string& strFolder, const std::string& strName) const;
    CNode& Touch(const std::string& strPath, bool bFolder);

    mutable std::mutex m_mutex;
    std::map<std::string, CNode> m_nodes;
    std::map<int, COpenFolder> m_open;
    std::map<std::string, CFolderIdentity> m_identities;
    std::function<void(const std::string&)> m_readHook;
    std::string m_strMountInfo;
    int m_nNextHandle = 3;
    int m_nEntriesPerBatch = 1000;
    bool m_bTypesUnknown = false;
    std::atomic<int> m_nOpen{0};
    std::atomic<int> m_nMaxOpen{0};
};

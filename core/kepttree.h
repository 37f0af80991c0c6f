// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

#include "keptfolder.h"

// Every folder of the last scanned subtree, kept in memory with its own sums, so that the
// figures of any folder in it can be given without walking it again. The scan fills it;
// its workers add to it from several threads through the calls marked thread-safe.
class CKeptTree {
public:
    // Drops what was kept and starts again at the folder strPath; returns its node.
    CKeptFolder* Reset(const std::string& strPath);
    CKeptFolder* GetRoot() const { return m_pRoot.get(); }

    // A new node for the sub-folder strName of pParent. Thread-safe.
    CKeptFolder* AddChild(CKeptFolder* pParent, std::string strName);
    // A file of pFolder with more than one name. Thread-safe.
    void AddLinkedFile(CKeptFolder* pFolder, const CFolderIdentity& identity,
                       std::uint64_t nAllocated);

    // Sets every folder's totals and unreadable count from its own figures and its
    // sub-folders', once the scan is over.
    void ComputeTotals();
    // The node of the folder at strPath (absolute, as the root's path is), or nullptr when
    // it is not in the tree.
    CKeptFolder* Find(const std::string& strPath) const;
    std::size_t GetFolderCount() const { return m_nFolders; }

private:
    std::unique_ptr<CKeptFolder> m_pRoot;
    std::size_t m_nFolders = 0;
    std::mutex m_mutex;  // guards the children and linked files while the scan runs
};

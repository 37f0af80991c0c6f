// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "model/kepttree.h"

// A kept tree made in memory, as a scan would leave it: the records of each folder, its own
// figures, and the totals.
class CKeptBuilder {
public:
    CKeptBuilder() : m_pRoot(m_tree.Reset("/shown")) {}

    CKeptFolder* Root() const { return m_pRoot; }
    const CKeptTree& Tree() const { return m_tree; }
    CKeptFolder* Folder(CKeptFolder* pParent, const std::string& strName) {
        m_records[pParent].AddFolder(strName);
        return m_tree.AddChild(pParent, strName);
    }
    void File(CKeptFolder* pFolder, const std::string& strName, std::uint64_t nBytes,
              std::uint64_t nAllocated, std::uint64_t nLinks = 1, std::uint64_t nInode = 0) {
        CEntryStat stat;
        stat.m_nBytes = nBytes;
        stat.m_nAllocated = nAllocated;
        stat.m_nLinks = nLinks;
        stat.m_identity = {1, nInode};
        AddStated(pFolder, strName, stat);
    }
    // A regular file with an x bit in its mode.
    void Executable(CKeptFolder* pFolder, const std::string& strName, std::uint64_t nBytes,
                    std::uint64_t nAllocated) {
        CEntryStat stat;
        stat.m_nBytes = nBytes;
        stat.m_nAllocated = nAllocated;
        stat.m_bExecutable = true;
        AddStated(pFolder, strName, stat);
    }
    void Unstatable(CKeptFolder* pFolder, const std::string& strName) {
        m_records[pFolder].AddUnstatable(strName);
        ++pFolder->m_nOwnFiles;
    }
    // Left out by a pattern, or as a sub-folder on another device.
    void Excluded(CKeptFolder* pFolder, const std::string& strName, EEntryKind eKind) {
        m_records[pFolder].AddExcluded(strName, eKind);
    }
    void OtherDevice(CKeptFolder* pFolder, const std::string& strName) {
        m_records[pFolder].AddOtherDevice(strName);
    }
    const CKeptFolder& Finish() {
        for (auto& [pFolder, records] : m_records) {
            m_tree.AddEntries(pFolder, 0, records);
        }
        m_records.clear();
        CKeptTree::ComputeTotals(m_pRoot);
        return *m_pRoot;
    }

private:
    void AddStated(CKeptFolder* pFolder, const std::string& strName, const CEntryStat& stat) {
        m_records[pFolder].AddStated(strName, stat);
        pFolder->m_ownBytes.Add(stat.m_nBytes);
        ++pFolder->m_nOwnFiles;
        if (stat.m_nLinks > 1) {
            ++pFolder->m_nOwnLinkedFiles;
        } else {
            pFolder->m_nOwnDiskBytes += stat.m_nAllocated;
        }
    }

    CKeptTree m_tree;
    CKeptFolder* m_pRoot;
    std::map<CKeptFolder*, CEntryRecords> m_records;
};

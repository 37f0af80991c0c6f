// SPDX-License-Identifier: MIT
#include "ncdutreebuilder.h"

#include <algorithm>
#include <memory>

#include "kepttree.h"

// Builds a kept tree from nested calls: OpenRoot first, then files and sub-folders, with a
// CloseFolder for each folder opened. The back of m_folders is the folder being filled, with its
// node, the names met so far, its records and the device its items inherit. A null node marks a
// folder whose contents are counted as items but not kept. AddName gives false for a name the
// current folder already has.
bool CNcduTreeBuilder::AddName(const std::string& strName) {
    return m_folders.back().m_names.insert(strName).second;
}

void CNcduTreeBuilder::OpenRoot(const CInfo& info) {
    std::string strFolder = *info.m_strName;
    // The size check keeps the root path "/" whole, while "/srv/data//" becomes "/srv/data".
    while (strFolder.size() > 1 && strFolder.back() == '/') {
        strFolder.pop_back();
    }
    m_out.m_pTree = std::make_unique<CKeptTree>();
    CKeptFolder* pRoot = m_out.m_pTree->Reset(strFolder);
    pRoot->m_bIncomplete = info.m_bReadError;
    pRoot->m_identity = {info.m_nDev.value_or(0), info.m_nIno.value_or(0)};
    // Given out only when both numbers were read, as the 0 put in for a missing one identifies
    // nothing.
    if (info.m_nDev && info.m_nIno) {
        m_out.m_folderIdentity = pRoot->m_identity;
    }
    m_folders.push_back({pRoot, {}, info.m_nDev.value_or(0)});
}

// A sub-folder: named in its parent's records, its own node for what it holds. One that was
// excluded and yet lists items (no writer does) has them passed by.
void CNcduTreeBuilder::OpenFolder(const CInfo& info) {
    ++m_out.m_nItems;
    CFolder& parent = m_folders.back();
    const std::uint64_t nDev = info.m_nDev.value_or(parent.m_nDev);
    if (parent.m_pNode == nullptr || info.m_bExcluded) {
        if (parent.m_pNode != nullptr) {
            parent.m_records.AddExcluded(*info.m_strName, EEntryKind::kFolder);
        }
        // Pushed even though nothing is kept, so that the matching CloseFolder pops this level and
        // not its parent; folders inside see the null node and do the same.
        m_folders.push_back({nullptr, {}, nDev});
        return;
    }
    parent.m_records.AddFolder(*info.m_strName);
    CKeptFolder* pFolder = m_out.m_pTree->AddChild(parent.m_pNode, *info.m_strName);
    pFolder->m_nOwnDiskBytes = info.m_nDsize;
    pFolder->m_bIncomplete = info.m_bReadError;
    pFolder->m_identity = {nDev, info.m_nIno.value_or(0)};
    m_folders.push_back({pFolder, {}, nDev});
}

void CNcduTreeBuilder::AddFile(const CInfo& info) {
    ++m_out.m_nItems;
    CFolder& folder = m_folders.back();
    if (folder.m_pNode == nullptr) {
        return;
    }
    const EEntryKind eKind = info.m_bNotRegular ? EEntryKind::kOther : EEntryKind::kFile;
    if (info.m_bExcluded) {
        folder.m_records.AddExcluded(*info.m_strName, eKind);
        return;
    }
    CEntryStat stat;
    stat.m_eKind = eKind;
    stat.m_nBytes = info.m_nAsize;
    stat.m_nAllocated = info.m_nDsize;
    stat.m_nModified = info.m_nModified;
    // Older writers say only that there are several names, not how many.
    stat.m_nLinks = info.m_bHardLinked ? std::max<std::uint64_t>(info.m_nLinks, 2) : 1;
    stat.m_identity = {info.m_nDev.value_or(folder.m_nDev), info.m_nIno.value_or(0)};
    folder.m_records.AddStated(*info.m_strName, stat);
    CKeptFolder& node = *folder.m_pNode;
    node.m_ownBytes.Add(stat.m_nBytes);
    ++node.m_nOwnFiles;
    // The space of a file with several names stays out of the folder's own disk figure, since each
    // name would add it again; it is only counted here, and its record carries the size and
    // identity.
    if (stat.m_nLinks > 1) {
        ++node.m_nOwnLinkedFiles;
    } else {
        node.m_nOwnDiskBytes += stat.m_nAllocated;
    }
}

void CNcduTreeBuilder::CloseFolder() {
    CFolder& folder = m_folders.back();
    // The records go in as one part, numbered 0, once the folder is complete; an empty folder adds
    // none.
    if (folder.m_pNode != nullptr && !folder.m_records.Get().empty()) {
        m_out.m_pTree->AddEntries(folder.m_pNode, 0, folder.m_records);
    }
    m_folders.pop_back();
}

// SPDX-License-Identifier: MIT
#include "files/ncdutreebuilder.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "base/path.h"
#include "model/kepttree.h"

namespace {

// Eight bytes at a time, as most names are short. Names made to share a hash cost only the
// sort of the names themselves.
std::uint64_t HashName(std::string_view name) {
    constexpr std::uint64_t kMultiplier = 0xff51afd7ed558ccd;
    std::uint64_t nHash = name.size() * 0x9e3779b97f4a7c15;
    std::uint64_t nWord = 0;
    for (; name.size() >= sizeof nWord; name.remove_prefix(sizeof nWord)) {
        std::memcpy(&nWord, name.data(), sizeof nWord);
        nHash = (nHash ^ nWord) * kMultiplier;
        nHash ^= nHash >> 32;
    }
    nWord = 0;
    std::memcpy(&nWord, name.data(), name.size());
    nHash = (nHash ^ nWord) * kMultiplier;
    return nHash ^ (nHash >> 29);
}

}  // namespace

// The hashes first, as integers sort far faster than names; only where two are equal are the
// names sorted.
std::optional<std::string> CNcduTreeBuilder::FindRepeatedName() {
    const CFolder& folder = m_folders.back();
    if (!HasRepeatedHash()) {
        return std::nullopt;
    }
    m_sortedNames.clear();
    const std::string_view records = folder.m_records.Get();
    CEntryRecords::ForEach(records.data(), records.size(),
                           [&](const CKeptEntry& entry) { m_sortedNames.push_back(entry.m_name); });
    std::sort(m_sortedNames.begin(), m_sortedNames.end());
    const auto it = std::adjacent_find(m_sortedNames.begin(), m_sortedNames.end());
    if (it == m_sortedNames.end()) {
        return std::nullopt;
    }
    return std::string(*it);
}

// Sorted where they are, as they are let go when the folder ends.
bool CNcduTreeBuilder::HasRepeatedHash() {
    const auto itFirst =
        m_nameHashes.begin() + static_cast<std::ptrdiff_t>(m_folders.back().m_nFirstHash);
    std::sort(itFirst, m_nameHashes.end());
    return std::adjacent_find(itFirst, m_nameHashes.end()) != m_nameHashes.end();
}

void CNcduTreeBuilder::AddName(const std::string& strName) {
    m_nameHashes.push_back(HashName(strName));
}

void CNcduTreeBuilder::OpenFolder(CKeptFolder* pNode, std::uint64_t nDev) {
    m_folders.push_back({pNode, {}, nDev, m_nameHashes.size()});
}

void CNcduTreeBuilder::OpenRoot(const CInfo& info) {
    const std::string strFolder(WithoutTrailingSlashes(*info.m_strName));
    m_out.m_pTree = std::make_unique<CKeptTree>();
    CKeptFolder* pRoot = m_out.m_pTree->Reset(strFolder);
    pRoot->m_bIncomplete = info.m_bReadError;
    pRoot->m_identity = {info.m_nDev.value_or(0), info.m_nIno.value_or(0)};
    if (info.m_nDev && info.m_nIno) {
        m_out.m_folderIdentity = pRoot->m_identity;
    }
    OpenFolder(pRoot, info.m_nDev.value_or(0));
}

// A sub-folder: named in its parent's records, its own node for what it holds. One that was
// excluded and yet lists items (no writer does) has them passed by.
void CNcduTreeBuilder::OpenFolder(const CInfo& info) {
    ++m_out.m_nItems;
    CFolder& parent = m_folders.back();
    AddName(*info.m_strName);
    const std::uint64_t nDev = info.m_nDev.value_or(parent.m_nDev);
    if (parent.m_pNode == nullptr || info.m_bExcluded) {
        parent.m_records.AddExcluded(*info.m_strName, EEntryKind::kFolder);
        OpenFolder(nullptr, nDev);
        return;
    }
    parent.m_records.AddFolder(*info.m_strName);
    CKeptFolder* pFolder = m_out.m_pTree->AddChild(parent.m_pNode, *info.m_strName);
    pFolder->m_nOwnDiskBytes = info.m_nDsize;
    pFolder->m_bIncomplete = info.m_bReadError;
    pFolder->m_identity = {nDev, info.m_nIno.value_or(0)};
    OpenFolder(pFolder, nDev);
}

void CNcduTreeBuilder::AddFile(const CInfo& info) {
    ++m_out.m_nItems;
    CFolder& folder = m_folders.back();
    AddName(*info.m_strName);
    const EEntryKind eKind = info.m_bNotRegular ? EEntryKind::kOther : EEntryKind::kFile;
    if (folder.m_pNode == nullptr || info.m_bExcluded) {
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
    stat.m_bExecutable = info.m_bExecutable;
    folder.m_records.AddStated(*info.m_strName, stat);
    CKeptFolder& node = *folder.m_pNode;
    node.m_ownBytes.Add(stat.m_nBytes);
    ++node.m_nOwnFiles;
    if (stat.m_nLinks > 1) {
        ++node.m_nOwnLinkedFiles;
    } else {
        node.m_nOwnDiskBytes += stat.m_nAllocated;
    }
}

void CNcduTreeBuilder::CloseFolder() {
    CFolder& folder = m_folders.back();
    if (folder.m_pNode != nullptr && !folder.m_records.Get().empty()) {
        m_out.m_pTree->AddEntries(folder.m_pNode, 0, folder.m_records);
    }
    m_nameHashes.resize(folder.m_nFirstHash);
    m_folders.pop_back();
}

// SPDX-License-Identifier: MIT
#include "kepttree.h"

#include <string_view>
#include <vector>

CKeptFolder* CKeptTree::Reset(const std::string& strPath) {
    m_pRoot = std::make_unique<CKeptFolder>(nullptr, strPath);
    m_nFolders = 1;
    return m_pRoot.get();
}

CKeptFolder* CKeptTree::AddChild(CKeptFolder* pParent, std::string strName) {
    auto pChild = std::make_unique<CKeptFolder>(pParent, std::move(strName));
    std::lock_guard lock(m_mutex);
    ++m_nFolders;
    return pParent->m_children.emplace_back(std::move(pChild)).get();
}

void CKeptTree::AddLinkedFile(CKeptFolder* pFolder, const CFolderIdentity& identity,
                              std::uint64_t nAllocated) {
    std::lock_guard lock(m_mutex);
    pFolder->m_linkedFiles.emplace_back(identity, nAllocated);
}

// Children before parents, without recursion: trees can be deep.
void CKeptTree::ComputeTotals() {
    if (!m_pRoot) {
        return;
    }
    std::vector<CKeptFolder*> order{m_pRoot.get()};
    for (std::size_t i = 0; i < order.size(); ++i) {
        for (const auto& pChild : order[i]->m_children) {
            order.push_back(pChild.get());
        }
    }
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        CKeptFolder& folder = **it;
        folder.m_nBytes = folder.m_ownBytes.Get();
        folder.m_nDiskBytes = folder.m_ownDiskBytes.Get();
        folder.m_nUnreadable = folder.m_bIncomplete ? 1 : 0;
        for (const auto& pChild : folder.m_children) {
            folder.m_nBytes += pChild->m_nBytes;
            folder.m_nDiskBytes += pChild->m_nDiskBytes;
            folder.m_nUnreadable += pChild->m_nUnreadable;
        }
    }
}

CKeptFolder* CKeptTree::Find(const std::string& strPath) const {
    if (!m_pRoot) {
        return nullptr;
    }
    const std::string& strRoot = m_pRoot->m_strName;
    if (strPath == strRoot) {
        return m_pRoot.get();
    }
    const std::string strPrefix = strRoot == "/" ? strRoot : strRoot + '/';
    if (!strPath.starts_with(strPrefix)) {
        return nullptr;
    }
    std::string_view rest = std::string_view(strPath).substr(strPrefix.size());
    CKeptFolder* pFolder = m_pRoot.get();
    while (pFolder != nullptr && !rest.empty()) {
        const std::size_t nSlash = rest.find('/');
        const std::string_view name = rest.substr(0, nSlash);
        CKeptFolder* pNext = nullptr;
        for (const auto& pChild : pFolder->m_children) {
            if (pChild->m_strName == name) {
                pNext = pChild.get();
                break;
            }
        }
        pFolder = pNext;
        rest = nSlash == std::string_view::npos ? std::string_view() : rest.substr(nSlash + 1);
    }
    return pFolder;
}

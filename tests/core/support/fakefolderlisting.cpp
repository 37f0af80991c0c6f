// SPDX-License-Identifier: MIT
#include "core/support/fakefolderlisting.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

namespace {

std::string ParentOf(const std::string& strPath) {
    const std::size_t nSlash = strPath.rfind('/');
    return nSlash == 0 ? "/" : strPath.substr(0, nSlash);
}

std::string NameOf(const std::string& strPath) {
    return strPath.substr(strPath.rfind('/') + 1);
}

// Appends a record laid out as getdents64 writes it; false when it does not fit.
bool AppendRecord(char* pBuffer, std::size_t nSize, std::size_t& nUsed, const std::string& strName,
                  unsigned char nType) {
    const std::size_t nLength =
        (offsetof(dirent64, d_name) + strName.size() + 1 + alignof(dirent64) - 1) &
        ~(alignof(dirent64) - 1);
    if (nUsed + nLength > nSize) {
        return false;
    }
    auto* pRecord = reinterpret_cast<dirent64*>(pBuffer + nUsed);
    pRecord->d_ino = 1;
    pRecord->d_off = 0;
    pRecord->d_reclen = static_cast<unsigned short>(nLength);
    pRecord->d_type = nType;
    std::memcpy(pRecord->d_name, strName.c_str(), strName.size() + 1);
    nUsed += nLength;
    return true;
}

}  // namespace

std::string CFakeFolderListing::ChildPath(const std::string& strFolder,
                                          const std::string& strName) const {
    return (strFolder == "/" ? "" : strFolder) + "/" + strName;
}

CFakeFolderListing::CNode& CFakeFolderListing::Touch(const std::string& strPath, bool bFolder) {
    const auto it = m_nodes.find(strPath);
    if (it != m_nodes.end()) {
        return it->second;
    }
    if (strPath != "/") {
        Touch(ParentOf(strPath), true).m_children.push_back(NameOf(strPath));
    }
    CNode& node = m_nodes[strPath];
    node.m_bFolder = bFolder;
    node.m_nType = bFolder ? DT_DIR : DT_REG;
    node.m_nInode = m_nNextInode++;
    node.m_nAllocated = bFolder ? 4096 : 0;
    m_links[node.m_nInode] = 1;
    return node;
}

void CFakeFolderListing::AddFile(const std::string& strPath, std::uint64_t nBytes,
                                 unsigned char nType) {
    CNode& node = Touch(strPath, false);
    node.m_nBytes = nBytes;
    node.m_nAllocated = (nBytes + 4095) / 4096 * 4096;
    node.m_nType = nType;
}

void CFakeFolderListing::SetContent(const std::string& strPath, const std::string& strText) {
    CNode& node = m_nodes.at(strPath);
    node.m_strContent = strText;
    node.m_nBytes = strText.size();
}

void CFakeFolderListing::AddHardLink(const std::string& strPath, const std::string& strTarget) {
    const CNode target = m_nodes.at(strTarget);
    CNode& node = Touch(strPath, false);
    m_links.erase(node.m_nInode);
    node = target;
    ++m_links[node.m_nInode];
}

void CFakeFolderListing::SetAllocated(const std::string& strPath, std::uint64_t nBytes) {
    const std::uint64_t nInode = m_nodes.at(strPath).m_nInode;
    for (auto& [strName, node] : m_nodes) {
        if (node.m_nInode == nInode) {
            node.m_nAllocated = nBytes;
        }
    }
}

std::vector<ByteCount> CFakeFolderListing::ExpectedDiskBytesOfChildren(
    const std::string& strPath) const {
    std::set<std::uint64_t> seen;
    std::vector<ByteCount> children;
    for (const std::string& strName : m_nodes.at(strPath).m_children) {
        children.push_back(DiskBytes(ChildPath(strPath, strName), seen));
    }
    return children;
}

ByteCount CFakeFolderListing::DiskBytes(const std::string& strPath,
                                        std::set<std::uint64_t>& seen) const {
    const CNode& node = m_nodes.at(strPath);
    if (node.m_bUnreadable) {
        return 0;
    }
    if (!node.m_bFolder) {
        return seen.insert(node.m_nInode).second ? node.m_nAllocated : 0;
    }
    ByteCount nSum = node.m_nAllocated;
    for (const std::string& strName : node.m_children) {
        nSum += DiskBytes(ChildPath(strPath, strName), seen);
    }
    return nSum;
}

std::vector<std::string> CFakeFolderListing::GetFolders(const std::string& strPath) const {
    std::vector<std::string> folders{strPath};
    for (std::size_t i = 0; i < folders.size(); ++i) {
        for (const std::string& strName : m_nodes.at(folders[i]).m_children) {
            const std::string strChild = ChildPath(folders[i], strName);
            if (m_nodes.at(strChild).m_bFolder) {
                folders.push_back(strChild);
            }
        }
    }
    return folders;
}

std::uint64_t CFakeFolderListing::ExpectedUnreadable(const std::string& strPath) const {
    const CNode& node = m_nodes.at(strPath);
    if (node.m_bUnreadable || node.m_bReadError) {
        return 1;
    }
    std::uint64_t nCount = 0;
    bool bFileUnreadable = false;
    for (const std::string& strName : node.m_children) {
        const std::string strChild = ChildPath(strPath, strName);
        const CNode& child = m_nodes.at(strChild);
        if (child.m_bFolder) {
            nCount += ExpectedUnreadable(strChild);
        } else if (child.m_bUnreadable) {
            bFileUnreadable = true;
        }
    }
    return nCount + (bFileUnreadable ? 1 : 0);
}

CEntryStat CFakeFolderListing::StatOf(const CNode& node) const {
    CEntryStat stat;
    stat.m_eKind = node.m_bFolder           ? EEntryKind::kFolder
                   : node.m_nType == DT_LNK ? EEntryKind::kLink
                                            : EEntryKind::kFile;
    stat.m_nBytes = node.m_bFolder ? 4096 : node.m_nBytes;
    stat.m_nAllocated = node.m_nAllocated;
    stat.m_nLinks = m_links.at(node.m_nInode);
    stat.m_identity = {1, node.m_nInode};
    return stat;
}

void CFakeFolderListing::AddFolder(const std::string& strPath) {
    Touch(strPath, true);
}

void CFakeFolderListing::RemoveFile(const std::string& strPath) {
    std::lock_guard lock(m_mutex);
    std::vector<std::string>& siblings = m_nodes.at(ParentOf(strPath)).m_children;
    siblings.erase(std::find(siblings.begin(), siblings.end(), NameOf(strPath)));
    m_nodes.erase(strPath);
}

ByteCount CFakeFolderListing::ExpectedBytes(const std::string& strPath) const {
    const auto it = m_nodes.find(strPath);
    if (it == m_nodes.end() || it->second.m_bUnreadable) {
        return 0;
    }
    if (!it->second.m_bFolder) {
        return it->second.m_nBytes;
    }
    ByteCount nSum = 0;
    if (it->second.m_bReadError) {
        return nSum;
    }
    for (const std::string& strName : it->second.m_children) {
        nSum += ExpectedBytes(ChildPath(strPath, strName));
    }
    return nSum;
}

int CFakeFolderListing::OpenFolder(int nParent, const char* pszName) {
    std::lock_guard lock(m_mutex);
    std::string strPath = pszName;
    if (nParent != kNoFolder) {
        const auto itParent = m_open.find(nParent);
        if (itParent == m_open.end()) {
            return -EBADF;
        }
        strPath = ChildPath(itParent->second.m_strPath, pszName);
    }
    if (m_nOpen.load() >= m_nHandleLimit) {
        ++m_nShortages;
        return -EMFILE;
    }
    const auto it = m_nodes.find(strPath);
    if (it == m_nodes.end()) {
        return -ENOENT;
    }
    if (!it->second.m_bFolder) {
        return -ENOTDIR;
    }
    if (it->second.m_bUnreadable) {
        return -EACCES;
    }
    const int nHandle = m_nNextHandle++;
    m_open[nHandle] = COpenFolder{strPath, 0};
    const int nOpen = ++m_nOpen;
    int nMax = m_nMaxOpen.load();
    while (nOpen > nMax && !m_nMaxOpen.compare_exchange_weak(nMax, nOpen)) {
    }
    return nHandle;
}

long CFakeFolderListing::ReadEntries(int nFolder, char* pBuffer, std::size_t nSize) {
    std::string strPath;
    std::size_t nUsed = 0;
    {
        std::lock_guard lock(m_mutex);
        COpenFolder& open = m_open.at(nFolder);
        strPath = open.m_strPath;
        const CNode& node = m_nodes.at(strPath);
        if (node.m_bReadError) {
            return -EIO;
        }
        for (int nCount = 0;
             nCount < m_nEntriesPerBatch && open.m_nNext < node.m_children.size() + 2; ++nCount) {
            const bool bDots = open.m_nNext < 2;
            const std::string strName =
                bDots ? std::string(open.m_nNext + 1, '.') : node.m_children[open.m_nNext - 2];
            unsigned char nType = bDots ? static_cast<unsigned char>(DT_DIR)
                                        : m_nodes.at(ChildPath(strPath, strName)).m_nType;
            if (m_bTypesUnknown) {
                nType = DT_UNKNOWN;
            }
            if (!AppendRecord(pBuffer, nSize, nUsed, strName, nType)) {
                break;
            }
            ++open.m_nNext;
        }
    }
    if (m_readHook && nUsed > 0) {
        m_readHook(strPath);
    }
    return static_cast<long>(nUsed);
}

int CFakeFolderListing::StatEntry(int nFolder, const char* pszName, CEntryStat& stat) {
    std::lock_guard lock(m_mutex);
    const auto it = m_nodes.find(ChildPath(m_open.at(nFolder).m_strPath, pszName));
    if (it == m_nodes.end()) {
        return -ENOENT;
    }
    if (it->second.m_bUnreadable && !it->second.m_bFolder) {
        return -EACCES;
    }
    stat = StatOf(it->second);
    if (const auto itIdentity = m_identities.find(it->first); itIdentity != m_identities.end()) {
        stat.m_identity = itIdentity->second;
    }
    return 0;
}

long CFakeFolderListing::ReadFileStart(int nFolder, const char* pszName, char* pBuffer,
                                       std::size_t nSize) {
    std::lock_guard lock(m_mutex);
    ++m_nFileReads;
    const auto it = m_nodes.find(ChildPath(m_open.at(nFolder).m_strPath, pszName));
    if (it == m_nodes.end()) {
        return -ENOENT;
    }
    if (it->second.m_nType == DT_LNK) {
        return -ELOOP;  // opened without following it
    }
    if (it->second.m_bFolder || it->second.m_nType != DT_REG) {
        return -EINVAL;
    }
    const std::string& strContent = it->second.m_strContent;
    const std::size_t nRead = std::min(nSize, strContent.size());
    std::memcpy(pBuffer, strContent.data(), nRead);
    return static_cast<long>(nRead);
}

bool CFakeFolderListing::StatOpenFolder(int nFolder, CEntryStat& stat) {
    std::lock_guard lock(m_mutex);
    const auto it = m_open.find(nFolder);
    if (it == m_open.end()) {
        return false;
    }
    stat = StatOf(m_nodes.at(it->second.m_strPath));
    const auto itIdentity = m_identities.find(it->second.m_strPath);
    if (itIdentity != m_identities.end()) {
        stat.m_identity = itIdentity->second;
    }
    return true;
}

void CFakeFolderListing::CloseFolder(int nFolder) {
    std::lock_guard lock(m_mutex);
    m_open.erase(nFolder);
    --m_nOpen;
}

int CFakeFolderListing::IdentifyFolder(const std::string& strPath, CFolderIdentity& identity) {
    std::lock_guard lock(m_mutex);
    const auto it = m_identities.find(strPath);
    if (it != m_identities.end()) {
        identity = it->second;
        return 0;
    }
    const auto itNode = m_nodes.find(strPath);
    if (itNode == m_nodes.end()) {
        return -ENOENT;
    }
    identity = StatOf(itNode->second).m_identity;  // as its opening gives it
    return 0;
}

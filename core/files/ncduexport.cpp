// SPDX-License-Identifier: MIT
#include "files/ncduexport.h"

#include <unistd.h>

#include <array>
#include <cstring>
#include <ctime>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "base/braskinfo.h"
#include "base/filetarget.h"
#include "files/descriptorwriter.h"
#include "model/kepttree.h"

namespace {

// Why an entry was left out, as the viewers name it (ncdu writes "pattern" for caches too).
// They reach the file and must stay as they are.
constexpr const char* kExcludedByRule = "pattern";
constexpr const char* kExcludedOtherDevice = "otherfs";

const char* ExclusionOf(const CKeptEntry& entry) {
    return entry.m_bOtherDevice ? kExcludedOtherDevice : kExcludedByRule;
}

// The space of the folder itself: its own figure holds its files with one name as well.
std::uint64_t OwnBlocks(const CKeptFolder& folder) {
    std::uint64_t nFiles = 0;
    CKeptTree::ForEachEntry(folder, [&](const CKeptEntry& entry) {
        if (!entry.IsFolder() && !entry.m_bUnstatable && entry.m_nLinks <= 1) {
            nFiles += entry.m_nAllocated;
        }
    });
    const std::uint64_t nOwn = folder.m_nOwnDiskBytes;
    return nOwn > nFiles ? nOwn - nFiles : 0;
}

// A size of 0 is left out, as readers take a missing one for 0.
void WriteSize(const char* pszKey, std::uint64_t nBytes, std::ostream& out) {
    if (nBytes != 0) {
        out << ",\"" << pszKey << "\":" << nBytes;
    }
}

void WriteEntry(const CKeptEntry& entry, std::ostream& out) {
    out << "{\"name\":";
    CNcduExport::WriteString(entry.m_name, out);
    if (entry.m_bExcluded) {
        out << ",\"excluded\":\"" << ExclusionOf(entry) << "\"}";
        return;
    }
    if (entry.m_bUnstatable) {
        out << ",\"read_error\":true}";
        return;
    }
    WriteSize("asize", entry.m_nBytes, out);
    WriteSize("dsize", entry.m_nAllocated, out);
    if (entry.m_nLinks > 1) {
        out << ",\"ino\":" << entry.m_identity.m_nInode
            << ",\"hlnkc\":true,\"nlink\":" << entry.m_nLinks;
    }
    if (entry.m_eKind != EEntryKind::kFile) {
        out << ",\"notreg\":true";
    }
    out << '}';
}

// A folder's opening bracket, its own object and its files; the sub-folders follow.
void OpenFolder(const CKeptFolder& folder, std::string_view name, const CKeptFolder* pParent,
                std::ostream& out) {
    out << "[{\"name\":";
    CNcduExport::WriteString(name, out);
    WriteSize("dsize", OwnBlocks(folder), out);
    if (pParent == nullptr || pParent->m_identity.m_nDevice != folder.m_identity.m_nDevice) {
        out << ",\"dev\":" << folder.m_identity.m_nDevice;
    }
    if (pParent == nullptr && folder.m_identity.m_nInode != 0) {
        out << ",\"ino\":" << folder.m_identity.m_nInode;
    }
    if (folder.m_nOpenError != 0 || folder.m_bIncomplete) {
        out << ",\"read_error\":true";
    }
    if (folder.m_bCache) {
        out << ",\"excluded\":\"" << kExcludedByRule << '"';
    }
    out << '}';
    std::size_t nFolderRecords = 0;
    CKeptTree::ForEachEntry(folder, [&](const CKeptEntry& entry) {
        if (entry.IsFolder() && !entry.m_bExcluded) {
            ++nFolderRecords;
            return;
        }
        // A folder left out is one of its own, as the viewers write it.
        out << (entry.IsFolder() ? ",\n[" : ",\n");
        WriteEntry(entry, out);
        out << (entry.IsFolder() ? "]" : "");
    });
    // A sub-folder listed but never kept (it vanished before it was opened) is said to be
    // unread rather than left out.
    std::size_t nChildren = 0;
    for ([[maybe_unused]] const CKeptFolder* pChild : folder.Children()) {
        ++nChildren;
    }
    if (nFolderRecords == nChildren) {
        return;
    }
    std::unordered_set<std::string_view> kept;
    for (const CKeptFolder* pChild : folder.Children()) {
        kept.insert(pChild->GetName());
    }
    CKeptTree::ForEachEntry(folder, [&](const CKeptEntry& entry) {
        if (entry.IsFolder() && !entry.m_bExcluded && !kept.contains(entry.m_name)) {
            out << ",\n[{\"name\":";
            CNcduExport::WriteString(entry.m_name, out);
            out << ",\"read_error\":true}]";
        }
    });
}

}  // namespace

void CNcduExport::WriteString(std::string_view text, std::ostream& out) {
    static constexpr char kHex[] = "0123456789abcdef";
    out << '"';
    std::size_t nPlain = 0;  // the start of the run of bytes written as they are
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') {
            continue;
        }
        out.write(text.data() + nPlain, static_cast<std::streamsize>(i - nPlain));
        nPlain = i + 1;
        if (c == '"' || c == '\\') {
            out << '\\' << static_cast<char>(c);
        } else {
            out << "\\u00" << kHex[c >> 4] << kHex[c & 0xF];
        }
    }
    out.write(text.data() + nPlain, static_cast<std::streamsize>(text.size() - nPlain));
    out << '"';
}

// Depth first without recursion: trees can be deeper than the stack allows.
CNcduExport::CMade CNcduExport::CMade::Now() {
    std::array<char, 256> host{};
    if (gethostname(host.data(), host.size() - 1) != 0) {
        host[0] = '\0';
    }
    return {std::time(nullptr), host.data()};
}

void CNcduExport::Write(const CKeptFolder& root, const std::string& strFolder, const CMade& made,
                        std::ostream& out) {
    out << "[1,2,{\"progname\":\"brask\",\"progver\":\"" BRASK_VERSION "\"";
    if (!made.m_strHost.empty()) {
        out << ",\"hostname\":";
        WriteString(made.m_strHost, out);
    }
    out << ",\"timestamp\":" << made.m_nTimestamp << "},\n";
    struct CLevel {
        const CKeptFolder* m_pFolder;
        const CKeptFolder* m_pNextChild;
    };
    std::vector<CLevel> levels;
    OpenFolder(root, strFolder, nullptr, out);
    levels.push_back({&root, root.m_pFirstChild});
    while (!levels.empty()) {
        CLevel& level = levels.back();
        const CKeptFolder* pChild = level.m_pNextChild;
        if (pChild == nullptr) {
            out << ']';
            levels.pop_back();
            continue;
        }
        level.m_pNextChild = pChild->m_pNextSibling;
        out << ",\n";
        OpenFolder(*pChild, pChild->GetName(), level.m_pFolder, out);
        levels.push_back({pChild, pChild->m_pFirstChild});
    }
    out << "]\n";
}

std::string CNcduExport::WriteFile(const CKeptFolder& root, const std::string& strFolder,
                                   const CMade& made, const std::string& strFile) {
    CFileTarget target;
    if (std::string strError = target.Open(strFile); !strError.empty()) {
        return strError;
    }
    return WriteInto(target, root, strFolder, made);
}

std::string CNcduExport::WriteInto(CFileTarget& target, const CKeptFolder& root,
                                   const std::string& strFolder, const CMade& made) {
    int nError = 0;
    {
        CDescriptorWriter writer(target.GetDescriptor());
        std::ostream out(&writer);
        Write(root, strFolder, made, out);
        out.flush();
        nError = writer.GetError();
    }
    if (nError != 0) {
        target.Abandon();
        return std::strerror(nError);
    }
    return target.Commit();
}

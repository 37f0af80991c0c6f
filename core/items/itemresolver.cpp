// SPDX-License-Identifier: MIT
#include "items/itemresolver.h"

#include <fcntl.h>
#include <limits.h>

#include <cerrno>
#include <utility>

#include "base/longpath.h"
#include "base/path.h"

namespace {

constexpr int kOpenStep = O_PATH | O_NOFOLLOW | O_CLOEXEC;

CFolderIdentity IdentityOf(const struct stat& status) {
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

// An identity whose inode is 0 says nothing: a writer that did not know it.
bool Differs(const std::optional<CFolderIdentity>& expected, const struct stat& status) {
    return expected && expected->m_nInode != 0 && *expected != IdentityOf(status);
}

// A name that stays in its folder: never "..", ".", empty or holding a "/".
bool IsPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

CResolvedItem Refused(EItemRefusal eRefusal, std::string strAt, int nError = 0) {
    CResolvedItem item;
    item.m_eRefusal = eRefusal;
    item.m_strAt = std::move(strAt);
    item.m_nError = nError;
    return item;
}

}  // namespace

CItemResolver::CItemResolver(std::string strRoot, std::optional<CFolderIdentity> identity)
    : m_strRoot(std::move(strRoot)), m_identity(identity) {}

std::optional<std::vector<std::string>> CItemResolver::ComponentsOf(
    std::string_view strPath) const {
    const std::string_view root = m_strRoot == "/" ? std::string_view() : m_strRoot;
    if (!strPath.starts_with(root) || strPath.size() <= root.size() + 1 ||
        strPath[root.size()] != '/') {
        return std::nullopt;
    }
    std::vector<std::string> components;
    std::string_view rest = strPath.substr(root.size() + 1);
    while (true) {
        const std::size_t nSlash = rest.find('/');
        const std::string_view name = rest.substr(0, nSlash);
        if (!IsPlainName(name)) {
            return std::nullopt;
        }
        components.emplace_back(name);
        if (nSlash == std::string_view::npos) {
            return components;
        }
        rest.remove_prefix(nSlash + 1);
    }
}

CFileDescriptor CItemResolver::OpenPath(const std::string& strPath, int& nError) {
    CFileDescriptor folder(OpenLongPath(strPath, O_PATH));
    if (!folder.IsOpen()) {
        nError = errno;
    }
    return folder;
}

EItemKind CItemResolver::KindOf(const struct stat& status) {
    if (S_ISDIR(status.st_mode)) {
        return EItemKind::kFolder;
    }
    if (S_ISREG(status.st_mode)) {
        return EItemKind::kFile;
    }
    return S_ISLNK(status.st_mode) ? EItemKind::kLink : EItemKind::kOther;
}

bool CItemResolver::Matches(EItemKind eRow, const struct stat& found) {
    const EItemKind eFound = KindOf(found);
    switch (eRow) {
        case EItemKind::kNotFolder:
            return eFound != EItemKind::kFolder;
        case EItemKind::kOther:
            return eFound == EItemKind::kOther || eFound == EItemKind::kLink;
        default:
            return eFound == eRow;
    }
}

CResolvedItem CItemResolver::Resolve(const std::string& strPath,
                                     const std::vector<CItemStep>& steps) const {
    int nError = 0;
    CFileDescriptor folder = OpenPath(m_strRoot, nError);
    struct stat status {};
    if (folder.IsOpen() && ::fstat(folder.Get(), &status) != 0) {
        nError = errno;
        folder = CFileDescriptor();
    }
    if (!folder.IsOpen()) {
        return Refused(EItemRefusal::kRootUnreachable, m_strRoot, nError);
    }
    if (Differs(m_identity, status)) {
        return Refused(EItemRefusal::kRootReplaced, m_strRoot);
    }
    if (steps.empty()) {
        return Refused(EItemRefusal::kOutsideRoot, strPath);
    }
    std::string strAt = m_strRoot;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const CItemStep& step = steps[i];
        if (!IsPlainName(step.m_strName)) {
            return Refused(EItemRefusal::kOutsideRoot, strPath);
        }
        strAt = JoinPath(strAt, step.m_strName);
        CFileDescriptor next(::openat(folder.Get(), step.m_strName.c_str(), kOpenStep));
        if (!next.IsOpen() || ::fstat(next.Get(), &status) != 0) {
            nError = errno;  // before anything else may change it
            return Refused(EItemRefusal::kMissing, std::move(strAt), nError);
        }
        const bool bItem = i + 1 == steps.size();
        if (!bItem && !S_ISDIR(status.st_mode)) {
            CResolvedItem refused = Refused(EItemRefusal::kNotFolderOnWay, strAt);
            refused.m_eFound = KindOf(status);
            return refused;
        }
        if (bItem && !Matches(step.m_eKind, status)) {
            CResolvedItem refused = Refused(EItemRefusal::kKindDiffers, strAt);
            refused.m_eFound = KindOf(status);
            return refused;
        }
        if (Differs(step.m_identity, status)) {
            return Refused(EItemRefusal::kObjectDiffers, strAt);
        }
        if (bItem) {
            CResolvedItem item;
            item.m_strAt = std::move(strAt);
            item.m_parent = std::move(folder);
            item.m_item = std::move(next);
            item.m_strName = step.m_strName;
            item.m_status = status;
            item.m_eFound = KindOf(status);
            return item;
        }
        folder = std::move(next);
    }
    return Refused(EItemRefusal::kOutsideRoot, strPath);  // not reached: steps is not empty
}

int CItemResolver::CheckPath(const std::string& strPath, const CResolvedItem& item) {
    if (strPath.size() >= PATH_MAX) {
        return ENAMETOOLONG;
    }
    struct stat status {};
    if (::lstat(strPath.c_str(), &status) != 0) {
        return errno;
    }
    return IdentityOf(status) == IdentityOf(item.m_status) ? 0 : ESTALE;
}

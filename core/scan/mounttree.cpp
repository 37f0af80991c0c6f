// SPDX-License-Identifier: MIT
#include "scan/mounttree.h"

#include <algorithm>
#include <set>
#include <utility>

#include "base/path.h"

namespace {

// "/a/b" below "/a" -> "b"; "" when path is not strictly below root.
std::string_view RelativePath(std::string_view path, std::string_view root) {
    // The root folder already ends in a slash, so the general test below, which wants a slash
    // right after root, would reject /a.
    if (root == "/") {
        return path.size() > 1 && path.front() == '/' ? path.substr(1) : std::string_view();
    }
    // The slash after root must be there: /data2/x begins with /data, but its character 5 is '2',
    // so it is not below it.
    if (path.size() <= root.size() + 1 || path.substr(0, root.size()) != root ||
        path[root.size()] != '/') {
        return {};
    }
    return path.substr(root.size() + 1);
}

// The set keeps a line once even when it concerns several of the paths, and makes the lookups of
// the comparison cheap.
std::set<std::string> LinesConcerning(std::string_view table,
                                      const std::vector<std::string>& paths) {
    std::set<std::string> lines;
    for (const std::string& strPath : paths) {
        const std::string strText = CMountInfo::Concerning(table, strPath);
        for (std::string_view text = strText; !text.empty();) {
            const std::size_t nEnd = std::min(text.find('\n'), text.size());
            if (nEnd > 0) {
                lines.emplace(text.substr(0, nEnd));
            }
            text.remove_prefix(std::min(nEnd + 1, text.size()));
        }
    }
    return lines;
}

}  // namespace

std::vector<std::string> CMountTree::ChangedMountPoints(std::string_view before,
                                                        std::string_view now,
                                                        const std::vector<std::string>& paths) {
    const std::set<std::string> linesBefore = LinesConcerning(before, paths);
    const std::set<std::string> linesNow = LinesConcerning(now, paths);
    std::string strChanged;
    // The first pass collects the lines that went, the second those that came; a line found in
    // both tables is left out.
    for (const auto& [pLines, pOther] :
         {std::pair(&linesBefore, &linesNow), std::pair(&linesNow, &linesBefore)}) {
        for (const std::string& strLine : *pLines) {
            if (!pOther->contains(strLine)) {
                strChanged += strLine + '\n';
            }
        }
    }
    std::set<std::string> mountPoints;  // a remount changes the line of one point twice
    for (CMountPoint& mount : CMountInfo::Parse(strChanged)) {
        mountPoints.insert(std::move(mount.m_strPath));
    }
    return {mountPoints.begin(), mountPoints.end()};
}

std::unique_ptr<CMountTree> CMountTree::Read(CFolderListing& listing,
                                             const std::string& strFolder) {
    // The callback holds listing by reference, which is enough because the constructor uses it
    // only while it runs and does not store it.
    return std::make_unique<CMountTree>(
        listing.GetRealPath(strFolder), CMountInfo::Parse(listing.ReadMountInfo()),
        [&listing](const std::string& strPath, CFolderIdentity& identity) {
            return listing.IdentifyFolder(strPath, identity) == 0;
        });
}

CMountTree::CMountTree(const std::string& strRealRoot, const std::vector<CMountPoint>& mounts,
                       const GetIdentityFn& getIdentity) {
    // Without an absolute root nothing can be placed: the tree stays empty, Root() gives nullptr
    // and the root counts as watched.
    if (strRealRoot.empty() || strRealRoot.front() != '/') {
        return;
    }
    bool bAnyMount = false;
    std::size_t nLongestAbove = 0;
    for (const CMountPoint& mount : mounts) {
        std::string_view relative = RelativePath(mount.m_strPath, strRealRoot);
        const bool bAbove = mount.m_strPath == strRealRoot || mount.m_strPath == "/" ||
                            !RelativePath(strRealRoot, mount.m_strPath).empty();
        // The longest mount point at or above the root decides, and >= lets a later one on the
        // same path win. For the root /srv/data, an ext4 on / (length 1) gives way to an nfs on
        // /srv (length 4), so the flag becomes true.
        if (bAbove && mount.m_strPath.size() >= nLongestAbove) {
            nLongestAbove = mount.m_strPath.size();
            m_bRootUnwatched = CMountInfo::IsUnwatchedFileSystem(mount.m_strType);
        }
        // Mount points at, above or beside the root get no node.
        if (relative.empty()) {
            continue;
        }
        CNode* pNode = &m_root;
        while (!relative.empty()) {
            const std::size_t nEnd = std::min(relative.find('/'), relative.size());
            if (nEnd > 0) {
                // Missing nodes are made on the way down. With the root /srv, a mount on /srv/a/b
                // makes a and then b, but only b gets flags from this mount; a keeps its own.
                pNode = &pNode->m_children[std::string(relative.substr(0, nEnd))];
            }
            relative.remove_prefix(std::min(nEnd + 1, relative.size()));
        }
        // Mounts listed later cover earlier ones on the same path.
        pNode->m_bExcluded = CMountInfo::IsPseudoFileSystem(mount.m_strType);
        pNode->m_bUnwatched = CMountInfo::IsUnwatchedFileSystem(mount.m_strType);
        bAnyMount = true;
    }
    // A loop needs a mount below the root, so without one no folder has to be identified.
    if (!bAnyMount) {
        return;
    }

    // The folders above the scanned one are ancestors too: a bind mount of "/" below it
    // would lead back into it.
    std::vector<CFolderIdentity> ancestors;
    CFolderIdentity identity;
    if (getIdentity("/", identity)) {
        ancestors.push_back(identity);
    }
    // Takes each longer prefix in turn: for /srv/data first /srv, then, with nEnd at npos, the
    // whole path. The end is tested after the body so that the scanned folder itself is among the
    // ancestors.
    for (std::size_t nEnd = strRealRoot.find('/', 1);; nEnd = strRealRoot.find('/', nEnd + 1)) {
        if (getIdentity(strRealRoot.substr(0, nEnd), identity)) {
            ancestors.push_back(identity);
        }
        if (nEnd == std::string::npos) {
            break;
        }
    }
    MarkLoops(m_root, strRealRoot, ancestors, getIdentity);
}

void CMountTree::MarkLoops(CNode& node, const std::string& strPath,
                           std::vector<CFolderIdentity>& ancestors,
                           const GetIdentityFn& getIdentity) {
    for (auto& [strName, child] : node.m_children) {
        // A pseudo file system is not entered, so whatever is mounted below it needs no check.
        if (child.m_bExcluded) {
            continue;
        }
        const std::string strChildPath = JoinPath(strPath, strName);
        CFolderIdentity identity;
        // A folder that cannot be identified keeps its flags, and the nodes below it are not
        // checked either.
        if (!getIdentity(strChildPath, identity)) {
            continue;
        }
        // A bind mount shows the identity of the folder it mounts, so a match means that the walk
        // would come back to a folder it is already inside.
        if (std::find(ancestors.begin(), ancestors.end(), identity) != ancestors.end()) {
            child.m_bExcluded = true;
            continue;
        }
        // The list holds only the chain down to this node, and the child is taken off again before
        // its siblings are checked. Two bind mounts of one folder side by side are thus not taken
        // for a loop.
        ancestors.push_back(identity);
        MarkLoops(child, strChildPath, ancestors, getIdentity);
        ancestors.pop_back();
    }
}

// As null gives null, a walk that has left the tree can pass the result on from level to level
// without a test.
const CMountTree::CNode* CMountTree::FindChild(const CNode* pNode, std::string_view name) {
    if (pNode == nullptr) {
        return nullptr;
    }
    // The map's std::less<> lets it search by string_view, without building a string for each
    // folder.
    const auto it = pNode->m_children.find(name);
    return it == pNode->m_children.end() ? nullptr : &it->second;
}

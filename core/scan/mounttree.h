// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "scan/folderlisting.h"
#include "scan/mountinfo.h"

// The mount points below one scanned folder as a tree of path components, built once per
// scan, so that the walk learns without a system call whether a folder it is about to
// enter is one to leave out. Folders off the tree's paths carry no node at all.
class CMountTree {
public:
    struct CNode {
        std::map<std::string, CNode, std::less<>> m_children;
        // A kernel pseudo file system, or a bind mount of one of its own ancestors: it
        // counts 0 bytes and is not entered.
        bool m_bExcluded = false;
        // A file system whose changes need not reach inotify (CMountInfo).
        bool m_bUnwatched = false;
    };
    using GetIdentityFn = std::function<bool(const std::string&, CFolderIdentity&)>;

    // strRealRoot is the scanned folder's real path; getIdentity stats a path.
    CMountTree(const std::string& strRealRoot, const std::vector<CMountPoint>& mounts,
               const GetIdentityFn& getIdentity);
    // The mount points below strFolder as listing sees them now.
    static std::unique_ptr<CMountTree> Read(CFolderListing& listing, const std::string& strFolder);

    // The mount points whose lines of the table (in the form of /proc/self/mountinfo) came or
    // went from before to now, among the lines that concern any of the absolute paths (see
    // CMountInfo::Concerning): what no event told of below them, and what changed there.
    static std::vector<std::string> ChangedMountPoints(std::string_view before,
                                                       std::string_view now,
                                                       const std::vector<std::string>& paths);

    // The node of the scanned folder, or nullptr when no mount point lies below it.
    const CNode* Root() const { return m_root.m_children.empty() ? nullptr : &m_root; }
    // Whether the scanned folder itself lies on a file system that inotify cannot follow.
    bool IsRootUnwatched() const { return m_bRootUnwatched; }
    // The node of child name below pNode, or nullptr (also when pNode is nullptr).
    static const CNode* FindChild(const CNode* pNode, std::string_view name);

private:
    void MarkLoops(CNode& node, const std::string& strPath, std::vector<CFolderIdentity>& ancestors,
                   const GetIdentityFn& getIdentity);

    CNode m_root;
    bool m_bRootUnwatched = false;
};

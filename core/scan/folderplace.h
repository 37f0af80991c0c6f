// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "base/path.h"
#include "model/keptfolder.h"
#include "scan/mounttree.h"

// Where a folder to be read lies, as the scan and the update hand it on: its node in the kept
// tree, how to reach it, the mount points below it and whether inotify may miss its changes.
struct CFolderPlace {
    CKeptFolder* m_pKept = nullptr;  // nullptr when no tree is kept
    // Its path; or, held by something that links it to its parent's, its name there.
    std::string m_strPath;
    const CMountTree::CNode* m_pMounts = nullptr;  // nullptr: no mount point at or below it
    bool m_bUnwatched = false;                     // on a file system inotify may not follow

    // Mount rules leave it out: a kernel pseudo file system or a loop of bind mounts.
    bool IsLeftOut() const { return m_pMounts != nullptr && m_pMounts->m_bExcluded; }

    // The place of its sub-folder name, whose node is pKept, reached by that name alone or by
    // its whole path: a mount point below or an unwatched file system passes down.
    CFolderPlace NamedChild(std::string_view name, CKeptFolder* pKept = nullptr) const {
        return Child(std::string(name), name, pKept);
    }
    CFolderPlace ChildAt(std::string_view name, CKeptFolder* pKept = nullptr) const {
        return Child(JoinPath(m_strPath, name), name, pKept);
    }

private:
    CFolderPlace Child(std::string strPath, std::string_view name, CKeptFolder* pKept) const {
        const CMountTree::CNode* pMounts = CMountTree::FindChild(m_pMounts, name);
        return {pKept, std::move(strPath), pMounts,
                m_bUnwatched || (pMounts != nullptr && pMounts->m_bUnwatched)};
    }
};

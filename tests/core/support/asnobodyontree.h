// SPDX-License-Identifier: MIT
#pragma once

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

// Acts as the user "nobody" while it lives, when the test runs as root (whom no mode keeps
// out), with the tree given made nobody's first, so that it can be closed and opened again;
// ok() is false when that cannot be done. Every thread of the process changes with it,
// the scan's workers included.
class CAsNobodyOnTree {
public:
    explicit CAsNobodyOnTree(const std::filesystem::path& tree) {
        const passwd* pNobody = ::getpwnam("nobody");
        if (::geteuid() != 0) {
            m_bOk = true;
            return;
        }
        if (pNobody == nullptr) {
            return;
        }
        bool bOwned = ::chown(tree.c_str(), pNobody->pw_uid, pNobody->pw_gid) == 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(tree)) {
            bOwned =
                bOwned && ::lchown(entry.path().c_str(), pNobody->pw_uid, pNobody->pw_gid) == 0;
        }
        m_bOk = m_bDropped =
            bOwned && ::setegid(pNobody->pw_gid) == 0 && ::seteuid(pNobody->pw_uid) == 0;
    }
    ~CAsNobodyOnTree() {
        if (m_bDropped && (::seteuid(0) != 0 || ::setegid(0) != 0)) {
            std::abort();
        }
    }
    CAsNobodyOnTree(const CAsNobodyOnTree&) = delete;
    CAsNobodyOnTree& operator=(const CAsNobodyOnTree&) = delete;
    bool ok() const { return m_bOk; }

private:
    bool m_bOk = false;
    bool m_bDropped = false;
};

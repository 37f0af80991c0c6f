// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// What the trash tests share: a temporary folder with a home (its trash in
// $XDG_DATA_HOME/Trash) and a folder of items, tmpfs mounts that go again at the end, and
// reading and writing small files.
class CTrashTestBase : public ::testing::Test {
public:
    using path = std::filesystem::path;

    static std::string ReadText(const path& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void WriteText(const path& file, const std::string& strText) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << strText;
    }
    // A folder as a trash of ours would be: made with its parents, owner-only access.
    static void MakePrivateFolder(const path& folder) {
        std::filesystem::create_directories(folder);
        ::chmod(folder.c_str(), 0700);
    }

protected:
    void SetUp() override {
        char szBase[] = "/tmp/brask-trash-XXXXXX";
        ASSERT_NE(mkdtemp(szBase), nullptr);
        m_base = szBase;
        ::chmod(szBase, 0755);
        m_items = m_base / "items";
        std::filesystem::create_directories(m_items);
        std::filesystem::create_directories(m_base / "home/data");
        ::setenv("HOME", (m_base / "home").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (m_base / "home/data").c_str(), 1);
        m_trash = m_base / "home/data/Trash";
    }
    void TearDown() override {
        for (const path& mount : m_mounts) {
            ::umount2(mount.c_str(), MNT_DETACH);
        }
        std::filesystem::remove_all(m_base);
    }

    // A tmpfs at folder; false (with the reason) where mounting is not permitted.
    bool MountTmpfs(const path& folder) {
        std::filesystem::create_directories(folder);
        if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=1m,mode=0755") != 0) {
            m_strNoMount = std::string("mount: ") + std::strerror(errno);
            return false;
        }
        m_mounts.push_back(folder);
        return true;
    }
    bool RemountReadOnly(const path& folder, unsigned long nFlags = 0) {
        if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | nFlags, nullptr) !=
            0) {
            m_strNoMount = std::string("remount: ") + std::strerror(errno);
            return false;
        }
        return true;
    }

    // Whether the trash holds no information file (a failure must leave none behind).
    static bool NoInfoFiles(const path& trash) {
        return !std::filesystem::exists(trash / "info") ||
               std::filesystem::is_empty(trash / "info");
    }

    path m_base, m_items, m_trash;
    std::vector<path> m_mounts;
    std::string m_strNoMount;
};

// Acts as the user "nobody" while it lives (the tests run as root, whom no mode keeps out).
class CAsNobody {
public:
    CAsNobody() {
        const passwd* pNobody = ::getpwnam("nobody");
        m_bOk = ::geteuid() == 0 && pNobody != nullptr && ::setegid(pNobody->pw_gid) == 0 &&
                ::seteuid(pNobody->pw_uid) == 0;
    }
    ~CAsNobody() {
        if (m_bOk && (::seteuid(0) != 0 || ::setegid(0) != 0)) {
            std::abort();
        }
    }
    CAsNobody(const CAsNobody&) = delete;
    CAsNobody& operator=(const CAsNobody&) = delete;
    bool ok() const { return m_bOk; }

private:
    bool m_bOk = false;
};

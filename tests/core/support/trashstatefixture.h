// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "model/entrystat.h"

// Sets one environment variable while it lives and puts back what was there, unset included.
class CScopedEnvironment {
public:
    CScopedEnvironment(const char* pszName, const std::string& strValue) : m_strName(pszName) {
        if (const char* pszOld = ::getenv(pszName)) {
            m_old = pszOld;
        }
        ::setenv(pszName, strValue.c_str(), 1);
    }
    ~CScopedEnvironment() {
        if (m_old) {
            ::setenv(m_strName.c_str(), m_old->c_str(), 1);
        } else {
            ::unsetenv(m_strName.c_str());
        }
    }
    CScopedEnvironment(const CScopedEnvironment&) = delete;
    CScopedEnvironment& operator=(const CScopedEnvironment&) = delete;

private:
    std::string m_strName;
    std::optional<std::string> m_old;
};

// A temporary folder holding a home, its state and data folders (the home trash inside) and
// a folder of items, with HOME and XDG_* pointed there until the test ends. Everything the
// tests make or remove lies inside it, and it goes at the end, failed or not.
class CTrashStateFixture : public ::testing::Test {
public:
    using path = std::filesystem::path;

    static void WriteText(const path& file, const std::string& strText) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << strText;
    }
    static std::string ReadText(const path& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static CFolderIdentity IdentityOf(const path& entry) {
        struct stat st {};
        EXPECT_EQ(::lstat(entry.c_str(), &st), 0) << entry;
        return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    }
    static std::set<std::string> NamesIn(const path& folder) {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

protected:
    void SetUp() override {
        char szBase[] = "/tmp/brask-emptying-XXXXXX";
        ASSERT_NE(::mkdtemp(szBase), nullptr);
        m_base = szBase;
        m_items = m_base / "items";
        std::filesystem::create_directories(m_items);
        std::filesystem::create_directories(m_base / "home/data");
        m_home.emplace("HOME", (m_base / "home").string());
        m_data.emplace("XDG_DATA_HOME", (m_base / "home/data").string());
        m_state.emplace("XDG_STATE_HOME", (m_base / "home/state").string());
        m_trash = m_base / "home/data/Trash";
    }
    void TearDown() override {
        m_state.reset();
        m_data.reset();
        m_home.reset();
        // Only ever the folder SetUp made.
        if (m_base.string().starts_with("/tmp/brask-emptying-")) {
            std::error_code error;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(m_base, error)) {
                if (!entry.is_symlink()) {  // chmod would reach the link's target
                    ::chmod(entry.path().c_str(), entry.is_directory() ? 0700 : 0600);
                }
            }
            std::filesystem::remove_all(m_base, error);
        }
    }

    path m_base, m_items, m_trash;

private:
    std::optional<CScopedEnvironment> m_home, m_data, m_state;
};

// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "engine/folderusage.h"
#include "model/scanresult.h"

// A real tree that keeps changing at random, and the figures of fresh walks of it: what the
// kept tree's tests hold it against.
namespace keptchurn {

namespace fs = std::filesystem;

// What a result says about each child, in name order, and the totals.
using CFigures = std::vector<std::tuple<std::string, ByteCount, ByteCount, int>>;

inline CFigures Figures(const CScanResult& result) {
    CFigures figures;
    for (POSITION pos = result.m_entries.GetHeadPosition(); pos != 0;) {
        const CUsageEntry& entry = result.m_entries.GetNext(pos);
        figures.emplace_back(result.PathOf(entry), entry.m_nBytes, entry.m_nDiskBytes,
                             entry.m_bFolder);
    }
    std::sort(figures.begin(), figures.end());
    figures.emplace_back("total", result.m_nTotalBytes, result.m_nTotalDiskBytes, 0);
    return figures;
}

// The same of a fresh walk of folder, by an engine that keeps nothing.
inline CFigures WalkedFigures(const std::filesystem::path& folder) {
    CScanResult fresh;
    fresh.m_strFolder = folder.string();
    CFolderUsage().Scan(fresh);
    return Figures(fresh);
}

// A tree below a temporary folder (root, and outside to move folders out to and back from),
// and changes of every kind made to it at random, from a fixed seed.
class CChurnTest : public ::testing::Test {
protected:
    void SetUp() override {
        char szBase[] = "/tmp/brask-kept-XXXXXX";
        ASSERT_NE(mkdtemp(szBase), nullptr);
        m_base = szBase;
        m_root = m_base / "root";
        m_outside = m_base / "outside";
        fs::create_directories(m_root);
        fs::create_directories(m_outside);
    }
    void TearDown() override { fs::remove_all(m_base); }

    // Every folder below the root (the root first), and every regular file.
    std::vector<fs::path> Folders() const {
        std::vector<fs::path> folders{m_root};
        for (const auto& entry : fs::recursive_directory_iterator(m_root)) {
            if (entry.is_directory() && !entry.is_symlink()) {
                folders.push_back(entry.path());
            }
        }
        return folders;
    }
    std::vector<fs::path> Files() const {
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(m_root)) {
            if (entry.is_regular_file() && !entry.is_symlink()) {
                files.push_back(entry.path());
            }
        }
        return files;
    }

    template <typename T>
    const T& Pick(const std::vector<T>& items) {
        return items[m_random() % items.size()];
    }
    std::string NewName() {
        std::string strName = std::to_string(m_nNext++);
        strName.insert(strName.begin(), 'n');
        return strName;
    }

    void Mutate() {
        const std::vector<fs::path> folders = Folders();
        const std::vector<fs::path> files = Files();
        const fs::path& folder = Pick(folders);
        std::error_code error;
        switch (m_random() % 12) {
            case 0:
            case 1: {  // a new file, sparse or written
                const fs::path path = folder / NewName();
                if (m_random() % 2 == 0) {
                    std::ofstream(path) << std::string(m_random() % 9000, 'x');
                } else {
                    std::ofstream(path).close();
                    fs::resize_file(path, m_random() % (1ull << 34));
                }
                break;
            }
            case 2:  // grown
                if (!files.empty()) {
                    std::ofstream(Pick(files), std::ios::app)
                        << std::string(m_random() % 5000, 'y');
                }
                break;
            case 3:  // truncated
                if (!files.empty()) {
                    fs::resize_file(Pick(files), m_random() % 100, error);
                }
                break;
            case 4:  // deleted
                if (!files.empty()) {
                    fs::remove(Pick(files), error);
                }
                break;
            case 5:  // renamed across folders
                if (!files.empty()) {
                    fs::rename(Pick(files), folder / NewName(), error);
                }
                break;
            case 6:  // a new folder, maybe with a file
                fs::create_directory(folder / NewName(), error);
                break;
            case 7:  // a folder deleted with its contents
                if (folder != m_root && m_random() % 3 == 0) {
                    fs::remove_all(folder, error);
                }
                break;
            case 8: {  // a folder moved into another that is not below it
                const fs::path& target = Pick(folders);
                const std::string strTarget = target.string() + "/";
                if (folder != m_root && !strTarget.starts_with(folder.string() + "/")) {
                    fs::rename(folder, target / NewName(), error);
                }
                break;
            }
            case 9:  // a folder moved out of the tree, or one moved back in
                if (folder != m_root && m_random() % 2 == 0) {
                    fs::rename(folder, m_outside / NewName(), error);
                } else if (!fs::is_empty(m_outside)) {
                    fs::rename(fs::directory_iterator(m_outside)->path(), folder / NewName(),
                               error);
                }
                break;
            case 10:  // a second name in some folder, then a write through the first
                if (!files.empty()) {
                    const fs::path& file = Pick(files);
                    fs::create_hard_link(file, folder / NewName(), error);
                    std::ofstream(file, std::ios::app) << std::string(m_random() % 3000, 'h');
                }
                break;
            case 11:  // a symbolic link, to nowhere
                fs::create_symlink(fs::path("..") / NewName(), folder / NewName(), error);
                break;
        }
    }

    // An unpacked archive: nFolders new folders with a file each, two levels deep below a new
    // folder of some folder, made in one go; the new folder's path.
    fs::path Burst(int nFolders) {
        const fs::path burst = Pick(Folders()) / NewName();
        for (int i = 0; i < nFolders; ++i) {
            const fs::path folder = burst / std::to_string(i % 40) / std::to_string(i);
            fs::create_directories(folder);
            std::ofstream(folder / "file") << std::string(m_random() % 97, 'b');
        }
        return burst;
    }

    fs::path m_base;
    fs::path m_root;
    fs::path m_outside;
    std::mt19937_64 m_random{20261216};
    int m_nNext = 0;
};

}  // namespace keptchurn

// SPDX-License-Identifier: MIT
// The kept tree follows the way to the folder shown as well as what lies below it: a rename
// above the kept root, a mount that comes and goes inside the tree, a root closed to the user
// and opened again, a folder deeper than PATH_MAX.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/support/asnobodyontree.h"
#include "core/support/keptchurn.h"
#include "engine/folderusage.h"
#include "model/kepttree.h"
#include "scan/mountinfo.h"
#include "scan/posixfolderlisting.h"

namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, std::size_t nBytes) {
    std::ofstream(path, std::ios::binary) << std::string(nBytes, 'x');
}

// Counts the entries stat'ed, to tell a walk from an update.
class CCountingListing : public CPosixFolderListing {
public:
    int StatEntry(int nFolder, const char* pszName, CEntryStat& stat) override {
        ++m_nStats;
        return CPosixFolderListing::StatEntry(nFolder, pszName, stat);
    }
    int m_nStats = 0;
};

// A tmpfs on a folder below base while it lives (size 1 MiB). The folder may be moved, its
// mount with it: it is found again in the mount table, by its source's name, to be unmounted.
class CTmpfsMount {
public:
    CTmpfsMount(const fs::path& target, const fs::path& base) : m_base(base.string() + '/') {
        m_bMounted = ::mount(kSource, target.c_str(), "tmpfs", 0, "size=1m") == 0;
    }
    ~CTmpfsMount() {
        std::ifstream table("/proc/self/mountinfo");
        std::vector<std::string> mountPoints;
        for (std::string strLine; std::getline(table, strLine);) {
            const std::vector<CMountPoint> mounts = CMountInfo::Parse(strLine);
            if (strLine.find(std::string(" - tmpfs ") + kSource + ' ') != std::string::npos &&
                mounts.size() == 1 && mounts[0].m_strPath.starts_with(m_base)) {
                mountPoints.push_back(mounts[0].m_strPath);
            }
        }
        for (auto it = mountPoints.rbegin(); it != mountPoints.rend(); ++it) {
            ::umount2(it->c_str(), MNT_DETACH);
        }
    }
    CTmpfsMount(const CTmpfsMount&) = delete;
    CTmpfsMount& operator=(const CTmpfsMount&) = delete;
    bool IsMounted() const { return m_bMounted; }

private:
    static constexpr const char* kSource = "brask-place-churn";
    const std::string m_base;
    bool m_bMounted = false;
};

class KeptPlaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        char szBase[] = "/tmp/brask-place-XXXXXX";
        ASSERT_NE(mkdtemp(szBase), nullptr);
        m_base = szBase;
        ::chmod(szBase, 0755);  // "nobody" must reach it
        m_usage.KeepScannedTree();
    }
    // Whatever a test closed is opened again, and the tools reach paths of any length.
    void TearDown() override {
        const std::string strBase = m_base.string();
        EXPECT_EQ(
            std::system(("chmod -R u+rwx '" + strBase + "'; rm -rf '" + strBase + "'").c_str()), 0);
    }

    const CScanResult& Scan(const fs::path& folder) {
        m_result.m_strFolder = folder.string();
        m_usage.Scan(m_result);
        return m_result;
    }
    bool ReadChanges(const fs::path& folder) { return m_usage.ReadChanges(folder.string()); }

    fs::path m_base;
    CCountingListing m_listing;
    CFolderUsage m_usage{m_listing};
    CScanResult m_result;
};

// Renamed above the kept root, the path leads nowhere: no figures (not the old tree's), and
// the check for commands says so; something made at the path is shown afresh. What happens
// beside the way wakes nobody.
TEST_F(KeptPlaceTest, ARenameAboveTheKeptRootLeavesItGoneUntilAFolderIsMadeThere) {
    const fs::path top = m_base / "p" / "top";
    fs::create_directories(top);
    WriteFile(top / "g", 3000);
    EXPECT_EQ(Scan(top).m_nTotalBytes, 3000u);
    EXPECT_TRUE(m_usage.IsKeptAtPath(top.string()));

    WriteFile(m_base / "beside", 1);
    fs::create_directory(m_base / "other");
    EXPECT_FALSE(ReadChanges(top));

    fs::rename(m_base / "p", m_base / "p2");
    EXPECT_TRUE(ReadChanges(top));
    EXPECT_FALSE(m_usage.IsKeptAtPath(top.string()));
    EXPECT_EQ(Scan(top).m_nScanError, ENOENT);
    EXPECT_EQ(m_result.m_nTotalBytes, 0u);
    EXPECT_TRUE(m_result.m_entries.IsEmpty());

    fs::create_directories(top);
    WriteFile(top / "g", 3);
    EXPECT_TRUE(ReadChanges(top));
    EXPECT_EQ(Scan(top).m_nScanError, 0);
    EXPECT_EQ(m_result.m_nTotalBytes, 3u);
    EXPECT_TRUE(m_usage.IsKeptAtPath(top.string()));
}

// Renames the folder from to to at the first stat of an entry: while a scan walks.
class CRenamingListing : public CPosixFolderListing {
public:
    CRenamingListing(fs::path from, fs::path to) : m_from(std::move(from)), m_to(std::move(to)) {}
    int StatEntry(int nFolder, const char* pszName, CEntryStat& stat) override {
        if (!m_bRenamed.exchange(true)) {
            fs::rename(m_from, m_to);
        }
        return CPosixFolderListing::StatEntry(nFolder, pszName, stat);
    }

private:
    const fs::path m_from;
    const fs::path m_to;
    std::atomic<bool> m_bRenamed{false};
};

// The way to a new root is watched once the root has been read: a rename above it in between
// is not missed, though no watch was there to hear it.
TEST_F(KeptPlaceTest, ARenameAboveTheRootWhileItIsFirstWalkedIsNotMissed) {
    const fs::path top = m_base / "p" / "top";
    fs::create_directories(top);
    WriteFile(top / "g", 3000);
    CRenamingListing listing(m_base / "p", m_base / "p2");
    CFolderUsage usage(listing);
    usage.KeepScannedTree();
    CScanResult result;
    result.m_strFolder = top.string();
    usage.Scan(result);
    EXPECT_EQ(result.m_nScanError, ENOENT);
    EXPECT_EQ(result.m_nTotalBytes, 0u);
}

// Another folder at the path, or nothing kept there: commands must not act on the kept rows.
TEST_F(KeptPlaceTest, TheKeptFolderIsAtItsPathOnlyWhileItIsTheSameFolder) {
    fs::create_directories(m_base / "a/b");
    Scan(m_base);
    EXPECT_TRUE(m_usage.IsKeptAtPath((m_base / "a/b").string()));
    EXPECT_FALSE(m_usage.IsKeptAtPath((m_base / "a/none").string()));  // not kept
    EXPECT_FALSE(m_usage.IsKeptAtPath("/"));                           // not kept
    fs::rename(m_base / "a/b", m_base / "a/b2");
    fs::create_directory(m_base / "a/b");
    EXPECT_FALSE(m_usage.IsKeptAtPath((m_base / "a/b").string()));  // another folder
    fs::remove(m_base / "a/b");
    EXPECT_FALSE(m_usage.IsKeptAtPath((m_base / "a/b").string()));  // nothing
}

// A tmpfs mounted and unmounted in the tree walks that folder only, and leaves the rest kept
// and watched as the first walk left it: the root stays, and a rename above the folder shown
// and a change of its mode are still heard.
TEST_F(KeptPlaceTest, AMountComingAndGoingLeavesTheWatchingOfAFirstWalk) {
    const fs::path root = m_base / "root";
    const fs::path shown = root / "a" / "deep";
    fs::create_directories(shown);
    fs::create_directories(root / "c" / "mnt");
    for (int i = 0; i < 50; ++i) {
        WriteFile(root / "c" / std::to_string(i), 1);
    }
    WriteFile(shown / "f", 20);
    Scan(root);
    const int nFirstWalk = m_listing.m_nStats;
    Scan(shown);
    const std::string strMountPoint = (root / "c" / "mnt").string();
    if (std::system(
            ("mount -t tmpfs -o size=1m brask-test '" + strMountPoint + "' 2>/dev/null").c_str()) !=
        0) {
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    }
    WriteFile(root / "c" / "mnt" / "in", 4000);
    m_listing.m_nStats = 0;
    EXPECT_EQ(Scan(root).m_nTotalBytes, 50u + 20u + 4000u);
    EXPECT_EQ(std::system(("umount '" + strMountPoint + "'").c_str()), 0);
    EXPECT_EQ(Scan(shown).m_nTotalBytes, 20u);
    EXPECT_EQ(Scan(root).m_nTotalBytes, 50u + 20u);
    EXPECT_LT(m_listing.m_nStats, nFirstWalk) << "only the mount point walked again";
    ASSERT_NE(m_usage.GetKeptTree(), nullptr);
    EXPECT_EQ(m_usage.GetKeptTree()->GetRoot()->GetName(), root.string());

    Scan(shown);
    fs::permissions(shown, fs::perms::none);
    EXPECT_TRUE(ReadChanges(shown));
    fs::permissions(shown, fs::perms::owner_all);
    EXPECT_TRUE(ReadChanges(shown));
    fs::rename(root / "a", root / "a2");
    EXPECT_TRUE(ReadChanges(shown));
    EXPECT_EQ(Scan(shown).m_nScanError, ENOENT);
}

// A tmpfs mounted over a folder above the one shown hides it: gone, while what is kept above
// the mount stays kept; unmounted, it is shown again without a walk of the rest.
TEST_F(KeptPlaceTest, AMountAboveTheFolderShownHidesItAndKeepsTheTreeAbove) {
    const fs::path root = m_base / "root";
    const fs::path shown = root / "a" / "b" / "shown";
    fs::create_directories(shown);
    WriteFile(shown / "f", 30);
    for (int i = 0; i < 50; ++i) {
        WriteFile(root / std::to_string(i), 1);
    }
    Scan(root);
    const int nFirstWalk = m_listing.m_nStats;
    Scan(shown);
    const std::string strMountPoint = (root / "a").string();
    {
        const CTmpfsMount mounted(root / "a", m_base);
        if (!mounted.IsMounted()) {
            GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
        }
        EXPECT_EQ(Scan(shown).m_nScanError, ENOENT);
        EXPECT_EQ(m_usage.GetKeptTree()->GetRoot()->GetName(), root.string());
    }
    m_listing.m_nStats = 0;
    EXPECT_EQ(Scan(shown).m_nScanError, 0);
    EXPECT_EQ(m_result.m_nTotalBytes, 30u);
    EXPECT_EQ(m_usage.GetKeptTree()->GetRoot()->GetName(), root.string());
    EXPECT_EQ(Scan(root).m_nTotalBytes, 80u);
    EXPECT_LT(m_listing.m_nStats, nFirstWalk) << "only below the mount point walked again";
}

// A folder below the kept root that is not there yet: no figures, and the tree above stays;
// made, it is told (a change beside it is not) and read from the folder above it.
TEST_F(KeptPlaceTest, AFolderNotYetThereBelowTheKeptRootIsShownOnceMade) {
    const fs::path root = m_base / "root";
    const fs::path shown = root / "a" / "new";
    fs::create_directories(root / "a");
    fs::create_directories(root / "b");
    for (int i = 0; i < 50; ++i) {
        WriteFile(root / "b" / std::to_string(i), 1);
    }
    Scan(root);
    const int nFirstWalk = m_listing.m_nStats;
    EXPECT_EQ(Scan(shown).m_nScanError, ENOENT);
    EXPECT_EQ(m_usage.GetKeptTree()->GetRoot()->GetName(), root.string());
    WriteFile(root / "b" / "more", 1);
    EXPECT_FALSE(ReadChanges(shown));
    fs::create_directory(shown);
    WriteFile(shown / "f", 9);
    EXPECT_TRUE(ReadChanges(shown));
    m_listing.m_nStats = 0;
    EXPECT_EQ(Scan(shown).m_nScanError, 0);
    EXPECT_EQ(m_result.m_nTotalBytes, 9u);
    EXPECT_EQ(m_usage.GetKeptTree()->GetRoot()->GetName(), root.string());
    EXPECT_LT(m_listing.m_nStats, nFirstWalk / 2);
}

// Closed, the root has no watch and nothing below it to hear from: the way to it tells when it
// opens up, and its figures come back with the next scan. A way closed above it is told from
// a folder that is not there.
TEST_F(KeptPlaceTest, AClosedRootIsFollowedOnceItOpensAndAClosedWayIsNotGone) {
    const fs::path shown = m_base / "up" / "shown";
    fs::create_directories(shown);
    WriteFile(shown / "f", 700);
    const CAsNobodyOnTree nobody(m_base);
    if (!nobody.ok()) {
        GTEST_SKIP() << "running as root without the user \"nobody\": nothing can be closed";
    }
    ASSERT_EQ(::chmod(shown.c_str(), 0), 0);
    EXPECT_EQ(Scan(shown).m_nScanError, EACCES);
    EXPECT_EQ(m_result.m_nUnreadableFolders, 1u);
    ASSERT_EQ(::chmod(shown.c_str(), 0755), 0);
    EXPECT_TRUE(ReadChanges(shown));
    EXPECT_EQ(Scan(shown).m_nScanError, 0);
    EXPECT_EQ(m_result.m_nTotalBytes, 700u);

    ASSERT_EQ(::chmod((m_base / "up").c_str(), 0600), 0);  // no search bit
    EXPECT_TRUE(ReadChanges(shown));
    EXPECT_EQ(Scan(shown).m_nScanError, EACCES);
    EXPECT_EQ(m_result.m_nTotalBytes, 0u);
    ASSERT_EQ(::chmod((m_base / "up").c_str(), 0755), 0);
    EXPECT_TRUE(ReadChanges(shown));
    EXPECT_EQ(Scan(shown).m_nScanError, 0);
    EXPECT_EQ(m_result.m_nTotalBytes, 700u);
}

// A folder whose path is longer than PATH_MAX is reached through descriptors, by the scan and
// by the check that it is still at its path: shown with its figures, not as gone.
TEST_F(KeptPlaceTest, AFolderDeeperThanPathMaxIsShownWithItsFigures) {
    const std::string strName(200, 'd');
    fs::path deep = m_base;
    int nFolder = ::open(m_base.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(nFolder, 0);
    while (deep.string().size() <= PATH_MAX) {
        ASSERT_EQ(::mkdirat(nFolder, strName.c_str(), 0755), 0);
        const int nChild = ::openat(nFolder, strName.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ::close(nFolder);
        ASSERT_GE(nChild, 0);
        nFolder = nChild;
        deep /= strName;
    }
    const int nFile = ::openat(nFolder, "bottom", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ::close(nFolder);
    ASSERT_GE(nFile, 0);
    ASSERT_EQ(::write(nFile, "12345", 5), 5);
    ::close(nFile);

    EXPECT_EQ(Scan(m_base).m_nTotalBytes, 5u);
    EXPECT_EQ(Scan(deep).m_nScanError, 0);
    EXPECT_EQ(m_result.m_nTotalBytes, 5u);
    EXPECT_EQ(m_result.m_nEntryCount, 1);
    EXPECT_TRUE(m_usage.IsKeptAtPath(deep.string()));
}

class KeptPlaceChurnTest : public keptchurn::CChurnTest {
protected:
    // The deepest of a few folders picked, so that there is a way above it to change.
    fs::path DeepFolder() {
        fs::path deepest = m_root;
        for (int i = 0; i < 4; ++i) {
            const fs::path folder = Pick(Folders());
            if (folder.string().size() > deepest.string().size()) {
                deepest = folder;
            }
        }
        return deepest;
    }
};

// What a window showing the folder sees of a change: its apparent figures, or why it has none.
using CShownFigures = std::tuple<int, std::vector<std::tuple<std::string, ByteCount, int>>>;

CShownFigures ShownFigures(const CScanResult& result) {
    CShownFigures shown{result.m_nScanError, {}};
    for (const auto& [strName, nBytes, nDiskBytes, nFolder] : keptchurn::Figures(result)) {
        std::get<1>(shown).emplace_back(strName, nBytes, nFolder);
    }
    return shown;
}

// The window refreshes when ReadChanges says so: whatever changes the figures of the folder
// shown must be told, renames above it (above the kept root too) and moves out of the tree
// and back among them, and the refresh must give a fresh walk's figures, also while tmpfs
// mounts come and go on folders of the tree. A mount makes no event (the mount table's own
// notice starts that refresh), so what a batch with one changed is not held to being told.
TEST_F(KeptPlaceChurnTest, EveryChangeOfTheFolderShownIsToldThroughMountsComingAndGoing) {
    for (int i = 0; i < 60; ++i) {
        Mutate();
    }
    CFolderUsage kept;
    kept.KeepScannedTree();
    fs::path shown = DeepFolder();
    CScanResult result;
    result.m_strFolder = shown.string();
    kept.Scan(result);
    std::unique_ptr<CTmpfsMount> pMounted;
    bool bCanMount = true;
    for (int nBatch = 0; nBatch < 60; ++nBatch) {
        bool bMountChanged = false;
        if (pMounted) {
            pMounted.reset();
            bMountChanged = true;
        } else if (bCanMount && nBatch % 3 == 1 && Folders().size() > 1) {
            const std::vector<fs::path> folders = Folders();
            pMounted = std::make_unique<CTmpfsMount>(folders[1 + m_random() % (folders.size() - 1)],
                                                     m_base);
            bCanMount = pMounted->IsMounted();  // not without the right to mount
            bMountChanged = bCanMount;
            if (!bCanMount) {
                pMounted.reset();
            }
        }
        for (int i = 0; i < 8; ++i) {
            Mutate();
        }
        // A folder above the one shown renamed: above the kept root too, when the window was
        // opened there.
        std::vector<fs::path> way;
        for (fs::path folder = shown.parent_path(); folder.string().size() > m_root.string().size();
             folder = folder.parent_path()) {
            way.push_back(folder);
        }
        if (!way.empty() && nBatch % 2 == 0) {
            const fs::path& renamed = Pick(way);
            std::error_code error;
            fs::rename(renamed, renamed.parent_path() / NewName(), error);
        }
        const CShownFigures before = ShownFigures(result);
        const bool bTold = kept.ReadChanges(shown.string());
        CScanResult fresh;
        fresh.m_strFolder = shown.string();
        CFolderUsage().Scan(fresh);
        if (!bMountChanged && std::get<0>(before) == 0 && ShownFigures(fresh) != before) {
            EXPECT_TRUE(bTold) << "batch " << nBatch << " " << shown;
        }
        kept.Scan(result);
        ASSERT_EQ(keptchurn::Figures(result), keptchurn::Figures(fresh))
            << "batch " << nBatch << " " << shown;
        ASSERT_EQ(result.m_nScanError, fresh.m_nScanError) << "batch " << nBatch << " " << shown;
        if (result.m_nScanError != 0 || nBatch % 7 == 6) {  // the user goes elsewhere
            shown = DeepFolder();
            result.m_strFolder = shown.string();
            kept.Scan(result);
        }
    }
}

}  // namespace

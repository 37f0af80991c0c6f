// SPDX-License-Identifier: MIT
// A kept, watched tree against fresh full walks on a real tree that keeps changing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/scanwaiter.h"
#include "core/support/keptchurn.h"
#include "engine/folderusage.h"
#include "model/kepttree.h"
#include "scan/folderscanner.h"
#include "scan/posixfolderlisting.h"
#include "scan/scanrules.h"

namespace {

namespace fs = std::filesystem;
using keptchurn::CFigures;
using keptchurn::Figures;
using keptchurn::WalkedFigures;

// The entries below folder at any depth: those that are not folders (links included), and
// the folders.
std::pair<std::uint64_t, std::uint64_t> CountBelow(const fs::path& folder) {
    std::pair<std::uint64_t, std::uint64_t> counts;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        ++(entry.is_directory() && !entry.is_symlink() ? counts.second : counts.first);
    }
    return counts;
}

// Every entry below a folder by its path: its kind, size, space on disk and time.
using CEntryFigure = std::tuple<int, std::uint64_t, std::uint64_t, std::int64_t>;
using CEntryFigures = std::map<std::string, CEntryFigure>;
const CEntryFigure kFolderFigure{1, 0, 0, 0};  // its own figures are not an entry's

CEntryFigures WalkedEntries(const fs::path& folder) {
    CEntryFigures entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        struct stat st {};
        if (lstat(entry.path().c_str(), &st) != 0) {
            continue;
        }
        const int nKind = S_ISDIR(st.st_mode) ? 1 : S_ISLNK(st.st_mode) ? 2 : 0;
        entries[entry.path().string()] =
            nKind == 1 ? kFolderFigure
                       : CEntryFigure(nKind, st.st_size,
                                      static_cast<std::uint64_t>(st.st_blocks) * 512, st.st_mtime);
    }
    return entries;
}

// The same as the kept tree holds them, every folder of it without reading it again.
CEntryFigures KeptEntries(const CKeptTree& tree) {
    CEntryFigures entries;
    std::vector<std::pair<const CKeptFolder*, std::string>> pending{
        {tree.GetRoot(), std::string(tree.GetRoot()->GetName())}};
    while (!pending.empty()) {
        const CKeptFolder* pFolder = pending.back().first;
        const std::string strPath = std::move(pending.back().second);
        pending.pop_back();
        CKeptTree::ForEachEntry(*pFolder, [&](const CKeptEntry& entry) {
            const std::string strChild = strPath + "/" + std::string(entry.m_name);
            if (entry.IsFolder()) {
                entries[strChild] = kFolderFigure;
                if (const CKeptFolder* pChild = CKeptTree::FindChild(*pFolder, entry.m_name)) {
                    pending.emplace_back(pChild, strChild);
                }
                return;
            }
            entries[strChild] = CEntryFigure(entry.m_eKind == EEntryKind::kLink ? 2 : 0,
                                             entry.m_nBytes, entry.m_nAllocated, entry.m_nModified);
        });
    }
    return entries;
}

class KeptUsageTest : public keptchurn::CChurnTest {};

// The counts of what lies below each folder follow too.
TEST_F(KeptUsageTest, AfterEveryBatchOfChangesTheKeptFiguresEqualAFreshWalk) {
    for (int i = 0; i < 60; ++i) {
        Mutate();
    }
    std::unique_ptr<CFolderUsage> pKept;
    std::optional<fs::path> burst;
    for (int nBatch = 0; nBatch < 40; ++nBatch) {
        if (nBatch % 10 == 0) {
            // Now and then a window that starts in a sub-folder: the way up is new to it.
            pKept = std::make_unique<CFolderUsage>();
            pKept->KeepScannedTree();
            CScanResult result;
            result.m_strFolder = Pick(Folders()).string();
            pKept->Scan(result);
        }
        CFolderUsage& kept = *pKept;
        if (burst) {  // the burst leaves the tree whole, as it came
            fs::create_directories(m_base / "gone");
            fs::rename(*burst, m_base / "gone" / NewName());
            burst.reset();
        }
        for (int i = 0; i < 50; ++i) {
            Mutate();
        }
        if (nBatch % 10 == 5) {
            burst = Burst(2000);
        }
        // A few folders first, so that the parents of an updated subtree are checked too,
        // then every folder.
        // A burst's 2,000 leaves are checked through the root's every entry, not one by one.
        std::vector<fs::path> shown = {Pick(Folders()), Pick(Folders()), m_root};
        for (const fs::path& folder : Folders()) {
            if (!burst || folder.parent_path().parent_path() != *burst) {
                shown.push_back(folder);
            }
        }
        for (const fs::path& folder : shown) {
            CScanResult fromKept;
            fromKept.m_strFolder = folder.string();
            kept.Scan(fromKept);
            if (folder == m_root) {
                // Brought up to date as a whole: every entry kept anywhere below is exact.
                ASSERT_EQ(KeptEntries(*kept.GetKeptTree()), WalkedEntries(m_root))
                    << "batch " << nBatch;
            }
            ASSERT_EQ(Figures(fromKept), WalkedFigures(folder))
                << "batch " << nBatch << " " << folder;
            EXPECT_EQ(fromKept.m_nUnreadableFolders, 0u);
            const auto contents = kept.KeptContents(folder.string());
            ASSERT_TRUE(contents.has_value()) << folder;
            EXPECT_EQ(std::make_pair(contents->m_nFiles, contents->m_nFolders), CountBelow(folder))
                << "batch " << nBatch << " " << folder;
        }
    }
}

// An unpacked archive or a build: thousands of new folders at once, and whole subtrees moved
// inside the tree, out of it and into it.
TEST_F(KeptUsageTest, ABurstOfNewFoldersAndMovedSubtreesIsKeptExactly) {
    for (int i = 0; i < 20; ++i) {
        fs::create_directories(m_root / "old" / std::to_string(i) / "inner");
        std::ofstream(m_root / "old" / std::to_string(i) / "inner" / "f") << std::string(i, 'o');
    }
    fs::create_directories(m_outside / "in" / "deep");
    std::ofstream(m_outside / "in" / "deep" / "f") << "from outside";
    CFolderUsage kept;
    kept.KeepScannedTree();
    CScanResult result;
    result.m_strFolder = m_root.string();
    kept.Scan(result);

    for (int i = 0; i < 2000; ++i) {
        const fs::path folder = m_root / "burst" / std::to_string(i % 40) / std::to_string(i);
        fs::create_directories(folder);
        std::ofstream(folder / "file") << std::string(i % 97, 'b');
    }
    fs::create_directories(m_root / "new");
    fs::rename(m_root / "old" / "3", m_root / "new" / "moved");  // inside the tree
    fs::rename(m_root / "old" / "4", m_outside / "left");        // out of it
    fs::rename(m_outside / "in", m_root / "old" / "came");       // into it
    fs::rename(m_root / "old", m_root / "new" / "old");          // a subtree, deeper
    kept.Scan(result);

    ASSERT_EQ(KeptEntries(*kept.GetKeptTree()), WalkedEntries(m_root));
    EXPECT_EQ(Figures(result), WalkedFigures(m_root));
    EXPECT_EQ(kept.KeptContents(m_root.string())->m_nFolders, CountBelow(m_root).second);
}

TEST_F(KeptUsageTest, ContentsAreKnownForKeptFoldersOnly) {
    fs::create_directories(m_root / "a/b");
    std::ofstream(m_root / "a/f") << "x";
    std::ofstream(m_root / "top") << "y";
    CScanResult result;
    result.m_strFolder = m_root.string();
    CFolderUsage plain;
    plain.Scan(result);
    EXPECT_FALSE(plain.KeptContents(m_root.string()).has_value());

    CFolderUsage kept;
    kept.KeepScannedTree();
    kept.Scan(result);
    const struct {
        fs::path folder;
        std::uint64_t nFiles, nFolders;
    } cases[] = {{m_root, 2, 2}, {m_root / "a", 1, 1}, {m_root / "a/b", 0, 0}};
    for (const auto& c : cases) {
        const auto contents = kept.KeptContents(c.folder.string());
        ASSERT_TRUE(contents.has_value()) << c.folder;
        EXPECT_EQ(contents->m_nFiles, c.nFiles) << c.folder;
        EXPECT_EQ(contents->m_nFolders, c.nFolders) << c.folder;
    }
    EXPECT_FALSE(kept.KeptContents((m_root / "top").string()).has_value());
    EXPECT_FALSE(kept.KeptContents(m_outside.string()).has_value());
}

// Mounting makes no event: the kept tree must notice the mount table instead.
TEST_F(KeptUsageTest, AMountBelowAKeptFolderIsSeen) {
    fs::create_directories(m_root / "a/b");
    std::ofstream(m_root / "a/b/before") << std::string(100, 'x');
    CFolderUsage kept;
    kept.KeepScannedTree();
    CScanResult result;
    result.m_strFolder = m_root.string();
    kept.Scan(result);

    const std::string strMountPoint = (m_root / "a/b").string();
    if (std::system(
            ("mount -t tmpfs -o size=1m brask-test '" + strMountPoint + "' 2>/dev/null").c_str()) !=
        0) {
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    }
    std::ofstream(m_root / "a/b/inside") << std::string(5000, 'y');
    CScanResult fromKept;
    fromKept.m_strFolder = m_root.string();
    kept.Scan(fromKept);
    const CFigures walked = WalkedFigures(m_root);  // while the tmpfs is there
    EXPECT_EQ(std::system(("umount '" + strMountPoint + "'").c_str()), 0);
    EXPECT_EQ(Figures(fromKept), walked);
    EXPECT_EQ(fromKept.m_nTotalBytes, 5000u);
}

// What a result says about each child, marked when the scan rules left it out, and how many
// entries they left out below it.
using CMarkedFigures = std::vector<std::tuple<std::string, ByteCount, ByteCount, int, bool>>;

CMarkedFigures MarkedFigures(const CScanResult& result) {
    CMarkedFigures figures;
    for (POSITION pos = result.m_entries.GetHeadPosition(); pos != 0;) {
        const CUsageEntry& entry = result.m_entries.GetNext(pos);
        figures.emplace_back(result.PathOf(entry), entry.m_nBytes, entry.m_nDiskBytes,
                             entry.m_bFolder, entry.m_bExcluded);
    }
    std::sort(figures.begin(), figures.end());
    figures.emplace_back("total", result.m_nTotalBytes, result.m_nTotalDiskBytes,
                         static_cast<int>(result.m_nExcludedItems), false);
    return figures;
}

CMarkedFigures WalkedFigures(const fs::path& folder, const CScanRules& rules) {
    CScanResult fresh;
    fresh.m_strFolder = folder.string();
    CFolderUsage usage;
    usage.SetScanRules(rules);
    usage.Scan(fresh);
    return MarkedFigures(fresh);
}

void WriteCacheTag(const fs::path& folder, bool bRight) {
    const std::string strSignature(CScanRules::kCacheTagSignature);
    std::ofstream(folder / CScanRules::kCacheTagName)
        << (bRight ? strSignature : strSignature.substr(1)) << "\n# made by a test\n";
}

// Under scan rules the kept tree leaves out what a fresh walk under them leaves out, wherever
// it was first scanned from, and keeps doing so through changes: names that come to match a
// pattern, a tag that makes a folder a cache or is removed, and writes inside what is left
// out, which tell the tree nothing.
TEST_F(KeptUsageTest, UnderScanRulesTheKeptFiguresEqualAFreshWalkWithThem) {
    for (const char* pszFolder :
         {"src/deep/inner", "proj/build/cache", "mybuild/cache", "tagged/data", "fake"}) {
        fs::create_directories(m_root / pszFolder);
    }
    const std::pair<const char*, std::size_t> files[] = {{"a.o", 100},
                                                         {"src/x.c", 10},
                                                         {"src/x.o", 20},
                                                         {"src/deep/inner/g", 60},
                                                         {"proj/build/out", 30},
                                                         {"proj/build/cache/big", 5000},
                                                         {"mybuild/cache/f", 40},
                                                         {"tagged/data/d", 700},
                                                         {"fake/e", 50}};
    for (const auto& [pszFile, nBytes] : files) {
        std::ofstream(m_root / pszFile) << std::string(nBytes, 'r');
    }
    WriteCacheTag(m_root / "tagged", true);
    WriteCacheTag(m_root / "fake", false);
    CScanRules rules;
    rules.AddPattern("*.o");
    rules.AddPattern("build/cache");
    rules.SetExcludeCaches(true);

    CFolderUsage kept;
    kept.SetScanRules(rules);
    kept.KeepScannedTree();
    const auto check = [&](const char* pszStep) {
        for (const fs::path& folder : {m_root / "src", m_root / "proj", m_root}) {
            CScanResult fromKept;
            fromKept.m_strFolder = folder.string();
            kept.Scan(fromKept);
            EXPECT_EQ(MarkedFigures(fromKept), WalkedFigures(folder, rules))
                << pszStep << ": " << folder;
        }
    };
    // First kept below the folders that hold what a path pattern and a cache's tag leave out:
    // those are the scanned folders then, and read whatever they hold; going up leaves them out.
    for (const fs::path& first : {m_root / "proj/build", m_root / "tagged"}) {
        CFolderUsage up;
        up.SetScanRules(rules);
        up.KeepScannedTree();
        for (const fs::path& folder : {first, first.parent_path(), m_root}) {
            CScanResult fromKept;
            fromKept.m_strFolder = folder.string();
            up.Scan(fromKept);
            EXPECT_EQ(MarkedFigures(fromKept), WalkedFigures(folder, rules)) << folder;
        }
    }
    check("first scan");

    std::ofstream(m_root / "src/new.o") << std::string(300, 'n');
    check("a new file that a pattern takes");
    fs::rename(m_root / "src/x.c", m_root / "src/x2.o");
    check("a file renamed to a name that a pattern takes");
    WriteCacheTag(m_root / "src/deep", true);
    check("a new tag");
    fs::remove(m_root / "tagged" / CScanRules::kCacheTagName);
    check("a tag removed");
    fs::rename(m_root / "mybuild", m_root / "src/build");
    check("a folder moved to where a path pattern takes its sub-folder");

    // A cache keeps the watch of its own entries, its tag among them, and no other.
    std::ofstream(m_root / "proj/build/cache/big", std::ios::app) << "more";
    std::ofstream(m_root / "src/deep/inner/g", std::ios::app) << "more";
    EXPECT_FALSE(kept.ReadChanges(m_root.string()))
        << "nothing below a left-out folder is followed";
    check("writes inside what is left out");
    // Nor, in the folders that are followed, what is done to a left-out file's contents or
    // inside a cache but to its tag: the names that count are the same.
    std::ofstream(m_root / "src/x2.o", std::ios::app) << "more";
    std::ofstream(m_root / "src/deep/fresh") << "new";
    EXPECT_FALSE(kept.ReadChanges(m_root.string())) << "nothing kept changed";
    check("writes to a left-out file and inside a cache");
    std::ofstream(m_root / "src/x.txt") << "kept";
    EXPECT_TRUE(kept.ReadChanges(m_root.string())) << "a new name counts";
    check("a new file beside left-out ones");
}

// The real file system, counting the entries it is asked to stat.
class CCountingListing : public CPosixFolderListing {
public:
    int StatEntry(int nFolder, const char* pszName, CEntryStat& stat) override {
        ++m_nStats;
        return CPosixFolderListing::StatEntry(nFolder, pszName, stat);
    }
    int OpenFolder(int nParent, const char* pszName) override {
        ++m_nOpens;
        return CPosixFolderListing::OpenFolder(nParent, pszName);
    }
    std::atomic<int> m_nStats{0};
    std::atomic<int> m_nOpens{0};
};

// A file of one name when its folder was read gets a second name elsewhere in the tree; a
// write through the new name must reach the first name's folder too, which hears nothing of
// either.
TEST_F(KeptUsageTest, AFileLinkedAfterItsFolderWasReadIsFollowedThroughItsNewName) {
    fs::create_directories(m_root / "first");
    fs::create_directories(m_root / "second");
    std::ofstream(m_root / "first/x") << std::string(100, 'x');
    std::ofstream(m_root / "first/other") << "o";
    CFolderUsage usage;
    usage.KeepScannedTree();
    CScanResult result;
    result.m_strFolder = m_root.string();
    usage.Scan(result);

    fs::create_hard_link(m_root / "first/x", m_root / "second/y");
    usage.Scan(result);
    std::ofstream(m_root / "second/y", std::ios::app) << std::string(7777, 'y');
    usage.Scan(result);
    for (const fs::path& folder : {m_root, m_root / "first"}) {
        CScanResult kept;
        kept.m_strFolder = folder.string();
        usage.Scan(kept);
        EXPECT_EQ(Figures(kept), WalkedFigures(folder)) << folder;
    }
    ASSERT_EQ(KeptEntries(*usage.GetKeptTree()), WalkedEntries(m_root));
}

// A folder renamed or moved elsewhere in the kept tree keeps its nodes and watches: only
// the folders it left and entered are read, and it is still followed where it is now.
TEST_F(KeptUsageTest, AFolderMovedInsideTheTreeIsNotWalkedAgain) {
    for (int i = 0; i < 300; ++i) {
        const fs::path folder = m_root / "a/sub" / std::to_string(i % 10) / std::to_string(i);
        fs::create_directories(folder);
        std::ofstream(folder / "f") << std::string(i, 'm');
    }
    fs::create_directories(m_root / "b");
    fs::create_directories(m_root / "c/inner");
    std::ofstream(m_root / "c/inner/g") << "renamed";
    CCountingListing listing;
    CFolderUsage usage(listing);
    usage.KeepScannedTree();
    CScanResult result;
    result.m_strFolder = m_root.string();
    usage.Scan(result);

    fs::rename(m_root / "a/sub", m_root / "b/moved");
    fs::rename(m_root / "c", m_root / "c2");
    listing.m_nOpens = 0;
    usage.Scan(result);
    EXPECT_LE(listing.m_nOpens, 8) << "the root, a, b, and the moved folders themselves";
    ASSERT_EQ(KeptEntries(*usage.GetKeptTree()), WalkedEntries(m_root));

    std::ofstream(m_root / "b/moved/3/13/f", std::ios::app) << std::string(1000, 'n');
    std::ofstream(m_root / "c2/inner/g", std::ios::app) << "!";
    usage.Scan(result);
    EXPECT_EQ(Figures(result), WalkedFigures(m_root));
    ASSERT_EQ(KeptEntries(*usage.GetKeptTree()), WalkedEntries(m_root));
}

// A mount elsewhere (a USB stick, a container's) says nothing about the kept tree: it is not
// walked again for it.
TEST_F(KeptUsageTest, AMountOutsideTheKeptTreeWalksNothing) {
    fs::create_directories(m_root / "a/b");
    for (int i = 0; i < 100; ++i) {
        std::ofstream(m_root / "a/b" / std::to_string(i)) << "x";
    }
    CCountingListing listing;
    CFolderUsage usage(listing);
    usage.KeepScannedTree();
    CScanResult result;
    result.m_strFolder = m_root.string();
    usage.Scan(result);

    const std::string strMountPoint = m_outside.string();
    if (std::system(
            ("mount -t tmpfs -o size=1m brask-test '" + strMountPoint + "' 2>/dev/null").c_str()) !=
        0) {
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    }
    listing.m_nStats = 0;
    usage.Scan(result);
    EXPECT_EQ(std::system(("umount '" + strMountPoint + "'").c_str()), 0);
    EXPECT_LT(listing.m_nStats, 10);
    EXPECT_EQ(result.m_nTotalBytes, 100u);
}

// What cannot be followed is walked: after lost events (a queue overflow) the whole tree,
// and folders beyond the watch limit at each update. Either way a change that no event
// told of shows.
TEST_F(KeptUsageTest, LostEventsAndUnwatchedFoldersAreWalked) {
    for (const char* pszFolder : {"a/b", "c/d"}) {
        fs::create_directories(m_root / pszFolder);
    }
    for (const char* pszFolder : {"", "a", "a/b", "c", "c/d"}) {
        std::ofstream(m_root / pszFolder / "f") << std::string(100, 'f');
    }
    long nMaxQueued = 16384;
    std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> nMaxQueued;
    const struct {
        const char* pszCase;
        std::size_t nMaxWatches;  // two: the root and one of a and c, never c/d
        bool bOverflow;
    } cases[] = {{"overflow", static_cast<std::size_t>(-1), true}, {"watch limit", 2, false}};
    for (const auto& c : cases) {
        CCountingListing listing;
        CFolderUsage usage(listing);
        usage.KeepScannedTree(c.nMaxWatches);
        CScanResult result;
        result.m_strFolder = m_root.string();
        usage.Scan(result);
        const int nWalkStats = listing.m_nStats;
        const std::uint64_t nBeyond = c.bOverflow ? 0 : 3;  // five folders, two watches
        EXPECT_EQ(usage.KeptUnfollowed(m_root.string()).m_nBeyondLimit, nBeyond) << c.pszCase;
        EXPECT_EQ(usage.KeptUnfollowed(m_root.string()).m_nAll, nBeyond) << c.pszCase;
        if (c.bOverflow) {
            std::ofstream first(m_root / "a" / "one");
            std::ofstream second(m_root / "a" / "two");
            for (long i = 0; i <= nMaxQueued; ++i) {  // alternating, so no two events merge
                first << 'x' << std::flush;
                second << 'y' << std::flush;
            }
        }
        std::ofstream(m_root / "c/d/f", std::ios::app) << std::string(5000, 'g');
        listing.m_nStats = 0;
        usage.Scan(result);
        EXPECT_EQ(Figures(result), WalkedFigures(m_root)) << c.pszCase;
        if (c.bOverflow) {
            EXPECT_GE(listing.m_nStats, nWalkStats) << "walked in full";
        }
    }
}

// Up above the kept tree's root reads only what is new: the kept folder is not walked again,
// and it is still followed.
TEST_F(KeptUsageTest, AboveTheKeptRootOnlyTheNewFoldersAreRead) {
    const fs::path kept = m_root / "x" / "y" / "kept";
    fs::create_directories(kept / "inner");
    for (int i = 0; i < 200; ++i) {
        std::ofstream(kept / "inner" / std::to_string(i)) << std::string(i, 'k');
    }
    fs::create_directories(m_root / "x" / "other");
    for (const fs::path& file : {m_root / "a", m_root / "x" / "b", m_root / "x" / "other" / "c"}) {
        std::ofstream(file) << "abc";
    }
    CCountingListing listing;
    CFolderUsage usage(listing);
    usage.KeepScannedTree();
    CScanResult result;
    result.m_strFolder = kept.string();
    usage.Scan(result);

    for (const fs::path& folder : {m_root / "x", m_root}) {
        listing.m_nStats = 0;
        result.m_strFolder = folder.string();
        usage.Scan(result);
        EXPECT_LT(listing.m_nStats, 20) << folder;
        EXPECT_EQ(Figures(result), WalkedFigures(folder)) << folder;
    }

    std::ofstream(kept / "inner" / "7", std::ios::app) << std::string(1000, 'g');
    usage.Scan(result);
    EXPECT_EQ(Figures(result), WalkedFigures(m_root));
    EXPECT_EQ(result.m_nUnreadableFolders, 0u);
}

// Remembers which folder each wait was for.
class CNamingWaiter : public CScanWaiter {
public:
    void WaitForScan(CFolderScanner& scanner, const std::string& strFolder) override {
        m_named.push_back(strFolder);
        while (!scanner.WaitFor(std::chrono::milliseconds(10))) {
        }
    }
    std::vector<std::string> m_named;
};

// The window names what the user asked for, not the new sub-folder deep below it that is
// walked meanwhile.
TEST_F(KeptUsageTest, AWalkBelowTheFolderAskedForIsWaitedForUnderItsName) {
    fs::create_directories(m_root / "a");
    CFolderUsage usage;
    usage.KeepScannedTree();
    CScanResult result;
    result.m_strFolder = m_root.string();
    usage.Scan(result);

    fs::create_directories(m_root / "a" / "new" / "deep");
    std::ofstream(m_root / "a" / "new" / "deep" / "f") << "abc";
    CNamingWaiter waiter;
    usage.Scan(result, &waiter);
    EXPECT_EQ(waiter.m_named, std::vector<std::string>{m_root.string()});
    EXPECT_EQ(result.m_nTotalBytes, 3u);
}

// The real file system, where a file is written through another of its names just after its
// first stat: before a watch could be on it.
class CWriteAfterStatListing : public CPosixFolderListing {
public:
    CWriteAfterStatListing(std::string strName, fs::path otherName)
        : m_strName(std::move(strName)), m_otherName(std::move(otherName)) {}
    int StatEntry(int nFolder, const char* pszName, CEntryStat& stat) override {
        const int nResult = CPosixFolderListing::StatEntry(nFolder, pszName, stat);
        if (pszName == m_strName && !m_bWritten.exchange(true)) {
            std::ofstream(m_otherName, std::ios::app) << std::string(1000, 'w');
        }
        return nResult;
    }

private:
    const std::string m_strName;
    const fs::path m_otherName;
    std::atomic<bool> m_bWritten{false};
};

// A write through a name outside the tree tells no kept folder: the file's own watch must be
// in place before the figures that are kept are taken.
TEST_F(KeptUsageTest, AWriteThroughAnotherNameWhileTheScanReadsIsNotLost) {
    // In the folder scanned, and in a folder below it.
    for (const fs::path& folder : {m_root, m_root / "a"}) {
        fs::create_directories(folder);
        const std::string strName = "linked-" + folder.filename().string();
        const fs::path other = m_outside / strName;
        std::ofstream(other) << "abc";
        fs::create_hard_link(other, folder / strName);
        CWriteAfterStatListing listing(strName, other);
        CFolderUsage usage(listing);
        usage.KeepScannedTree();
        CScanResult result;
        result.m_strFolder = m_root.string();
        usage.Scan(result);
        usage.Scan(result);
        EXPECT_EQ(Figures(result), WalkedFigures(m_root)) << folder;
    }
}

// Dropped on a thread with a small stack, a chain of folders deeper than that stack holds
// frames for.
TEST(KeptTreeTest, ADeepTreeIsFreedWithoutAFramePerLevel) {
    auto pTree = std::make_unique<CKeptTree>();
    CKeptFolder* pFolder = pTree->Reset("/deep");
    for (int i = 0; i < 50000; ++i) {
        pFolder = pTree->AddChild(pFolder, "d");
    }
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 256 * 1024), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, &attributes,
                  [](void* pTree) -> void* {
                      delete static_cast<CKeptTree*>(pTree);
                      return nullptr;
                  },
                  pTree.release()),
              0);
    EXPECT_EQ(pthread_join(thread, nullptr), 0);
    pthread_attr_destroy(&attributes);
}

}  // namespace

// A folder that was not there when its tree was walked (a window started on it, or the walk
// after a mount elsewhere) is walked once it is made, and followed from then on.
TEST_F(KeptUsageTest, AFolderMissingWhenWalkedIsFollowedOnceMade) {
    CFolderUsage usage;
    usage.KeepScannedTree();
    CScanResult result;
    result.m_strFolder = (m_root / "a").string();
    for (int nRound = 0; nRound < 2; ++nRound) {
        usage.Scan(result);
        EXPECT_EQ(result.m_nScanError, ENOENT) << nRound;
    }
    fs::create_directories(m_root / "a");
    std::ofstream(m_root / "a" / "g") << std::string(77, 'g');
    usage.ReadChanges(result.m_strFolder);
    usage.Scan(result);
    EXPECT_EQ(result.m_nScanError, 0);
    EXPECT_EQ(result.m_nTotalBytes, ByteCount{77});
    std::ofstream(m_root / "a" / "h") << std::string(5, 'h');
    EXPECT_TRUE(usage.ReadChanges(result.m_strFolder));
    usage.Scan(result);
    EXPECT_EQ(result.m_nTotalBytes, ByteCount{82});
}

// SPDX-License-Identifier: MIT
#include "follow/folderwatcher.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "core/support/temporaryworkingfolder.h"
#include "model/kepttree.h"
#include "scan/folderscanner.h"
#include "scan/posixfolderlisting.h"

namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, std::size_t nBytes,
               std::ios::openmode mode = std::ios::trunc) {
    std::ofstream(path, std::ios::binary | mode) << std::string(nBytes, 'x');
}

// The watches that this process's inotify instances hold, as the kernel tells of them.
int WatchesHeld() {
    int nWatches = 0;
    for (const auto& descriptor : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (fs::read_symlink(descriptor.path(), error) != "anon_inode:inotify") {
            continue;
        }
        std::ifstream info("/proc/self/fdinfo/" + descriptor.path().filename().string());
        for (std::string strLine; std::getline(info, strLine);) {
            nWatches += strLine.starts_with("inotify wd:") ? 1 : 0;
        }
    }
    return nWatches;
}

constexpr std::size_t kNoBound = static_cast<std::size_t>(-1);

// A small real tree, scanned with a kept tree and a watcher of as many inotify instances as
// the parameter says: with several, a file's two names in two folders must still share one.
class FolderWatcherTest : public ::testing::TestWithParam<std::size_t> {
protected:
    void SetUp() override {
        char szRoot[] = "/tmp/brask-watch-XXXXXX";
        ASSERT_NE(mkdtemp(szRoot), nullptr);
        m_root = szRoot;
        for (const char* pszFolder : {"a/deep", "b", "c"}) {
            fs::create_directories(m_root / pszFolder);
        }
        WriteFile(m_root / "a/x", 100);
        WriteFile(m_root / "a/deep/y", 10);
        WriteFile(m_root / "b/z", 20);
        fs::create_hard_link(m_root / "a/x", m_root / "b/x-again");
    }
    void TearDown() override { fs::remove_all(m_root); }

    void Scan(CFolderWatcher& watcher) {
        m_scanner.SetKeptTree(&m_tree);
        m_scanner.SetWatchSink(&watcher);
        CUsageEntryList entries;
        ASSERT_TRUE(m_scanner.ScanChildren(m_root.string(), entries));
    }
    CKeptFolder* Node(const std::string& strRelative) {
        return m_tree.Find(strRelative.empty() ? m_root.string() : (m_root / strRelative).string());
    }
    // The folders marked dirty, relative to the root ("" for the root), and no marks left.
    std::set<std::string> TakeDirty() {
        std::set<std::string> dirty;
        for (const std::string strFolder : {"", "a", "a/deep", "b", "c"}) {
            CKeptFolder* pFolder = Node(strFolder);
            if (pFolder != nullptr && pFolder->m_bDirty.exchange(false)) {
                dirty.insert(strFolder);
            }
        }
        return dirty;
    }

    fs::path m_root;
    CPosixFolderListing m_listing;
    CFolderScanner m_scanner{m_listing, 4, CFolderWatcher::PrepareWorkerThread};
    CKeptTree m_tree;
};

TEST_P(FolderWatcherTest, EachChangeMarksTheFoldersWhoseFiguresItChanges) {
    CFolderWatcher watcher(kNoBound, GetParam());
    ASSERT_TRUE(watcher.IsAvailable());
    Scan(watcher);
    for (const std::string strFolder : {"", "a", "a/deep", "b", "c"}) {
        EXPECT_GE(Node(strFolder)->m_nWatch.load(), 0) << strFolder;
    }
    EXPECT_FALSE(watcher.ReadEvents());  // the scan's own reading is silent
    EXPECT_EQ(WatchesHeld(), 6);         // five folders, and the file of two names once

    const struct {
        const char* pszWhat;
        std::function<void()> change;
        std::set<std::string> dirty;
    } cases[] = {
        {"append", [&] { WriteFile(m_root / "a/deep/y", 5, std::ios::app); }, {"a/deep"}},
        {"new file", [&] { WriteFile(m_root / "c/new", 1); }, {"c"}},
        {"new folder", [&] { fs::create_directory(m_root / "c/sub"); }, {"c"}},
        {"truncate", [&] { fs::resize_file(m_root / "b/z", 0); }, {"b"}},
        {"move across", [&] { fs::rename(m_root / "b/z", m_root / "a/z"); }, {"a", "b"}},
        // Written through one name: the other name's folder is told by the file's own watch.
        {"hard link", [&] { WriteFile(m_root / "a/x", 7, std::ios::app); }, {"a", "b"}},
        {"delete", [&] { fs::remove(m_root / "c/new"); }, {"c"}},
    };
    for (const auto& c : cases) {
        c.change();
        EXPECT_TRUE(watcher.ReadEvents()) << c.pszWhat;
        EXPECT_EQ(TakeDirty(), c.dirty) << c.pszWhat;
    }
    EXPECT_FALSE(watcher.HasOverflowed());
}

TEST_P(FolderWatcherTest, AFolderRemovedLosesItsWatchAndForgettingStopsTheEvents) {
    CFolderWatcher watcher(kNoBound, GetParam());
    Scan(watcher);
    fs::remove_all(m_root / "a/deep");
    watcher.ReadEvents();
    EXPECT_EQ(TakeDirty(), (std::set<std::string>{"a", "a/deep"}));
    EXPECT_EQ(Node("a/deep")->m_nWatch.load(), -1);

    watcher.Forget(Node("c"));
    EXPECT_EQ(Node("c")->m_nWatch.load(), -1);
    WriteFile(m_root / "c/after", 1);
    watcher.ReadEvents();
    EXPECT_EQ(TakeDirty(), std::set<std::string>{});
}

// A temporary file, deleted while it is open, changes no figure however much it is written.
TEST_P(FolderWatcherTest, WritesToADeletedOpenFileWakeNobody) {
    CFolderWatcher watcher(kNoBound, GetParam());
    Scan(watcher);
    std::ofstream scratch(m_root / "b/scratch");
    scratch << "first" << std::flush;
    fs::remove(m_root / "b/scratch");
    watcher.ReadEvents();
    EXPECT_EQ(TakeDirty(), std::set<std::string>{"b"});
    scratch << std::string(4096, 's') << std::flush;
    std::vector<CKeptFolder*> marked;
    watcher.ReadEvents(&marked);
    EXPECT_TRUE(marked.empty());
    EXPECT_EQ(TakeDirty(), std::set<std::string>{});
}

// Forgetting everything leaves the descriptor that a window waits on, and it works on.
TEST_P(FolderWatcherTest, ForgettingEverythingKeepsTheDescriptorForWhatIsWatchedNext) {
    CFolderWatcher watcher(kNoBound, GetParam());
    Scan(watcher);
    const int nDescriptor = watcher.GetDescriptor();
    WriteFile(m_root / "b/before", 1);  // queued, then dropped with the rest
    watcher.ForgetAll();
    WriteFile(m_root / "a/after", 1);
    EXPECT_FALSE(watcher.ReadEvents());
    EXPECT_EQ(TakeDirty(), std::set<std::string>{});

    EXPECT_EQ(watcher.GetDescriptor(), nDescriptor);
    Scan(watcher);
    WriteFile(m_root / "c/again", 1);
    pollfd readable{nDescriptor, POLLIN, 0};
    EXPECT_EQ(poll(&readable, 1, 5000), 1);
    EXPECT_TRUE(watcher.ReadEvents());
    EXPECT_EQ(TakeDirty(), std::set<std::string>{"c"});
}

TEST_P(FolderWatcherTest, BeyondItsLimitFoldersStayUnwatched) {
    CFolderWatcher watcher(3, GetParam());
    Scan(watcher);
    int nWatched = 0;
    for (const std::string strFolder : {"", "a", "a/deep", "b", "c"}) {
        nWatched += Node(strFolder)->m_nWatch.load() >= 0 ? 1 : 0;
    }
    // Never more than the bound, however the workers race; one of the three may be the
    // linked file's.
    EXPECT_LE(nWatched, 3);
    EXPECT_GE(nWatched, 2);
}

// More events than the kernel queues: they are lost, and the watcher says so.
TEST_P(FolderWatcherTest, AQueueOverflowIsReported) {
    CFolderWatcher watcher(kNoBound, GetParam());
    Scan(watcher);
    long nMaxQueued = 16384;
    std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> nMaxQueued;
    {
        std::ofstream first(m_root / "c/one", std::ios::binary);
        std::ofstream second(m_root / "c/two", std::ios::binary);
        for (long i = 0; i <= nMaxQueued; ++i) {  // alternating, so no two events merge
            first << 'x' << std::flush;
            second << 'y' << std::flush;
        }
    }
    EXPECT_TRUE(watcher.ReadEvents());
    EXPECT_TRUE(watcher.HasOverflowed());
    watcher.ClearOverflow();
    EXPECT_FALSE(watcher.HasOverflowed());
}

// The way to a root deep in the tree: only what changes the way is told, and the folders on
// it that the tree keeps (which share their inode's watch with the way's) are still marked as
// before, also once the way is no longer followed.
TEST_P(FolderWatcherTest, TheWayToARootTellsOfItsOwnChangesOnly) {
    CFolderWatcher watcher(kNoBound, GetParam());
    Scan(watcher);
    const std::string strPlace = (m_root / "a/deep").string();
    watcher.WatchPlace(strPlace);
    EXPECT_EQ(watcher.GetPlaceWatched(), strPlace);
    const struct {
        const char* pszCase;
        std::function<void()> change;
        bool bPlaceChanged;
        std::set<std::string> dirty;
    } cases[] = {
        {"a file made beside the way", [&] { WriteFile(m_root / "beside", 1); }, false, {""}},
        {"a folder written to beside the way", [&] { WriteFile(m_root / "b/z", 5); }, false, {"b"}},
        {"a file made in the root's parent", [&] { WriteFile(m_root / "a/new", 1); }, false, {"a"}},
        {"a file written in the root itself",
         [&] { WriteFile(m_root / "a/deep/y", 3); },
         false,
         {"a/deep"}},
        {"the parent closed",
         [&] { fs::permissions(m_root / "a", fs::perms::owner_all); },
         true,
         {"", "a"}},
        {"the root renamed",
         [&] { fs::rename(m_root / "a/deep", m_root / "a/deep2"); },
         true,
         {"a", "a/deep"}},
        {"the root's name made again",
         [&] { fs::create_directory(m_root / "a/deep"); },
         true,
         {"a"}},
        {"the parent renamed", [&] { fs::rename(m_root / "a", m_root / "a2"); }, true, {"", "a"}},
    };
    for (const auto& c : cases) {
        c.change();
        watcher.ReadEvents();
        EXPECT_EQ(watcher.TakePlaceChanged(), c.bPlaceChanged) << c.pszCase;
        EXPECT_EQ(TakeDirty(), c.dirty) << c.pszCase;
    }
    watcher.WatchPlace("");
    EXPECT_EQ(watcher.GetPlaceWatched(), "");
    WriteFile(m_root / "c/more", 1);
    fs::rename(m_root / "c", m_root / "c2");
    watcher.ReadEvents();
    EXPECT_FALSE(watcher.TakePlaceChanged());
    EXPECT_EQ(TakeDirty(), (std::set<std::string>{"", "c"}));
}

INSTANTIATE_TEST_SUITE_P(Instances, FolderWatcherTest, ::testing::Values(1, 4),
                         [](const auto& info) { return "instances" + std::to_string(info.param); });

}  // namespace

std::string WorkingFolder() {
    char szFolder[PATH_MAX];
    return getcwd(szFolder, sizeof szFolder) != nullptr ? szFolder : "";
}

// A prepared worker goes into the folder it watches and back out to "/", on its own working
// folder; any other thread names the folder through /proc and stays where it is. Either way
// the watch holds, and the process's working folder never moves.
TEST(FolderWatcherThreadTest, OnlyAPreparedWorkerGoesIntoTheFoldersItWatches) {
    const CTemporaryWorkingFolder working;
    ASSERT_TRUE(working.IsEntered());
    const std::string strProcessFolder = working.GetPath();
    ASSERT_TRUE(fs::create_directory(fs::path(strProcessFolder) / "watched"));
    const std::string strWatched = strProcessFolder + "/watched";
    const struct {
        const char* pszCase;
        bool bOnWorker;
        bool bPrepared;
        std::string strFolderAfter;  // the watching thread's own, once the watch is in place
    } cases[] = {
        {"a prepared worker", true, true, "/"},
        {"a worker not prepared", true, false, strProcessFolder},
        {"the main thread, prepared", false, true, strProcessFolder},
    };
    for (const auto& c : cases) {
        CFolderWatcher watcher;
        ASSERT_TRUE(watcher.IsAvailable());
        CKeptTree tree;
        CKeptFolder* pFolder = tree.Reset(strWatched);
        bool bWatched = false;
        std::string strFolderAfter;
        const auto watch = [&] {
            if (c.bPrepared) {
                CFolderWatcher::PrepareWorkerThread();
            }
            const int nHandle = open(strWatched.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            bWatched = nHandle >= 0 && watcher.WatchFolder(nHandle, pFolder);
            close(nHandle);
            strFolderAfter = WorkingFolder();
        };
        if (c.bOnWorker) {
            std::thread(watch).join();
        } else {
            watch();
        }
        EXPECT_TRUE(bWatched) << c.pszCase;
        EXPECT_EQ(strFolderAfter, c.strFolderAfter) << c.pszCase;
        EXPECT_EQ(WorkingFolder(), strProcessFolder) << c.pszCase;
        WriteFile(fs::path(strWatched) / "new", 1);
        EXPECT_TRUE(watcher.ReadEvents()) << c.pszCase;
        EXPECT_TRUE(pFolder->m_bDirty.load()) << c.pszCase;
        fs::remove(fs::path(strWatched) / "new");
    }
}

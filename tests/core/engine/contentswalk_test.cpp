// SPDX-License-Identifier: MIT
// What lies below a folder, as the properties of a folder count it: walked by the scan's own
// rules off the caller's thread, or taken from the kept tree, and the same either way.
#include "engine/contentswalk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include "base/filedescriptor.h"
#include "base/scanprogress.h"
#include "core/support/asnobodyontree.h"
#include "core/support/deeptree.h"
#include "core/support/fakefolderlisting.h"
#include "engine/folderusage.h"
#include "model/scanresult.h"
#include "scan/scanrules.h"

namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, std::size_t nBytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << std::string(nBytes, 'x');
}

// A folder of its own below the system's temporary folder, removed at the end.
class CTempFolder {
public:
    CTempFolder() {
        std::string strTemplate = (fs::temp_directory_path() / "contentswalk-XXXXXX").string();
        m_path = ::mkdtemp(strTemplate.data()) != nullptr ? fs::path(strTemplate) : fs::path();
    }
    ~CTempFolder() {
        if (!m_path.empty()) {
            CDeepTree::RemoveTree(m_path.string());
        }
    }
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

// The figures that usage gives for strFolder (or the folder open as nFolder) once they are
// there: a walk's, unless the folder is kept.
CFolderContents ContentsOf(const CFolderUsage& usage, const std::string& strFolder,
                           int nFolder = -1, bool bTreeSettled = true) {
    std::promise<CFolderContents> promise;
    std::future<CFolderContents> future = promise.get_future();
    const auto pWalk = usage.ContentsBelow(strFolder, nFolder, bTreeSettled,
                                           [&](const CFolderContents& c) { promise.set_value(c); });
    if (future.wait_for(std::chrono::minutes(1)) != std::future_status::ready) {
        ADD_FAILURE() << strFolder << " is still being walked";
        return {};
    }
    return future.get();
}

void ExpectSameContents(const CFolderContents& actual, const CFolderContents& expected) {
    EXPECT_EQ(actual.m_nBytes, expected.m_nBytes);
    EXPECT_EQ(actual.m_nDiskBytes, expected.m_nDiskBytes);
    EXPECT_EQ(actual.m_nFiles, expected.m_nFiles);
    EXPECT_EQ(actual.m_nFolders, expected.m_nFolders);
    EXPECT_EQ(actual.m_nUnreadable, expected.m_nUnreadable);
    EXPECT_EQ(actual.m_nLinkedFiles, expected.m_nLinkedFiles);
}

TEST(ContentsWalkTest, CountsEveryFileAndFolderBelowByTheScansRules) {
    const CTempFolder tree;
    ASSERT_FALSE(tree.path().empty());
    WriteFile(tree.path() / "a", 100);
    WriteFile(tree.path() / "sub/b", 20);
    WriteFile(tree.path() / "sub/deeper/c", 3);
    fs::create_directory(tree.path() / "empty");
    // A hard link counts each time; a link counts its own size and is never followed.
    ASSERT_EQ(::link((tree.path() / "a").c_str(), (tree.path() / "sub/hard").c_str()), 0);
    ASSERT_EQ(::symlink("sub", (tree.path() / "to-sub").c_str()), 0);
    const CFolderContents contents = ContentsOf(CFolderUsage(), tree.path().string());
    EXPECT_EQ(contents.m_nBytes, ByteCount(100 + 20 + 3 + 100 + 3));
    EXPECT_EQ(contents.m_nFiles, 5u);
    EXPECT_EQ(contents.m_nFolders, 3u);
    EXPECT_EQ(contents.m_nUnreadable, 0u);
    EXPECT_EQ(contents.m_nLinkedFiles, 2u);
}

// Past PATH_MAX no path names the files: they are counted through descriptors, from a path or
// from the folder opened, which is the one counted even when another takes its path.
TEST(ContentsWalkTest, ATreeDeeperThanPathMaxIsCountedWhole) {
    const CTempFolder tree;
    ASSERT_FALSE(tree.path().empty());
    const std::string strTop = (tree.path() / "top").string();
    WriteFile(tree.path() / "top/near", 10);
    const CFileDescriptor top(::open(strTop.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    int nDeepest = -1;
    const std::string strChain = CDeepTree::MakeChain(top.Get(), 2 * PATH_MAX, nDeepest);
    ASSERT_FALSE(strChain.empty());
    const CFileDescriptor deepest(nDeepest);
    ASSERT_TRUE(CDeepTree::WriteFileAt(deepest.Get(), "far", std::string(25, 'f')));
    const auto nChainFolders = static_cast<std::uint64_t>(strChain.size() / 201 + 1);
    const CFolderUsage usage;
    for (const bool bDescriptor : {false, true}) {
        const CFolderContents contents = ContentsOf(usage, strTop, bDescriptor ? top.Get() : -1);
        EXPECT_EQ(contents.m_nBytes, ByteCount(35)) << bDescriptor;
        EXPECT_EQ(contents.m_nFiles, 2u) << bDescriptor;
        EXPECT_EQ(contents.m_nFolders, nChainFolders) << bDescriptor;
        EXPECT_EQ(contents.m_nUnreadable, 0u) << bDescriptor;
    }
    ASSERT_EQ(::rename(strTop.c_str(), (tree.path() / "top-was").c_str()), 0);
    WriteFile(strTop + "/other", 1000);
    EXPECT_EQ(ContentsOf(usage, strTop, top.Get()).m_nBytes, ByteCount(35));
    CDeepTree::RemoveContents(top.Get());
}

TEST(ContentsWalkTest, AFolderThatIsGoneOrClosedIsUnreadable) {
    const CFolderUsage usage;
    EXPECT_EQ(ContentsOf(usage, "/nonexistent/folder").m_nUnreadable, 1u);
    const CTempFolder tree;
    ASSERT_FALSE(tree.path().empty());
    WriteFile(tree.path() / "closed/secret", 7);
    WriteFile(tree.path() / "open", 5);
    ::chmod(tree.path().c_str(), 0755);
    CFolderContents contents;
    {
        // Root reads every folder: count as "nobody" then.
        const CAsNobodyOnTree nobody(tree.path());
        if (!nobody.ok()) {
            GTEST_SKIP() << "Running as root without the right to count as \"nobody\"";
        }
        ASSERT_EQ(::chmod((tree.path() / "closed").c_str(), 0), 0);
        contents = ContentsOf(usage, tree.path().string());
        ::chmod((tree.path() / "closed").c_str(), 0755);
    }
    EXPECT_EQ(contents.m_nUnreadable, 1u);
    EXPECT_EQ(contents.m_nFolders, 1u);
    EXPECT_EQ(contents.m_nFiles, 1u);
    EXPECT_EQ(contents.m_nBytes, ByteCount(5));
}

// Properties walk a folder that is not kept, and read a kept one from the tree: under the same
// rules both give the figures of its row, left-out files, files of several names and a link
// included.
TEST(ContentsWalkTest, AWalkCountsAsTheKeptTreeAndTheRowUnderTheRules) {
    const CTempFolder tree;
    ASSERT_FALSE(tree.path().empty());
    const fs::path folder = tree.path() / "x";
    WriteFile(folder / "a", 100);
    WriteFile(folder / "left.log", 1000);
    WriteFile(folder / "sub/b", 20);
    WriteFile(folder / "sub/deeper/c.log", 3000);
    WriteFile(folder / "sub/deeper/d", 3);
    fs::create_directories(folder / "other");
    fs::create_directories(folder / "empty");
    ASSERT_EQ(::link((folder / "a").c_str(), (folder / "sub/hard").c_str()), 0);
    ASSERT_EQ(::link((folder / "sub/deeper/d").c_str(), (folder / "other/d2").c_str()), 0);
    ASSERT_EQ(::symlink("sub", (folder / "to-sub").c_str()), 0);
    WriteFile(tree.path() / "beside", 7);
    CScanRules rules;
    ASSERT_TRUE(rules.AddPattern("*.log"));

    CFolderUsage kept;
    kept.SetScanRules(rules);
    kept.KeepScannedTree(16);
    CScanResult result;
    result.m_strFolder = tree.path().string();
    kept.Scan(result);
    const CUsageEntry* pRow = nullptr;
    for (POSITION pos = result.m_entries.GetHeadPosition(); pos != 0;) {
        const CUsageEntry& entry = result.m_entries.GetNext(pos);
        pRow = fs::path(entry.m_strName).filename() == "x" ? &entry : pRow;
    }
    ASSERT_NE(pRow, nullptr);
    const auto keptContents = kept.KeptContents(folder.string());
    ASSERT_TRUE(keptContents.has_value());

    CFolderUsage walking;
    walking.SetScanRules(rules);
    const CFolderContents walked = ContentsOf(walking, folder.string());
    ExpectSameContents(walked, *keptContents);
    EXPECT_EQ(walked.m_nBytes, pRow->m_nBytes);
    EXPECT_EQ(walked.m_nDiskBytes, pRow->m_nDiskBytes);
    EXPECT_EQ(walked.m_nBytes, ByteCount(100 + 20 + 3 + 100 + 3 + 3));
    EXPECT_EQ(walked.m_nFiles, 6u);
    EXPECT_EQ(walked.m_nFolders, 4u);
    EXPECT_EQ(walked.m_nLinkedFiles, 4u);
    // The kept figures come at once; a walk's would not match them without the rules.
    EXPECT_TRUE(kept.ContentsBelow(folder.string(), -1, true, [](const CFolderContents&) {}) ==
                nullptr);
    EXPECT_EQ(ContentsOf(CFolderUsage(), folder.string()).m_nBytes,
              walked.m_nBytes + ByteCount(1000 + 3000));
    // While a scan runs the tree is not read: the folder is walked.
    ExpectSameContents(ContentsOf(kept, folder.string(), -1, false), walked);
}

// A caller gives a walk up by letting it go, say a dialog closed before the count ends: it
// stops and waits for its threads, and its figures reach nobody.
TEST(ContentsWalkTest, AWalkGivenUpHandsNothingOver) {
    CFakeFolderListing listing;
    listing.AddFile("/t/slow/f", 5);
    listing.AddFile("/t/g", 7);
    std::atomic<bool> bEntered{false};
    std::atomic<const CScanProgress*> pProgress{nullptr};
    listing.SetReadHook([&](const std::string& strPath) {
        if (strPath != "/t/slow") {
            return;
        }
        bEntered = true;
        // Held until the walk is given up; a walk that misses the stop request ends anyway.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline &&
               (pProgress.load() == nullptr || !pProgress.load()->IsAbortRequested())) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::atomic<int> nHandedOver{0};
    auto pWalk = std::make_unique<CContentsWalk>(listing, CScanRules(), true, "/t", -1,
                                                 [&](const CFolderContents&) { ++nHandedOver; });
    pProgress = &pWalk->GetProgress();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!bEntered && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(bEntered);
    const auto started = std::chrono::steady_clock::now();
    pWalk.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    EXPECT_EQ(nHandedOver, 0);
    EXPECT_EQ(listing.GetOpenCount(), 0);

    // The control: the same walk left alone hands its figures over once.
    listing.SetReadHook(nullptr);
    std::promise<CFolderContents> promise;
    const CContentsWalk whole(listing, CScanRules(), true, "/t", -1, [&](const CFolderContents& c) {
        ++nHandedOver;
        promise.set_value(c);
    });
    EXPECT_EQ(promise.get_future().get().m_nBytes, ByteCount(12));
    EXPECT_EQ(nHandedOver, 1);
}

}  // namespace

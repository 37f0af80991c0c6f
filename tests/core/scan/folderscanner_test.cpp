// SPDX-License-Identifier: MIT
#include "scan/folderscanner.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/support/fakefolderlisting.h"
#include "model/scanresult.h"
#include "scan/posixfolderlisting.h"

namespace {

std::vector<CUsageEntry> ScanChildren(CFakeFolderListing& listing, const std::string& strFolder,
                                      int nThreads = 4) {
    CFolderScanner scanner(listing, nThreads);
    CUsageEntryList entries;
    scanner.ScanChildren(strFolder, entries);
    std::vector<CUsageEntry> result;
    for (POSITION pos = entries.GetHeadPosition(); pos != 0;) {
        result.push_back(entries.GetNext(pos));
    }
    return result;
}

// A random tree of about nFiles files whose shape depends only on nSeed.
// Returns the files' paths.
std::vector<std::string> AddRandomTree(CFakeFolderListing& listing, const std::string& strRoot,
                                       int nFiles, unsigned nSeed) {
    std::mt19937_64 random(nSeed);
    std::vector<std::string> folders = {strRoot};
    std::vector<std::string> files;
    listing.AddFolder(strRoot);
    for (int i = 0; i < nFiles; ++i) {
        const std::string& strParent = folders[random() % folders.size()];
        const std::string strPath = strParent + "/n" + std::to_string(i);
        if (random() % 5 == 0) {
            listing.AddFolder(strPath);
            folders.push_back(strPath);
        } else {
            // Sizes near 2^64 make the sums pass 64 bits, exactly whatever the order.
            listing.AddFile(strPath,
                            random() % 7 == 0 ? ~0ull - random() % 1000 : random() % 100000);
            files.push_back(strPath);
        }
    }
    return files;
}

TEST(FolderScannerTest, ListsChildrenInListingOrderWithTheirSums) {
    CFakeFolderListing listing;
    listing.AddFile("/r/zeta", 10);
    listing.AddFile("/r/sub/a", 5);
    listing.AddFile("/r/sub/deep/b", 7);
    listing.AddFolder("/r/empty");
    listing.AddFile("/r/alpha", 0);
    listing.AddFile("/r/.hidden", 3);

    const auto entries = ScanChildren(listing, "/r");

    ASSERT_EQ(entries.size(), 5u);
    const std::vector<std::string> expectedNames = {"zeta", "sub", "empty", "alpha", ".hidden"};
    const std::vector<std::uint64_t> expectedBytes = {10, 12, 0, 0, 3};
    const std::vector<int> expectedFolder = {0, 1, 1, 0, 0};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].m_strName, expectedNames[i]);
        EXPECT_EQ(entries[i].m_nBytes, expectedBytes[i]) << expectedNames[i];
        EXPECT_EQ(entries[i].m_bFolder, expectedFolder[i]) << expectedNames[i];
    }
    EXPECT_EQ(listing.GetOpenCount(), 0);
}

TEST(FolderScannerTest, RootChildrenGetOneSlash) {
    CFakeFolderListing listing;
    listing.AddFile("/a", 1);
    listing.AddFile("/d/b", 2);
    const auto entries = ScanChildren(listing, "/");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].m_strName, "a");
    EXPECT_EQ(entries[1].m_strName, "d");
    CScanResult result;
    result.m_strFolder = "/";
    EXPECT_EQ(result.PathOf(entries[0]), "/a");
    EXPECT_EQ(result.PathOf(entries[1]), "/d");
    EXPECT_EQ(entries[1].m_nBytes, 2u);
}

TEST(FolderScannerTest, SymbolicLinksCountTheirOwnSizeAndAreNotEntered) {
    CFakeFolderListing listing;
    listing.AddFile("/r/link-to-folder", 9, DT_LNK);
    listing.AddFile("/r/sub/link-to-file", 4, DT_LNK);
    listing.AddFile("/r/sub/real", 100);
    const auto entries = ScanChildren(listing, "/r");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].m_bFolder, 0);
    EXPECT_EQ(entries[0].m_nBytes, 9u);
    EXPECT_EQ(entries[1].m_nBytes, 104u);
}

TEST(FolderScannerTest, UnreadableFoldersCountWhatCouldBeReadAndAreCounted) {
    CFakeFolderListing listing;
    listing.AddFile("/r/closed/secret", 50);
    listing.AddFile("/r/open/visible", 5);
    listing.AddFile("/r/open/closed/secret", 70);
    listing.AddFile("/r/open/broken/lost", 9);
    listing.AddFile("/r/files/a", 1);
    listing.AddFile("/r/files/b", 2);
    listing.AddFile("/r/files/c", 4);
    listing.SetUnreadable("/r/closed");
    listing.SetUnreadable("/r/open/closed");
    listing.SetReadError("/r/open/broken");
    listing.SetUnreadable("/r/files/b");  // two files that cannot be examined: one folder
    listing.SetUnreadable("/r/files/c");

    const auto entries = ScanChildren(listing, "/r");
    ASSERT_EQ(entries.size(), 3u);
    const struct {
        ByteCount nBytes;
        std::uint64_t nUnreadable;
    } expected[] = {{0, 1}, {5, 2}, {1, 1}};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].m_bFolder, 1) << entries[i].m_strName;
        EXPECT_EQ(entries[i].m_nBytes, expected[i].nBytes) << entries[i].m_strName;
        EXPECT_EQ(entries[i].m_nUnreadable, expected[i].nUnreadable) << entries[i].m_strName;
    }

    CFolderScanner scanner(listing, 2);
    CUsageEntryList none;
    listing.SetReadError("/r");
    EXPECT_TRUE(scanner.ScanChildren("/r", none));
    EXPECT_TRUE(scanner.IsRootIncomplete());
    listing.SetUnreadable("/r");
    EXPECT_FALSE(scanner.ScanChildren("/r", none));
    EXPECT_EQ(scanner.GetRootError(), EACCES);
    EXPECT_EQ(none.GetCount(), 0);
    EXPECT_EQ(scanner.ContentsBelow("/r").m_nBytes, 0u);
}

// A window sleeps on the done descriptor until a scan has ended: it stays unreadable while a
// sub-folder is still being read, and each scan begun makes it unreadable again.
TEST(FolderScannerTest, TheDoneDescriptorIsReadableOnceTheScanHasEnded) {
    CFakeFolderListing listing;
    listing.AddFile("/r/a/deep/f", 3);
    listing.AddFile("/r/b", 5);
    std::atomic<bool> bHold{true};
    listing.SetReadHook([&](const std::string& strPath) {
        while (strPath == "/r/a/deep" && bHold.load()) {
            std::this_thread::yield();
        }
    });
    CFolderScanner scanner(listing, 4);
    pollfd done{scanner.GetDoneDescriptor(), POLLIN, 0};
    for (int nScan = 0; nScan < 2; ++nScan) {
        SCOPED_TRACE("scan " + std::to_string(nScan));
        bHold = true;
        CUsageEntryList entries;
        ASSERT_TRUE(scanner.BeginScanChildren("/r", entries));
        EXPECT_EQ(poll(&done, 1, 100), 0);
        EXPECT_FALSE(scanner.WaitFor(std::chrono::milliseconds(0)));
        bHold = false;
        ASSERT_EQ(poll(&done, 1, 30'000), 1);
        ASSERT_TRUE(scanner.WaitFor(std::chrono::milliseconds(0)));
        std::uint64_t nBytes = 0;
        for (POSITION pos = entries.GetHeadPosition(); pos != 0;) {
            nBytes += entries.GetNext(pos).m_nBytes;
        }
        EXPECT_EQ(nBytes, 8u);
    }
}

TEST(FolderScannerTest, AFileThatVanishesDuringTheScanIsNotUnreadable) {
    CFakeFolderListing listing;
    listing.AddFile("/r/sub/stays", 3);
    listing.AddFile("/r/sub/goes", 5);
    listing.SetReadHook([&](const std::string& strPath) {
        if (strPath == "/r/sub") {
            listing.RemoveFile("/r/sub/goes");  // listed, then gone before its stat
        }
    });
    const auto entries = ScanChildren(listing, "/r");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].m_nBytes, 3u);
    EXPECT_EQ(entries[0].m_nUnreadable, 0u);
}

TEST(FolderScannerTest, AFileOfTheScannedFolderThatVanishesBeforeItsStatIsNoRow) {
    CFakeFolderListing listing;
    listing.AddFile("/r/stays", 3);
    listing.AddFile("/r/goes", 5);
    listing.AddFile("/r/closed", 4);
    listing.SetUnreadable("/r/closed");
    listing.SetReadHook([&](const std::string&) { listing.RemoveFile("/r/goes"); });
    CFolderScanner scanner(listing, 2);
    CUsageEntryList entries;
    ASSERT_TRUE(scanner.ScanChildren("/r", entries));
    ASSERT_EQ(entries.GetCount(), 2);
    POSITION pos = entries.GetHeadPosition();
    EXPECT_EQ(entries.GetNext(pos).m_strName, "stays");
    const CUsageEntry& closed = entries.GetNext(pos);
    EXPECT_EQ(closed.m_strName, "closed");
    EXPECT_EQ(closed.m_nBytes, 0u);
    EXPECT_TRUE(scanner.IsRootIncomplete());  // the file it could not examine
}

// Figures must not depend on the number of threads, on how folders are split into batches
// or on whether the listing knows the entry types.
TEST(FolderScannerTest, FiguresMatchAPlainWalkWhateverTheThreadsAndBatches) {
    struct {
        int nThreads;
        int nEntriesPerBatch;
        bool bTypesUnknown;
    } const cases[] = {
        {1, 1000, false}, {2, 7, false}, {8, 1, false}, {3, 50, true}, {16, 3, true}};
    for (const auto& c : cases) {
        CFakeFolderListing listing;
        AddRandomTree(listing, "/t", 3000, 42);
        listing.SetEntriesPerBatch(c.nEntriesPerBatch);
        listing.SetTypesUnknown(c.bTypesUnknown);

        const auto entries = ScanChildren(listing, "/t", c.nThreads);
        for (const CUsageEntry& entry : entries) {
            EXPECT_EQ(entry.m_nBytes, listing.ExpectedBytes("/t/" + entry.m_strName))
                << entry.m_strName << " threads " << c.nThreads << " batch " << c.nEntriesPerBatch;
        }
        CFolderScanner scanner(listing, c.nThreads);
        EXPECT_EQ(scanner.ContentsBelow("/t").m_nBytes, listing.ExpectedBytes("/t"));
        EXPECT_EQ(listing.GetOpenCount(), 0);
    }
}

TEST(FolderScannerTest, ProgressCountsEveryFileAndItsBytes) {
    CFakeFolderListing listing;
    listing.AddFile("/r/a", 1);
    listing.AddFile("/r/s/b", 2);
    listing.AddFile("/r/s/t/c", 4);
    listing.AddFolder("/r/s/empty");
    CFolderScanner scanner(listing, 3);
    CUsageEntryList entries;
    scanner.ScanChildren("/r", entries);
    EXPECT_EQ(scanner.GetProgress().GetFiles(), 3u);
    EXPECT_EQ(scanner.GetProgress().GetBytes(), 7u);
}

// A stop cuts the walk short, but nothing it left unread counts as unreadable, also when
// it catches work waiting for a handle.
TEST(FolderScannerTest, AbortStopsTheWalkAndKeepsWhatWasCounted) {
    const struct {
        int nLimit;
        int nThreads;
        int nEntriesPerBatch;
    } cases[] = {{1 << 30, 4, 10}, {2, 8, 3}, {3, 16, 2}};
    for (const auto& c : cases) {
        CFakeFolderListing listing;
        AddRandomTree(listing, "/t", 5000, 7);
        listing.SetEntriesPerBatch(c.nEntriesPerBatch);
        listing.SetHandleLimit(c.nLimit);
        CFolderScanner scanner(listing, c.nThreads);
        std::atomic<int> nReads{0};
        listing.SetReadHook([&](const std::string&) {
            if (++nReads == 20) {
                scanner.GetProgress().RequestAbort();
            }
        });
        CUsageEntryList entries;
        scanner.ScanChildren("/t", entries);

        EXPECT_TRUE(scanner.GetProgress().IsAbortRequested());
        EXPECT_LT(nReads, 200) << "limit " << c.nLimit;
        EXPECT_LT(scanner.GetProgress().GetFiles(), 4000u);
        EXPECT_EQ(listing.GetOpenCount(), 0);
        EXPECT_FALSE(scanner.IsRootIncomplete()) << "limit " << c.nLimit;
        for (POSITION pos = entries.GetHeadPosition(); pos != 0;) {
            const CUsageEntry& entry = entries.GetNext(pos);
            EXPECT_EQ(entry.m_nUnreadable, 0u) << entry.m_strName << " limit " << c.nLimit;
        }

        // The next scan starts afresh and is complete.
        listing.SetReadHook(nullptr);
        EXPECT_EQ(scanner.ContentsBelow("/t").m_nBytes, listing.ExpectedBytes("/t"));
    }
}

TEST(FolderScannerTest, PseudoFileSystemsAndBindMountLoopsCountZero) {
    CFakeFolderListing listing;
    listing.AddFile("/r/proc/kcore", 1ull << 47);
    listing.AddFile("/r/data/file", 10);
    listing.AddFile("/r/data/again/file", 10);  // the bind mount of /r/data onto itself
    listing.AddFile("/r/disk/file", 20);        // an ordinary mount is counted
    listing.SetMountInfo(
        "30 1 0:5 / /r/proc rw - proc proc rw\n"
        "31 1 8:1 / /r/disk rw - ext4 /dev/sda1 rw\n"
        "32 1 8:1 /data /r/data/again rw - ext4 /dev/sda1 rw\n");
    listing.SetIdentity("/r/data", {8, 100});
    listing.SetIdentity("/r/data/again", {8, 100});

    const auto entries = ScanChildren(listing, "/r");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].m_strName, "proc");
    EXPECT_EQ(entries[0].m_bFolder, 1);
    EXPECT_EQ(entries[0].m_nBytes, 0u);
    EXPECT_EQ(entries[1].m_nBytes, 10u);
    EXPECT_EQ(entries[2].m_nBytes, 20u);
}

TEST(FolderScannerTest, AChainOfFoldersKeepsFewOpen) {
    CFakeFolderListing listing;
    std::string strPath = "/c";
    for (int i = 0; i < 2000; ++i) {
        strPath += "/level" + std::to_string(i);
    }
    listing.AddFile(strPath + "/leaf", 3);
    CFolderScanner scanner(listing, 4);
    EXPECT_EQ(scanner.ContentsBelow("/c").m_nBytes, 3u);
    EXPECT_LT(listing.GetMaxOpenCount(), 10);
}

// What lies below a folder, as its row counts it and the properties show it: a folder that
// cannot be read still counts as a folder, a file of several names counts at each name by
// apparent size and once by disk usage, and a folder that is not there is unreadable.
TEST(FolderScannerTest, ContentsBelowCountWhatTheFoldersRowCounts) {
    CFakeFolderListing listing;
    listing.AddFile("/t/a", 10);
    listing.AddFile("/t/sub/b", 20);
    listing.AddFile("/t/sub/closed/hidden", 500);
    listing.SetUnreadable("/t/sub/closed");
    listing.AddFile("/t/sub/deeper/c", 3);
    listing.AddHardLink("/t/sub/h", "/t/a");
    listing.AddFolder("/t/empty");
    CFolderScanner scanner(listing, 4);
    const CFolderContents contents = scanner.ContentsBelow("/t");
    EXPECT_EQ(contents.m_nBytes, 10u + 20u + 3u + 10u);
    EXPECT_EQ(contents.m_nDiskBytes, 4u * 4096 + 3u * 4096);  // t, sub, deeper, empty; a, b, c
    EXPECT_EQ(contents.m_nFiles, 4u);
    EXPECT_EQ(contents.m_nFolders, 4u);
    EXPECT_EQ(contents.m_nUnreadable, 1u);
    EXPECT_EQ(contents.m_nLinkedFiles, 2u);
    EXPECT_EQ(listing.GetOpenCount(), 0);

    const CFolderContents gone = scanner.ContentsBelow("/nowhere");
    EXPECT_EQ(gone.m_nUnreadable, 1u);
    EXPECT_EQ(gone.m_nFiles + gone.m_nFolders, 0u);
}

// By disk usage, folders take their own blocks, a sparse file only what it has allocated,
// and an inode with several names counts once, for the first child that holds one of them,
// as du's walk in listing order counts it; by apparent size hard links count every time.
TEST(FolderScannerTest, DiskUsageCountsEachInodeOnceForTheFirstChildThatHoldsIt) {
    const struct {
        int nThreads;
        int nEntriesPerBatch;
    } cases[] = {{1, 1000}, {4, 3}, {16, 1}};
    for (const auto& c : cases) {
        CFakeFolderListing listing;
        const std::vector<std::string> files = AddRandomTree(listing, "/r", 1500, 11);
        listing.AddFile("/r/a/sparse", 1ull << 40);
        listing.SetAllocated("/r/a/sparse", 8192);
        listing.AddFile("/r/b/original", 5000);
        listing.AddHardLink("/r/b/deep/again", "/r/b/original");  // inside one child
        listing.AddHardLink("/r/a/link", "/r/b/original");        // a comes first
        listing.AddHardLink("/r/rootlink", "/r/b/original");      // a file of the root
        std::mt19937_64 random(3);
        for (int i = 0; i < 200; ++i) {  // a name beside one file for another, anywhere
            const std::string& strTarget = files[random() % files.size()];
            listing.AddHardLink(files[random() % files.size()] + "-link" + std::to_string(i),
                                strTarget);
        }
        listing.SetEntriesPerBatch(c.nEntriesPerBatch);

        const auto entries = ScanChildren(listing, "/r", c.nThreads);
        const std::vector<ByteCount> expected = listing.ExpectedDiskBytesOfChildren("/r");
        ASSERT_EQ(entries.size(), expected.size());
        ByteCount nApparentLinks = 0;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].m_nDiskBytes, expected[i])
                << entries[i].m_strName << " threads " << c.nThreads;
            EXPECT_EQ(entries[i].m_nBytes, listing.ExpectedBytes("/r/" + entries[i].m_strName));
            if (entries[i].m_strName == "rootlink") {
                EXPECT_EQ(entries[i].m_nDiskBytes, 0u);  // /r/a holds the inode first
                nApparentLinks = entries[i].m_nBytes;
            }
        }
        EXPECT_EQ(nApparentLinks, 5000u);
    }
}

// A scan that keeps its tree leaves every folder it walked with the figures a full walk of
// that folder gives, whatever the threads and batches.
TEST(FolderScannerTest, AKeptTreeHoldsEveryFolderWithTheFiguresOfAFullWalk) {
    const struct {
        int nThreads;
        int nEntriesPerBatch;
    } cases[] = {{1, 1000}, {4, 3}, {16, 1}};
    for (const auto& c : cases) {
        CFakeFolderListing listing;
        const std::vector<std::string> files = AddRandomTree(listing, "/k", 3000, 21);
        listing.AddFile("/k/closed/lost", 7);
        listing.SetUnreadable("/k/closed");
        listing.AddFile("/k/broken/lost", 9);
        listing.SetReadError("/k/broken");
        listing.SetUnreadable(files[10]);
        listing.SetEntriesPerBatch(c.nEntriesPerBatch);

        CKeptTree tree;
        CFolderScanner scanner(listing, c.nThreads);
        scanner.SetKeptTree(&tree);
        CUsageEntryList entries;
        ASSERT_TRUE(scanner.ScanChildren("/k", entries));

        const std::vector<std::string> folders = listing.GetFolders("/k");
        EXPECT_EQ(tree.GetFolderCount(), folders.size());
        for (const std::string& strFolder : folders) {
            const CKeptFolder* pFolder = tree.Find(strFolder);
            ASSERT_NE(pFolder, nullptr) << strFolder;
            EXPECT_EQ(pFolder->m_bytes.Get(), listing.ExpectedBytes(strFolder)) << strFolder;
            EXPECT_EQ(pFolder->m_nUnreadable, listing.ExpectedUnreadable(strFolder)) << strFolder;
        }
        EXPECT_EQ(tree.Find("/k/nowhere"), nullptr);
        EXPECT_EQ(tree.Find("/elsewhere"), nullptr);
    }
}

// Every folder has two sub-folders down to nDepth, and a file of its depth in bytes.
void AddBinaryTree(CFakeFolderListing& listing, const std::string& strPath, int nDepth) {
    listing.AddFile(strPath + "/f", static_cast<std::uint64_t>(nDepth) + 1);
    if (nDepth > 0) {
        AddBinaryTree(listing, strPath + "/a", nDepth - 1);
        AddBinaryTree(listing, strPath + "/b", nDepth - 1);
    }
}

// Running out of handles must never pass for an empty folder: the scan closes what it can
// spare, reopens it when needed, or waits, whatever the limit and the number of threads.
TEST(FolderScannerTest, AShortageOfHandlesIsWaitedOutAndNeverCountsAsEmpty) {
    const struct {
        int nLimit;
        int nThreads;
        int nEntriesPerBatch;
    } cases[] = {{2, 1, 1000}, {2, 8, 3}, {3, 4, 1000}, {4, 16, 2}, {16, 32, 5}};
    for (const auto& c : cases) {
        CFakeFolderListing listing;
        AddBinaryTree(listing, "/b", 9);
        AddRandomTree(listing, "/b/random", 2000, 5);
        listing.SetEntriesPerBatch(c.nEntriesPerBatch);
        listing.SetHandleLimit(c.nLimit);

        const auto entries = ScanChildren(listing, "/b", c.nThreads);
        ASSERT_EQ(entries.size(), 4u);
        for (const CUsageEntry& entry : entries) {
            EXPECT_EQ(entry.m_nBytes, listing.ExpectedBytes("/b/" + entry.m_strName))
                << entry.m_strName << " limit " << c.nLimit << " threads " << c.nThreads;
            EXPECT_EQ(entry.m_nUnreadable, 0u) << entry.m_strName << " limit " << c.nLimit;
        }
        if (c.nLimit < 4) {  // the tree is deeper than that: the limit is certainly reached
            EXPECT_GT(listing.GetShortageCount(), 0) << "limit " << c.nLimit;
        }
        EXPECT_EQ(listing.GetOpenCount(), 0);
        CFolderScanner scanner(listing, c.nThreads);
        EXPECT_EQ(scanner.ContentsBelow("/b").m_nBytes, listing.ExpectedBytes("/b"))
            << "limit " << c.nLimit;
    }
}

// The same through the real file system, in a child process whose descriptor limit (soft
// and hard) is 16.
TEST(FolderScannerTest, ARealScanUnderASmallDescriptorLimitMatchesOneWithout) {
    char szRoot[] = "/tmp/brask-fd-XXXXXX";
    ASSERT_NE(mkdtemp(szRoot), nullptr);
    const std::string strRoot = szRoot;
    std::function<void(const std::string&, int)> makeTree = [&](const std::string& strPath,
                                                                int nDepth) {
        ASSERT_EQ(mkdir(strPath.c_str(), 0755), 0);
        const int nFile = open((strPath + "/f").c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(nFile, 0);
        ASSERT_EQ(ftruncate(nFile, 1000 + nDepth), 0);
        close(nFile);
        for (const char* pszName : {"/a", "/b", "/c"}) {
            if (nDepth > 0) {
                makeTree(strPath + pszName, nDepth - 1);
            }
        }
    };
    makeTree(strRoot + "/tree", 5);  // 364 folders, 6 levels

    const auto scan = [&] {
        CPosixFolderListing listing;
        CFolderScanner scanner(listing, 8);
        CUsageEntryList entries;
        scanner.ScanChildren(strRoot + "/tree", entries);
        ByteCount nTotal = 0;
        std::uint64_t nUnreadable = 0;
        for (POSITION pos = entries.GetHeadPosition(); pos != 0;) {
            const CUsageEntry& entry = entries.GetNext(pos);
            nTotal += entry.m_nBytes;
            nUnreadable += entry.m_nUnreadable;
        }
        return std::pair(static_cast<std::uint64_t>(nTotal), nUnreadable);
    };
    const auto unlimited = scan();
    EXPECT_EQ(unlimited.second, 0u);

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t nChild = fork();
    ASSERT_GE(nChild, 0);
    if (nChild == 0) {
        const rlimit limit{16, 16};
        setrlimit(RLIMIT_NOFILE, &limit);
        const auto limited = scan();
        const bool bWritten = write(fds[1], &limited, sizeof limited) == sizeof limited;
        _exit(bWritten ? 0 : 1);
    }
    close(fds[1]);
    std::pair<std::uint64_t, std::uint64_t> limited{0, ~0ull};
    EXPECT_EQ(read(fds[0], &limited, sizeof limited), static_cast<ssize_t>(sizeof limited));
    close(fds[0]);
    int nStatus = 0;
    waitpid(nChild, &nStatus, 0);
    EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0);
    EXPECT_EQ(limited, unlimited);
    std::filesystem::remove_all(strRoot);
}

}  // namespace

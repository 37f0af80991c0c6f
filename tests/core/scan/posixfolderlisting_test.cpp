// SPDX-License-Identifier: MIT
// The descriptor reserve of the real listing: the scan stays below it, and still adds up
// everything; a scan that finds no room below it says so instead of reading nothing.
#include "scan/posixfolderlisting.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include "engine/folderusage.h"
#include "scan/folderscanner.h"

namespace {

constexpr int kLimit = 64;  // the child's limit of open files, soft and hard

// A folder of 3 sub-folders each, 5 levels below the top: 364 folders, a file in each.
class CTempTree {
public:
    CTempTree() {
        char szRoot[] = "/tmp/brask-reserve-XXXXXX";
        m_bMade = mkdtemp(szRoot) != nullptr;
        m_strRoot = szRoot;
        m_strTree = m_strRoot + "/tree";
        Make(m_strTree, 5);
    }
    ~CTempTree() { std::filesystem::remove_all(m_strRoot); }
    CTempTree(const CTempTree&) = delete;
    CTempTree& operator=(const CTempTree&) = delete;

    bool IsMade() const { return m_bMade; }
    const std::string& GetPath() const { return m_strTree; }

private:
    void Make(const std::string& strPath, int nDepth) {
        m_bMade = m_bMade && mkdir(strPath.c_str(), 0755) == 0;
        const int nFile = open((strPath + "/f").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        m_bMade = m_bMade && nFile >= 0 && ftruncate(nFile, 1000 + nDepth) == 0;
        close(nFile);
        for (const char* pszName : {"/a", "/b", "/c"}) {
            if (nDepth > 0) {
                Make(strPath + pszName, nDepth - 1);
            }
        }
    }

    bool m_bMade = true;
    std::string m_strRoot;
    std::string m_strTree;
};

// The real listing, noting the highest handle it gave and the opens it refused as short.
class CRecordingListing : public CPosixFolderListing {
public:
    int OpenFolder(int nParent, const char* pszName) override {
        const int nResult = CPosixFolderListing::OpenFolder(nParent, pszName);
        int nHighest = m_nHighest.load();
        while (nResult > nHighest && !m_nHighest.compare_exchange_weak(nHighest, nResult)) {
        }
        if (nResult == -EMFILE) {
            ++m_nShortages;
        }
        return nResult;
    }

    std::atomic<int> m_nHighest{-1};
    std::atomic<int> m_nShortages{0};
};

// The lowest descriptor number free now.
int LowestFree() {
    const int nProbe = open("/", O_PATH | O_CLOEXEC);
    close(nProbe);
    return nProbe;
}

// The sum of the tree's children and how many of them could not be read, by a scan of 8
// threads through listing.
std::pair<std::uint64_t, std::uint64_t> Scan(CFolderListing& listing, const std::string& strPath) {
    CFolderScanner scanner(listing, 8);
    CUsageEntryList entries;
    scanner.ScanChildren(strPath, entries);
    std::pair<std::uint64_t, std::uint64_t> sums{0, 0};
    for (POSITION pos = entries.GetHeadPosition(); pos != 0;) {
        const CUsageEntry& entry = entries.GetNext(pos);
        sums.first += static_cast<std::uint64_t>(entry.m_nBytes);
        sums.second += entry.m_nUnreadable;
    }
    return sums;
}

// Runs fn in a child process whose limit of open files is kLimit; its exit status, or
// 100 + the signal that ended it.
int RunLimited(const std::function<int()>& fn) {
    const pid_t nChild = fork();
    if (nChild == 0) {
        const rlimit limit{kLimit, kLimit};
        _exit(setrlimit(RLIMIT_NOFILE, &limit) == 0 ? fn() : 99);
    }
    int nStatus = 0;
    waitpid(nChild, &nStatus, 0);
    return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : 100 + WTERMSIG(nStatus);
}

TEST(PosixFolderListingTest, TheScanStaysBelowTheReserveAndStillAddsUpEverything) {
    const CTempTree tree;
    ASSERT_TRUE(tree.IsMade());
    CPosixFolderListing unlimitedListing;
    const auto unlimited = Scan(unlimitedListing, tree.GetPath());
    ASSERT_EQ(unlimited.second, 0u);
    ASSERT_GT(unlimited.first, 0u);

    // Room below the reserve for 2 or 3 folders (fewer than the scan would hold at once: it
    // must wait out the shortage), or for 8.
    for (const int nRoom : {2, 3, 8}) {
        const int nStatus = RunLimited([&] {
            CRecordingListing listing;
            const int nCeiling = LowestFree() + nRoom;
            listing.SetDescriptorReserve(kLimit - nCeiling);
            if (Scan(listing, tree.GetPath()) != unlimited) {
                return 1;
            }
            if (listing.m_nHighest.load() >= nCeiling) {
                return 2;
            }
            // Every number of the reserve is still there for the rest of the program.
            for (int n = nCeiling; n < kLimit; ++n) {
                if (open("/", O_PATH | O_CLOEXEC) < 0) {
                    return 3;
                }
            }
            return nRoom < 8 && listing.m_nShortages.load() == 0 ? 4 : 0;
        });
        EXPECT_EQ(nStatus, 0) << "room for " << nRoom << " (1: other figures, 2: a folder in the "
                              << "reserve, 3: reserve taken, 4: reserve never reached)";
    }
}

TEST(PosixFolderListingTest, AScanWithoutRoomBelowTheReserveThrowsEmfile) {
    const CTempTree tree;
    ASSERT_TRUE(tree.IsMade());
    const struct {
        int nRoom;  // free numbers below the reserve
        int nExpected;
    } cases[] = {
        {0, 0},   {2, 0},   // a parent and a child, and none to spare for the rest of the program
        {3, 0},   {4, 10},  // scanned in full
        {12, 10},
    };
    for (const auto& c : cases) {
        const int nStatus = RunLimited([&] {
            CFolderUsage usage;
            usage.SetDescriptorReserve(kLimit - (LowestFree() + c.nRoom));
            CScanResult result;
            result.m_strFolder = tree.GetPath();
            try {
                usage.Scan(result);
            } catch (const std::system_error& e) {
                return e.code() == std::errc::too_many_files_open ? 0 : 1;
            }
            return result.m_nUnreadableFolders == 0 && result.m_nTotalBytes > 0 ? 10 : 11;
        });
        EXPECT_EQ(nStatus, c.nExpected) << "room for " << c.nRoom;
    }
}

// Without a reserve (the report's case) nothing is held back and nothing is thrown.
TEST(PosixFolderListingTest, WithoutAReserveTheScanTakesWhatTheLimitLeaves) {
    const CTempTree tree;
    ASSERT_TRUE(tree.IsMade());
    const int nStatus = RunLimited([&] {
        // Leave the scan 2 numbers in all: it still walks everything, a folder at a time.
        while (LowestFree() < kLimit - 2) {
            open("/", O_PATH | O_CLOEXEC);
        }
        CFolderUsage usage;
        CScanResult result;
        result.m_strFolder = tree.GetPath();
        usage.Scan(result);
        return result.m_nUnreadableFolders == 0 && result.m_nTotalBytes > 0 ? 0 : 1;
    });
    EXPECT_EQ(nStatus, 0);
}

}  // namespace

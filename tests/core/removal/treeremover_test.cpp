// SPDX-License-Identifier: MIT
#include "removal/treeremover.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/filedescriptor.h"
#include "core/support/asnobodyontree.h"
#include "core/support/deeptree.h"
#include "core/support/fakeremovalsystem.h"
#include "removal/posixremovalsystem.h"

namespace {

namespace fs = std::filesystem;

// Every test works in a folder of its own under /tmp, made here and removed at its end
// whatever happened, through descriptors and without following a link; nothing outside it
// is written or removed.
class TreeRemoverTest : public ::testing::Test {
protected:
    void SetUp() override {
        char szBase[] = "/tmp/brask-removal-XXXXXX";
        // mkdtemp writes the chosen name over the X's, so szBase must be a writable array. Should
        // it fail, m_base stays empty and TearDown finds no entry of that name to remove.
        ASSERT_NE(::mkdtemp(szBase), nullptr);
        m_base = szBase;
        ::chmod(szBase, 0755);  // so that "nobody" may reach what it is given
    }
    void TearDown() override {
        // O_PATH is enough for a descriptor that only serves as the starting point of the calls
        // relative to it.
        const CFileDescriptor tmp(::open("/tmp", O_PATH | O_DIRECTORY | O_CLOEXEC));
        RemoveAllAt(tmp.Get(), m_base.filename().c_str());
    }

public:
    // Removes the entry pszName of nParent and all below it, opening closed folders again.
    static void RemoveAllAt(int nParent, const char* pszName) {
        struct stat st;
        // A missing entry is no error, so callers may name something that was perhaps never made,
        // as the table test does with "outside".
        if (::fstatat(nParent, pszName, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            return;
        }
        if (S_ISDIR(st.st_mode)) {
            // A folder, not a link: nothing is followed.
            [[maybe_unused]] const int nOpened = ::fchmodat(nParent, pszName, 0700, 0);
            // Opened only after the mode is set to 0700, since a test may leave a folder with mode
            // 0, which its owner cannot list. When the open fails, NamesIn gets a negative
            // descriptor and returns no names.
            const CFileDescriptor folder(
                ::openat(nParent, pszName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            // The names are complete before the first removal, so no listing is under way while
            // entries vanish. The contents must go first because AT_REMOVEDIR takes only an empty
            // folder.
            for (const std::string& strName : NamesIn(folder.Get())) {
                RemoveAllAt(folder.Get(), strName.c_str());
            }
        }
        ::unlinkat(nParent, pszName, S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0);
    }
    // Returns the names in nFolder except "." and "..", or none for a negative descriptor. The
    // descriptor is duplicated because closedir closes the one its stream was made from, while the
    // caller still owns nFolder. Both share one read position, so pass a freshly opened
    // descriptor: a second call on the same one would go on where the first ended.
    static std::vector<std::string> NamesIn(int nFolder) {
        std::vector<std::string> names;
        DIR* pListing = nFolder < 0 ? nullptr : ::fdopendir(::dup(nFolder));
        while (pListing != nullptr) {
            const dirent* pEntry = ::readdir(pListing);
            // The way out of the loop once a stream is open; readdir gives null at the end and on
            // an error alike.
            if (pEntry == nullptr) {
                ::closedir(pListing);
                break;
            }
            if (std::strcmp(pEntry->d_name, ".") != 0 && std::strcmp(pEntry->d_name, "..") != 0) {
                names.emplace_back(pEntry->d_name);
            }
        }
        return names;
    }

    // An empty string gives the test's folder itself. An absolute path would replace m_base
    // altogether, so strRelative has to be relative.
    fs::path At(const std::string& strRelative) const { return m_base / strRelative; }
    // Makes the missing folders above the file as well and replaces an existing file. The stream
    // is a temporary, so the contents are written and closed by the end of the statement, before a
    // test measures them.
    void MakeFile(const std::string& strRelative, std::size_t nBytes = 100) const {
        fs::create_directories(At(strRelative).parent_path());
        std::ofstream(At(strRelative), std::ios::binary) << std::string(nBytes, 'x');
    }
    void MakeFolder(const std::string& strRelative) const {
        fs::create_directories(At(strRelative));
    }
    // Uses lstat so that a dangling link counts as existing.
    bool Exists(const std::string& strRelative) const {
        struct stat st;
        return ::lstat(At(strRelative).c_str(), &st) == 0;
    }
    // The disk bytes removing the item at strRelative frees, counted apart from the code
    // under test: each inode once, and only when every one of its names lies inside.
    std::uint64_t FreedBy(const std::string& strRelative) const {
        std::vector<fs::path> entries{At(strRelative)};
        // symlink_status keeps a link to a folder a single entry, and the recursive iterator does
        // not follow such links by default, so nothing outside the item is counted.
        if (fs::is_directory(fs::symlink_status(At(strRelative)))) {
            for (const auto& entry : fs::recursive_directory_iterator(At(strRelative))) {
                entries.push_back(entry.path());
            }
        }
        // Device and inode together make the key, because inode numbers repeat between file
        // systems.
        std::map<std::pair<dev_t, ino_t>, nlink_t> namesInside;
        for (const fs::path& entry : entries) {
            struct stat st {};
            ::lstat(entry.c_str(), &st);
            // A pass of its own: whether an inode is freed is known only once its names inside the
            // item have been counted.
            ++namesInside[{st.st_dev, st.st_ino}];
        }
        std::set<std::pair<dev_t, ino_t>> counted;
        std::uint64_t nFreed = 0;
        for (const fs::path& entry : entries) {
            struct stat st {};
            ::lstat(entry.c_str(), &st);
            const std::pair<dev_t, ino_t> inode{st.st_dev, st.st_ino};
            // The insert lets an inode count at its first name only. Two names inside of a file
            // with two links give 2 >= 2 and free it; with one of them outside, 1 >= 2 fails.
            // Folders skip this test because their link count may include "." and the ".." of
            // sub-folders, which are not among the entries.
            if (counted.insert(inode).second &&
                (S_ISDIR(st.st_mode) || namesInside[inode] >= st.st_nlink)) {
                // Linux reports st_blocks in units of 512 bytes, whatever the file system's block
                // size.
                nFreed += static_cast<std::uint64_t>(st.st_blocks) * 512;
            }
        }
        return nFreed;
    }

    // The item strName in the folder strFolder, as the caller resolves it.
    struct CHeld {
        // Owns the descriptor whose bare number m_item carries, so a CHeld must live as long as
        // its item is in use.
        CFileDescriptor m_parent;
        CRemovalItem m_item;
    };
    // Opens the folder and notes the device and inode of the entry in it. The remover can later
    // compare this identity with what it finds under the name.
    CHeld Resolve(const std::string& strFolder, const std::string& strName) const {
        CHeld held{CFileDescriptor(::open(At(strFolder).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)),
                   {}};
        struct stat st {};
        // Does not follow a link, so the identity is that of the link itself. An EXPECT, because
        // the ASSERT macros return nothing and cannot stand in a function with a return value.
        EXPECT_EQ(::fstatat(held.m_parent.Get(), strName.c_str(), &st, AT_SYMLINK_NOFOLLOW), 0)
            << strName;
        held.m_item = {held.m_parent.Get(), strName, {st.st_dev, st.st_ino}};
        return held;
    }
    // Removes through the real system calls; held stays alive until the removal has returned.
    CRemoval Remove(const std::string& strFolder, const std::string& strName) const {
        CPosixRemovalSystem system;
        CTreeRemover remover(system);
        const CHeld held = Resolve(strFolder, strName);
        return remover.Remove(held.m_item);
    }

protected:
    fs::path m_base;
};

// Trees removed whole: what goes, what is counted, and what outside stays.
TEST_F(TreeRemoverTest, RemovesTreesWholeAndNothingOutside) {
    struct CCase {
        const char* pszWhat;
        std::function<void(const TreeRemoverTest&)> make;
        // Whatever is not a folder counts as a file, links and pipes too, and the item counts
        // itself. For the nested case the folders are item, a, b, c and e, and the files f and x.
        std::uint64_t nFiles, nFolders;
        std::vector<std::string> stays;  // outside the item
    };
    const auto outside = [](const TreeRemoverTest& test) {
        test.MakeFile("outside/sentinel", 5000);
    };
    const std::vector<CCase> cases = {
        {"a file", [](const TreeRemoverTest& test) { test.MakeFile("item", 10000); }, 1, 0, {}},
        {"a link to a folder outside",
         [&](const TreeRemoverTest& test) {
             outside(test);
             fs::create_directory_symlink(test.At("outside"), test.At("item"));
         },
         1,
         0,
         {"outside", "outside/sentinel"}},
        {"a folder with a link to a folder outside",
         [&](const TreeRemoverTest& test) {
             outside(test);
             test.MakeFile("item/f");
             test.MakeFolder("item/dir");
             // The link counts as a file, so the expected numbers are f and link, item and dir.
             // Following it would take the sentinel with it.
             fs::create_directory_symlink(test.At("outside"), test.At("item/dir/link"));
         },
         2,
         2,
         {"outside", "outside/sentinel"}},
        {"nested folders and an empty one",
         [](const TreeRemoverTest& test) {
             test.MakeFile("item/a/b/c/f", 9000);
             test.MakeFolder("item/e");
             test.MakeFile("item/x", 0);
         },
         2,
         5,
         {}},
        {"both names of a file inside",
         [](const TreeRemoverTest& test) {
             test.MakeFile("item/f", 8192);
             // Two names make two removed files, but their blocks are freed once.
             fs::create_hard_link(test.At("item/f"), test.At("item/g"));
         },
         2,
         1,
         {}},
        {"a file with a name outside",
         [](const TreeRemoverTest& test) {
             test.MakeFile("item/f", 8192);
             test.MakeFolder("outside");
             // The name outside keeps the inode alive, so the file counts as removed while its
             // blocks do not count as freed.
             fs::create_hard_link(test.At("item/f"), test.At("outside/f"));
         },
         1,
         1,
         {"outside/f"}},
        {"a pipe and a dangling link",
         [](const TreeRemoverTest& test) {
             test.MakeFolder("item");
             ::mkfifo(test.At("item/p").c_str(), 0644);
             // The target does not exist, so only calls that do not follow links can see this
             // entry.
             fs::create_symlink("/nowhere/at/all", test.At("item/l"));
         },
         2,
         1,
         {}},
    };
    for (const CCase& testCase : cases) {
        SCOPED_TRACE(testCase.pszWhat);
        testCase.make(*this);
        // Measured between making and removing, since it reads the entries that are about to go.
        const std::uint64_t nFreed = FreedBy("item");
        const CRemoval removal = Remove("", "item");
        EXPECT_TRUE(removal.IsWhole());
        EXPECT_FALSE(Exists("item"));
        EXPECT_EQ(removal.m_nFiles, testCase.nFiles);
        EXPECT_EQ(removal.m_nFolders, testCase.nFolders);
        EXPECT_EQ(removal.m_nDiskBytes, nFreed);
        EXPECT_EQ(removal.m_nLeftEntries, 0u);
        for (const std::string& strStays : testCase.stays) {
            EXPECT_TRUE(Exists(strStays)) << strStays;
        }
        if (Exists("outside/sentinel")) {
            EXPECT_EQ(fs::file_size(At("outside/sentinel")), 5000u);
        }
        // The cases share the test's folder, so what one leaves outside must go before the next is
        // made. The temporary descriptor stays open until the call returns.
        RemoveAllAt(CFileDescriptor(::open(m_base.c_str(), O_PATH | O_CLOEXEC)).Get(), "outside");
    }
}

TEST_F(TreeRemoverTest, TheProgressCountsWhatWent) {
    MakeFile("item/a/f", 5000);
    MakeFile("item/g", 5000);
    CPosixRemovalSystem system;
    CTreeRemover remover(system);
    const CHeld held = Resolve("", "item");
    const CRemoval removal = remover.Remove(held.m_item);
    // The entries are f, a, g and item: folders count as well as files.
    EXPECT_EQ(remover.GetRemovedEntries(), 4u);
    EXPECT_EQ(remover.GetRemovedDiskBytes(), removal.m_nDiskBytes);
    EXPECT_GT(removal.m_nDiskBytes, 0u);
}

// Beyond PATH_MAX, with descriptors to spare and with fewer than the depth, so that folders
// are opened again from below on the way up.
TEST_F(TreeRemoverTest, RemovesBeyondPathMaxWithFewDescriptors) {
    // With fewer descriptors than levels, folders have to be closed on the way down and opened
    // again on the way up; a limit of 1 forces this the most.
    for (const std::size_t nOpen : {CTreeRemover::kOpenFolders, std::size_t{3}, std::size_t{1}}) {
        SCOPED_TRACE(nOpen);
        MakeFolder("item");
        const CFileDescriptor item(::open(At("item").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        int nDeepest = -1;
        // Works from a descriptor, as no single path could reach the bottom. nDeepest receives the
        // descriptor of the last folder, which is closed here after the file is written.
        const std::string strChain = CDeepTree::MakeChain(item.Get(), 5000, nDeepest);
        ASSERT_GT(strChain.size(), static_cast<std::size_t>(PATH_MAX));
        ASSERT_TRUE(CDeepTree::WriteFileAt(nDeepest, "deepest", "at the bottom"));
        ::close(nDeepest);
        // A chain "a/b/c" has two slashes and three folders; the item itself adds one more below.
        const std::uint64_t nChain = std::count(strChain.begin(), strChain.end(), '/') + 1;

        CFakeRemovalSystem system;
        const CHeld held = Resolve("", "item");
        // Watch must come before the removal: it gives the fake system the folder from which it
        // names paths such as "item/a/b".
        system.Watch(held.m_parent.Get());
        const CRemoval removal = CTreeRemover(system, nOpen).Remove(held.m_item);
        EXPECT_TRUE(removal.IsWhole());
        EXPECT_EQ(removal.m_nFolders, nChain + 1);
        EXPECT_EQ(removal.m_nFiles, 1u);
        EXPECT_LE(system.MostOpen(), nOpen + 1);  // the next one, as it is entered
        EXPECT_EQ(system.OpenCount(), 0u);
        EXPECT_FALSE(Exists("item"));
    }
}

// Another object at the item's name than the one resolved: nothing at all is removed.
TEST_F(TreeRemoverTest, AChangedIdentityRemovesNothing) {
    for (const bool bFolder : {false, true}) {
        SCOPED_TRACE(bFolder ? "a folder" : "a file");
        bFolder ? MakeFile("item/f") : MakeFile("item");
        const CHeld held = Resolve("", "item");
        // Renamed rather than removed, so the first object keeps its inode and the new one cannot
        // be given the same number, which would make the two look alike.
        fs::rename(At("item"), At("item.old"));
        bFolder ? MakeFile("item/f") : MakeFile("item");
        CPosixRemovalSystem system;
        const CRemoval removal = CTreeRemover(system).Remove(held.m_item);
        EXPECT_FALSE(removal.m_bItemRemoved);
        ASSERT_EQ(removal.m_failures.size(), 1u);
        EXPECT_EQ(removal.m_failures[0].m_nError, ESTALE);
        // Failure paths are relative to the item, so an empty one means the item itself.
        EXPECT_EQ(removal.m_failures[0].m_strPath, "");
        EXPECT_EQ(removal.m_nFiles + removal.m_nFolders, 0u);
        EXPECT_TRUE(Exists(bFolder ? "item/f" : "item"));
        EXPECT_TRUE(Exists("item.old"));
        RemoveAllAt(held.m_parent.Get(), "item");
        RemoveAllAt(held.m_parent.Get(), "item.old");
    }
}

// Folders moved by someone else while the removal runs: a name given to another folder is
// not entered, and a folder moved out of the item is not followed up out of it.
TEST_F(TreeRemoverTest, FoldersMovedMeanwhileAreNotFollowed) {
    MakeFile("outside/sentinel");
    MakeFile("item/a/b/c/f");
    MakeFile("item/s/f");
    CFakeRemovalSystem system;
    const CHeld held = Resolve("", "item");
    system.Watch(held.m_parent.Get());
    // Runs just before a folder is opened, which places each move between the listing of a name
    // and its use.
    system.m_beforeOpen = [&](const std::string& strPath) {
        if (strPath == "item/s") {
            fs::rename(At("item/s"), At("outside/s"));
            // Makes a different folder under the same name, so the name still opens but the
            // identity no longer fits.
            MakeFile("item/s/new");
        } else if (strPath == "item/a/b/c") {
            // Moves the parent of the folder about to be entered. The way up from c still leads to
            // b, but the one from b now leads to outside instead of item/a.
            fs::rename(At("item/a/b"), At("outside/b"));
        }
    };
    // With one folder kept open, the way back up has to open parents again, which is where the
    // moved one shows.
    const CRemoval removal = CTreeRemover(system, 1).Remove(held.m_item);
    EXPECT_FALSE(removal.m_bItemRemoved);
    ASSERT_GE(removal.m_failures.size(), 1u);
    for (const CRemovalFailure& failure : removal.m_failures) {
        EXPECT_EQ(failure.m_nError, ESTALE) << failure.m_strPath;
    }
    EXPECT_TRUE(Exists("item/s/new"));
    // The folder that was moved away keeps its file, as its new place is not searched for it.
    EXPECT_TRUE(Exists("outside/s/f"));
    EXPECT_TRUE(Exists("outside/sentinel"));
    EXPECT_TRUE(Exists("item/a"));
    EXPECT_EQ(system.OpenCount(), 0u);
}

// Failures part way, made by the fake system over a real tree: the rest goes, what stays is
// told, and the folders above what stays stay.
TEST_F(TreeRemoverTest, GoesOnPastAFailureAndSaysWhatStays) {
    struct CCase {
        const char* pszOperation;
        const char* pszAt;  // below the test's folder
        int nError;
        const char* pszFailed;  // below the item
        // The tree has nine entries: item, a, b and c, and five files. Failing to unlink g gives 4
        // + 2 + 3 = 9, with g, a and item left. When a folder cannot be opened or listed, the
        // files in it are never seen and are missing from nLeft: failing at b gives 4 + 1 + 3 = 8,
        // without f1.
        std::uint64_t nFiles, nFolders, nLeft;
        std::vector<std::string> stays, gone;
    };
    const std::vector<CCase> cases = {
        {"open",
         "item/a/b",
         EACCES,
         "a/b",
         4,
         1,
         3,
         {"item/a/b/f1"},
         {"item/a/c", "item/a/g", "item/h"}},
        {"list",
         "item/a/c",
         EIO,
         "a/c",
         3,
         1,
         3,
         {"item/a/c/f2", "item/a/c/f3"},
         {"item/a/b", "item/a/g", "item/h"}},
        {"unlink",
         "item/a/g",
         EPERM,
         "a/g",
         4,
         2,
         3,
         {"item/a/g"},
         {"item/a/b", "item/a/c", "item/h"}},
        {"rmdir", "item", EBUSY, "", 5, 3, 1, {"item"}, {"item/a", "item/h"}},
        {"rmdir", "item/a/c", ENOTEMPTY, "a/c", 5, 1, 3, {"item/a/c"}, {"item/a/b", "item/h"}},
    };
    for (const CCase& testCase : cases) {
        SCOPED_TRACE(std::string(testCase.pszOperation) + " " + testCase.pszAt);
        // The tree is made anew for each case, since the one before has removed most of it.
        for (const char* pszFile :
             {"item/a/b/f1", "item/a/c/f2", "item/a/c/f3", "item/a/g", "item/h"}) {
            MakeFile(pszFile);
        }
        CFakeRemovalSystem system;
        const CHeld held = Resolve("", "item");
        system.Watch(held.m_parent.Get());
        // Set before the removal starts; the operation then fails at this one path while the
        // others act on the real tree.
        system.FailAt(testCase.pszOperation, testCase.pszAt, testCase.nError);
        const CRemoval removal = CTreeRemover(system).Remove(held.m_item);
        EXPECT_FALSE(removal.IsWhole());
        EXPECT_FALSE(removal.m_bItemRemoved);
        // One failure only: the folders above what stays are counted as left but not reported as
        // failures of their own.
        ASSERT_EQ(removal.m_failures.size(), 1u);
        EXPECT_EQ(removal.m_failures[0].m_strPath, testCase.pszFailed);
        EXPECT_EQ(removal.m_failures[0].m_nError, testCase.nError);
        EXPECT_EQ(removal.m_failures[0].m_eStop, ERemovalStop::kError);
        EXPECT_EQ(removal.m_nFiles, testCase.nFiles);
        EXPECT_EQ(removal.m_nFolders, testCase.nFolders);
        EXPECT_EQ(removal.m_nLeftEntries, testCase.nLeft);
        for (const std::string& strStays : testCase.stays) {
            EXPECT_TRUE(Exists(strStays)) << strStays;
        }
        for (const std::string& strGone : testCase.gone) {
            EXPECT_FALSE(Exists(strGone)) << strGone;
        }
        EXPECT_EQ(system.OpenCount(), 0u);
        RemoveAllAt(held.m_parent.Get(), "item");
    }
}

TEST_F(TreeRemoverTest, StopsWhenAskedAndSaysWhatStays) {
    for (int i = 0; i < 10; ++i) {
        MakeFile("item/f" + std::to_string(i));
    }
    CFakeRemovalSystem system;
    const CHeld held = Resolve("", "item");
    system.Watch(held.m_parent.Get());
    CTreeRemover remover(system);
    int nUnlinked = 0;
    // Called after an unlink, on the thread that removes, so the request arrives at an exact
    // point: the third file is gone and the fourth not yet tried.
    system.m_onUnlinked = [&] {
        if (++nUnlinked == 3) {
            remover.RequestStop();
        }
    };
    const CRemoval removal = remover.Remove(held.m_item);
    EXPECT_EQ(removal.m_nFiles, 3u);
    EXPECT_EQ(removal.m_nLeftEntries, 8u);  // seven files and the folder
    ASSERT_EQ(removal.m_failures.size(), 1u);
    EXPECT_EQ(removal.m_failures[0].m_eStop, ERemovalStop::kStopped);
    const auto namesLeft = [&] {
        // Opens the folder afresh for each count, so that the listing starts at the beginning. The
        // temporary descriptor lives until the statement ends.
        return NamesIn(CFileDescriptor(::open(At("item").c_str(), O_RDONLY | O_DIRECTORY)).Get())
            .size();
    };
    EXPECT_EQ(namesLeft(), 7u);
    EXPECT_EQ(system.OpenCount(), 0u);

    // A stop asked before the start removes nothing.
    const CRemoval none = remover.Remove(held.m_item);
    // The same remover is used again, so this also shows that Remove does not clear an earlier
    // request.
    EXPECT_EQ(none.m_nFiles + none.m_nFolders, 0u);
    EXPECT_EQ(namesLeft(), 7u);
}

// A sub-folder that may not be read, for real: as nobody, since root is kept out by no mode.
TEST_F(TreeRemoverTest, AnUnreadableSubFolderStaysWithWhatIsInIt) {
    // The item lies one level down, in "case", because removing it takes write permission on its
    // parent, which must therefore be a folder nobody may write to.
    MakeFile("case/item/a/b/f1");
    MakeFile("case/item/a/c/f2");
    MakeFile("case/item/g");
    {
        // Acts as nobody until the end of this block; the checks after it run as the test's own
        // user again.
        CAsNobodyOnTree nobody(At("case"));
        if (!nobody.ok()) {
            GTEST_SKIP() << "cannot act as nobody";
        }
        // Mode 0 keeps out the owner too, so opening b fails with EACCES. It is set back straight
        // after the removal, before an assertion can leave the test.
        ASSERT_EQ(::chmod(At("case/item/a/b").c_str(), 0), 0);
        const CRemoval removal = Remove("case", "item");
        ::chmod(At("case/item/a/b").c_str(), 0755);
        ASSERT_EQ(removal.m_failures.size(), 1u);
        EXPECT_EQ(removal.m_failures[0].m_strPath, "a/b");
        EXPECT_EQ(removal.m_failures[0].m_nError, EACCES);
        EXPECT_EQ(removal.m_nFiles, 2u);
        EXPECT_EQ(removal.m_nFolders, 1u);
        // Left are b, a and item. f1 stays as well but is not counted, since b could not be
        // listed.
        EXPECT_EQ(removal.m_nLeftEntries, 3u);
    }
    EXPECT_TRUE(Exists("case/item/a/b/f1"));
    EXPECT_FALSE(Exists("case/item/a/c"));
    EXPECT_FALSE(Exists("case/item/g"));
}

// A mount inside, and a mount as the item, in a mount namespace of a thread's own, so that
// the machine's mounts are never touched: neither is entered, what they hold stays.
TEST_F(TreeRemoverTest, NeverEntersAnotherMount) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "a bind mount needs root";
    }
    MakeFile("keep/kept", 3000);
    MakeFile("item/sub/f");
    MakeFolder("item/sub/mnt");
    MakeFile("item/g");
    MakeFolder("mounted");
    // Carries the reason out of the thread: GTEST_SKIP inside the lambda would only return from
    // the lambda. The variables are read again after join, so they need no lock.
    std::string strNoMount;
    CRemoval inside, top;
    bool bSeenInside = false;
    std::thread([&] {
        // unshare gives the calling thread a mount namespace of its own, which is why a thread is
        // started for this. Its mounts must then be made private, or the bind mounts below could
        // spread back to the machine's namespace.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            strNoMount = std::string("a mount namespace: ") + std::strerror(errno);
            return;
        }
        // A bind mount of a folder on the same file system has the same device number, so
        // comparing devices alone would not tell it from an ordinary folder.
        if (::mount(At("keep").c_str(), At("item/sub/mnt").c_str(), nullptr, MS_BIND, nullptr) !=
                0 ||
            ::mount(At("keep").c_str(), At("mounted").c_str(), nullptr, MS_BIND, nullptr) != 0) {
            strNoMount = std::string("a bind mount: ") + std::strerror(errno);
            return;
        }
        inside = Remove("", "item");
        top = Remove("", "mounted");
        // Looked up inside the thread, as the mounts exist only in its namespace; outside, both
        // mount points are empty folders.
        bSeenInside = Exists("item/sub/mnt/kept") && Exists("mounted/kept");
        ::umount2(At("item/sub/mnt").c_str(), MNT_DETACH);
        ::umount2(At("mounted").c_str(), MNT_DETACH);
    }).join();
    if (!strNoMount.empty()) {
        GTEST_SKIP() << strNoMount;
    }
    EXPECT_TRUE(bSeenInside);
    ASSERT_EQ(inside.m_failures.size(), 1u);
    EXPECT_EQ(inside.m_failures[0].m_strPath, "sub/mnt");
    EXPECT_EQ(inside.m_failures[0].m_eStop, ERemovalStop::kMountInside);
    EXPECT_EQ(inside.m_nFiles, 2u);
    EXPECT_EQ(inside.m_nLeftEntries, 3u);  // the mount point and the two folders above it
    EXPECT_TRUE(Exists("item/sub/mnt"));
    EXPECT_FALSE(Exists("item/g"));
    ASSERT_EQ(top.m_failures.size(), 1u);
    EXPECT_EQ(top.m_failures[0].m_eStop, ERemovalStop::kMountInside);
    EXPECT_EQ(top.m_failures[0].m_strPath, "");
    // A mount as the item itself is refused before anything in it is touched.
    EXPECT_EQ(top.m_nFiles + top.m_nFolders, 0u);
    EXPECT_TRUE(Exists("keep/kept"));
    // The size shows that the file was not only kept by name but also not cut short.
    EXPECT_EQ(fs::file_size(At("keep/kept")), 3000u);
}

}  // namespace

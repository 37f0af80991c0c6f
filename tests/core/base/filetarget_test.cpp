// SPDX-License-Identifier: MIT
#include "base/filetarget.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const fs::path& file, const std::string& strText) {
    std::ofstream(file, std::ios::binary) << strText;
}

bool WriteAll(const CFileTarget& target, std::string_view text) {
    return CFileDescriptor(dup(target.GetDescriptor())).WriteAll(text) == 0;
}

struct stat StatOf(const fs::path& file) {
    struct stat st {};
    EXPECT_EQ(lstat(file.c_str(), &st), 0) << file;
    return st;
}

// The process's umask for a test's length.
class CScopedUmask {
public:
    explicit CScopedUmask(mode_t nMask) : m_nPrevious(umask(nMask)) {}
    ~CScopedUmask() { umask(m_nPrevious); }

private:
    mode_t m_nPrevious;
};

// Whether the file is written without a name first (O_TMPFILE) or under one of its own.
class FileTargetTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        char szFolder[] = "/tmp/brask-export-XXXXXX";
        ASSERT_NE(mkdtemp(szFolder), nullptr);
        m_folder = szFolder;
        m_target = m_folder / "kept.json";
    }
    void TearDown() override { fs::remove_all(m_folder); }

    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(m_folder)) {
            names.insert(entry.path().filename());
        }
        return names;
    }
    // The file being written is seen in the folder only where it has a name of its own.
    std::size_t NamesWhileWriting() const { return GetParam() ? 1 : 2; }

    fs::path m_folder;
    fs::path m_target;
};

INSTANTIATE_TEST_SUITE_P(Ways, FileTargetTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Unnamed" : "Named"; });

}  // namespace

// The old file stays whole until the new one is complete, then the new one has its name,
// its mode, and nothing else is left in the folder.
TEST_P(FileTargetTest, ACommitReplacesTheFileWithItsModeAndLeavesNothingElse) {
    WriteText(m_target, "old");
    ASSERT_EQ(chmod(m_target.c_str(), 0640), 0);
    const ino_t nOldInode = StatOf(m_target).st_ino;
    CFileTarget target(GetParam());
    ASSERT_EQ(target.Open(m_target), "");
    EXPECT_FALSE(target.IsWrittenDirectly());
    EXPECT_EQ(target.HasTemporaryName(), !GetParam());
    ASSERT_TRUE(WriteAll(target, "new"));
    EXPECT_EQ(ReadText(m_target), "old");
    EXPECT_EQ(Names().size(), NamesWhileWriting());
    ASSERT_EQ(target.Commit(), "");
    EXPECT_EQ(ReadText(m_target), "new");
    EXPECT_EQ(StatOf(m_target).st_mode & 07777, 0640u);
    EXPECT_NE(StatOf(m_target).st_ino, nOldInode);
    EXPECT_EQ(Names(), std::set<std::string>{"kept.json"});
}

TEST_P(FileTargetTest, ANewFileGetsWhatTheUmaskLeavesOf0666) {
    const CScopedUmask mask(027);
    CFileTarget target(GetParam());
    ASSERT_EQ(target.Open(m_target), "");
    ASSERT_TRUE(WriteAll(target, "new"));
    ASSERT_EQ(target.Commit(), "");
    EXPECT_EQ(StatOf(m_target).st_mode & 07777, 0640u);
    EXPECT_EQ(ReadText(m_target), "new");
}

// Whichever way an export ends without its commit going through, the old file is as it was
// and nothing of the new one is left beside it.
TEST_P(FileTargetTest, AnExportThatDoesNotCompleteLeavesTheOldFileAlone) {
    const struct {
        const char* m_pszName;
        // Ends the export; true when it was meant to fail.
        bool (*m_end)(CFileTarget& target, const fs::path& file);
    } cases[] = {
        {"abandoned",
         [](CFileTarget& target, const fs::path&) {
             target.Abandon();
             return true;
         }},
        {"dropped", [](CFileTarget&, const fs::path&) { return true; }},
        {"made a folder meanwhile",
         [](CFileTarget& target, const fs::path& file) {
             fs::remove(file);
             fs::create_directories(file / "inside");
             return !target.Commit().empty();
         }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.m_pszName);
        fs::remove_all(m_target);
        WriteText(m_target, "old");
        const std::set<std::string> before = Names();
        {
            CFileTarget target(GetParam());
            ASSERT_EQ(target.Open(m_target), "");
            ASSERT_TRUE(WriteAll(target, "new"));
            ASSERT_EQ(Names().size(), NamesWhileWriting());
            EXPECT_TRUE(test.m_end(target, m_target));
        }
        EXPECT_EQ(Names(), before);
        if (fs::is_regular_file(m_target)) {
            EXPECT_EQ(ReadText(m_target), "old");
        } else {
            EXPECT_TRUE(fs::exists(m_target / "inside"));
        }
    }
}

// A signal that ends the process while the file has a name of its own removes it first; one
// that was ignored stays ignored, and the export goes on to its end.
TEST_F(FileTargetTest, ASignalRemovesTheNamedFileAndThenEndsTheProcess) {
    const struct {
        int m_nSignal;
        bool m_bIgnored;
    } cases[] = {{SIGINT, false}, {SIGTERM, false}, {SIGHUP, false}, {SIGHUP, true}};
    for (const auto& test : cases) {
        SCOPED_TRACE(strsignal(test.m_nSignal) + std::string(test.m_bIgnored ? ", ignored" : ""));
        WriteText(m_target, "old");
        const pid_t nChild = fork();
        ASSERT_GE(nChild, 0);
        if (nChild == 0) {
            signal(test.m_nSignal, test.m_bIgnored ? SIG_IGN : SIG_DFL);
            CFileTarget target(false);
            if (!target.Open(m_target).empty() || !target.HasTemporaryName() ||
                !WriteAll(target, "new")) {
                _exit(10);
            }
            raise(test.m_nSignal);
            _exit(target.Commit().empty() ? 0 : 11);
        }
        int nStatus = 0;
        ASSERT_EQ(waitpid(nChild, &nStatus, 0), nChild);
        if (test.m_bIgnored) {
            EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0) << nStatus;
            EXPECT_EQ(ReadText(m_target), "new");
        } else {
            EXPECT_TRUE(WIFSIGNALED(nStatus) && WTERMSIG(nStatus) == test.m_nSignal) << nStatus;
            EXPECT_EQ(ReadText(m_target), "old");
        }
        EXPECT_EQ(Names(), std::set<std::string>{"kept.json"});
    }
}

// Owner and group stay where this process may give them; a group that cannot be kept takes
// its bits with it rather than hand them to another group.
TEST_P(FileTargetTest, OwnerAndGroupAreKeptOrTheModeNarrowed) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to give files to another user";
    }
    const passwd* pNobody = getpwnam("nobody");
    ASSERT_NE(pNobody, nullptr);
    ASSERT_EQ(chmod(m_folder.c_str(), 0777), 0);
    const struct {
        const char* m_pszName;
        bool m_bAsNobody;
        mode_t m_nMode;
        mode_t m_nExpectedMode;
        gid_t m_nExpectedGroup;  // the file's group is root's (0) to begin with
    } cases[] = {
        {"root keeps another user's", false, 0640, 0640, 0},
        {"a user cannot keep a group of which it is no member", true, 0660, 0600, pNobody->pw_gid},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.m_pszName);
        WriteText(m_target, "old");
        ASSERT_EQ(chown(m_target.c_str(), pNobody->pw_uid, 0), 0);
        ASSERT_EQ(chmod(m_target.c_str(), test.m_nMode), 0);
        const pid_t nChild = fork();
        ASSERT_GE(nChild, 0);
        if (nChild == 0) {
            if (test.m_bAsNobody && (setgroups(0, nullptr) != 0 || setgid(pNobody->pw_gid) != 0 ||
                                     setuid(pNobody->pw_uid) != 0)) {
                _exit(10);
            }
            CFileTarget target(GetParam());
            _exit(target.Open(m_target).empty() && WriteAll(target, "new") &&
                          target.Commit().empty()
                      ? 0
                      : 11);
        }
        int nStatus = 0;
        ASSERT_EQ(waitpid(nChild, &nStatus, 0), nChild);
        ASSERT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0) << nStatus;
        const struct stat st = StatOf(m_target);
        EXPECT_EQ(ReadText(m_target), "new");
        EXPECT_EQ(st.st_uid, pNobody->pw_uid);
        EXPECT_EQ(st.st_gid, test.m_nExpectedGroup);
        EXPECT_EQ(st.st_mode & 07777, test.m_nExpectedMode);
    }
}

// SPDX-License-Identifier: MIT
#include "base/atomicfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace fs = std::filesystem;

namespace {

// Sets the umask for its life; the one before comes back however the test ends.
class CScopedUmask {
public:
    // The umask belongs to the whole process and umask() hands back the old value as it sets the
    // new one, so one call both saves and changes it.
    explicit CScopedUmask(mode_t nMask) : m_nBefore(::umask(nMask)) {}
    ~CScopedUmask() { ::umask(m_nBefore); }

private:
    mode_t m_nBefore;
};

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep tests running at the same time in separate processes
        // out of each other's folder.
        m_root = fs::temp_directory_path() /
                 ("brask-atomicfile-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by a killed run whose process id has come round again would add its files
        // to what Names() returns.
        fs::remove_all(m_root);
        fs::create_directories(m_root);
    }
    void TearDown() override { fs::remove_all(m_root); }

    // The names in the folder, as bytes.
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_root)) {
            // native() gives the stored bytes without conversion, so a name that is not UTF-8
            // compares exactly.
            names.insert(entry.path().filename().native());
        }
        return names;
    }
    static std::string Read(const std::string& strPath) {
        std::ifstream in(strPath, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static mode_t Mode(const std::string& strPath) {
        struct stat status {};
        // stat() follows a link to its target, and a failure gives 0, which matches none of the
        // modes expected here.
        return ::stat(strPath.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
    }

    fs::path m_root;
};

// A name that is not UTF-8 is the file written, not one with U+FFFD in its place.
TEST_F(AtomicFileTest, WritesTheFileOfThoseVeryBytes) {
    const CScopedUmask umask(027);
    const std::string strPath = (m_root / "caf\xe9.bsk").native();
    // The length is given because the second byte is NUL, where a plain C string would end.
    ASSERT_EQ(WriteFileAtomically(strPath, std::string("\x01\x00\x02", 3)), 0);
    EXPECT_EQ(Names(), std::set<std::string>{"caf\xe9.bsk"});
    EXPECT_EQ(Read(strPath), std::string("\x01\x00\x02", 3));
    // 0666 without the bits of umask 027 is 0640.
    EXPECT_EQ(Mode(strPath), 0640u);
}

TEST_F(AtomicFileTest, AFileThatWasThereIsReplacedAndKeepsItsMode) {
    const std::string strPath = (m_root / "r.bsk").native();
    // The temporary stream closes at the end of the statement, so the old bytes are in the file
    // before it is replaced.
    std::ofstream(strPath) << "old contents, longer than the new";
    ASSERT_EQ(::chmod(strPath.c_str(), 0604), 0);
    ASSERT_EQ(WriteFileAtomically(strPath, "new"), 0);
    EXPECT_EQ(Read(strPath), "new");
    EXPECT_EQ(Mode(strPath), 0604u);
    EXPECT_EQ(Names(), std::set<std::string>{"r.bsk"});
}

TEST_F(AtomicFileTest, ALinkIsWrittenThroughAndStays) {
    const std::string strTarget = (m_root / "target.bsk").native();
    std::ofstream(strTarget) << "old";
    // The relative target is resolved from the link's own folder, not from the working folder.
    fs::create_symlink("target.bsk", m_root / "link.bsk");
    ASSERT_EQ(WriteFileAtomically((m_root / "link.bsk").native(), "new"), 0);
    EXPECT_TRUE(fs::is_symlink(m_root / "link.bsk"));
    EXPECT_EQ(Read(strTarget), "new");
    EXPECT_EQ(Names(), (std::set<std::string>{"link.bsk", "target.bsk"}));
}

TEST_F(AtomicFileTest, AFailureSaysItsErrnoAndLeavesNothing) {
    const std::string strPlain = (m_root / "plain").native();
    std::ofstream(strPlain) << "x";
    const struct {
        std::string strPath;
        int nError;
    } cases[] = {
        {(m_root / "missing" / "r.bsk").native(), ENOENT},
        {strPlain + "/r.bsk", ENOTDIR},
        {(m_root / std::string(300, 'n')).native(), ENAMETOOLONG},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WriteFileAtomically(c.strPath, "bytes"), c.nError) << c.strPath;
        // Checked after each case, so that a leftover file is reported with the path that caused
        // it.
        EXPECT_EQ(Names(), std::set<std::string>{"plain"}) << c.strPath;
    }
}

}  // namespace

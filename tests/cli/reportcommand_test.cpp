// SPDX-License-Identifier: MIT
#include "cli/reportcommand.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace {

// A stream buffer that fails every write, like a full disk.
class CFailingBuffer : public std::streambuf {
protected:
    // The buffer has no room of its own, so each single character put comes here, and the
    // end-of-file value makes the stream set its bad bit.
    int_type overflow(int_type) override { return traits_type::eof(); }
    // Fewer characters taken than offered is a failed write to the stream; zero fails at once for
    // whole strings.
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

// The search by rfind from position 0 can match only at the start, so the message must open with
// these words, while the reason after them is left free.
TEST(ReportCommandTest, AWriteErrorIsReportedWithExitStatus1) {
    for (const char* pszArg : {"--version", "--help"}) {
        CFailingBuffer buffer;
        std::ostream out(&buffer);
        std::ostringstream err;
        EXPECT_EQ(CReportCommand::Run({pszArg}, out, err), 1) << pszArg;
        EXPECT_EQ(err.str().rfind("brask: write error", 0), 0u) << err.str();
    }
}

// The option carries a sequence that sets a terminal's title: ESC, "]0;x", BEL. The message must
// show ESC as \033 and BEL as \a, so that printing the error does not act on the terminal, and
// nothing may go to the normal output.
TEST(ReportCommandTest, BadArgumentsAreQuotedSafelyAndExitWith2) {
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(CReportCommand::Run({"--report", "--bogus\x1b]0;x\x07"}, out, err), 2);
    EXPECT_EQ(err.str().find('\x1b'), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("--bogus\\033]0;x\\a"), std::string::npos) << err.str();
    EXPECT_EQ(out.str(), "");
}

// Scan rules are arguments like any other; they apply to a scan, not to an export read.
TEST(ReportCommandTest, ScanRulesThatCannotBeTakenExitWith2) {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array, and the cases
    // below may use it only after the call.
    char szBase[] = "/tmp/brask-rules-XXXXXX";
    ASSERT_NE(mkdtemp(szBase), nullptr);
    const std::filesystem::path base = szBase;
    const std::string strExport = (base / "export.json").string();
    // An export of one empty folder, enough to have the last case refused for its rules and not
    // for its content.
    std::ofstream(strExport) << "[1,2,{},[{\"name\":\"/x\"}]]";
    const std::string strMissing = (base / "missing").string();
    const struct {
        std::vector<std::string> args;
        std::string strMessage;
    } cases[] = {
        {{"--report", "--exclude=", szBase}, "brask: --exclude= needs a pattern\n"},
        {{"--report", "--exclude-from=" + strMissing, szBase},
         "brask: cannot read the patterns of --exclude-from '" + strMissing +
             "': No such file or directory\n"},
        {{"--report", "--exclude-from=", szBase},
         "brask: cannot read the patterns of --exclude-from '': no file given\n"},
        {{"--report", "--exclude-cache", szBase}, "brask: unknown option '--exclude-cache'\n"},
        {{"--report", "-x", strExport},
         "brask: the scan rules (--exclude and the like) need a folder, not an export\n"},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        std::ostringstream err;
        // The second argument is the option under test, so it names the case that failed.
        EXPECT_EQ(CReportCommand::Run(c.args, out, err), 2) << c.args[1];
        // The whole text is compared: one message, then the hint, and nothing more.
        EXPECT_EQ(err.str(), c.strMessage + "Try 'brask --help' for more information.\n");
        EXPECT_EQ(out.str(), "");
    }
    // The checks in the loop are EXPECTs, which do not leave the test, so the folder is removed
    // even when one fails.
    std::filesystem::remove_all(base);
}

// A small tree of sparse files (no data blocks) in a fresh temporary folder.
class COverviewTree {
public:
    // The sizes all differ, which fixes the order by size: 5000, 700, 300, 10, together 6010. Two
    // names differ in the case of their extension and README has none, which the test of types
    // relies on.
    COverviewTree() {
        char szBase[] = "/tmp/brask-overview-XXXXXX";
        m_base = mkdtemp(szBase) != nullptr ? szBase : "";
        Make("a/b/big.mkv", 5000);
        Make("x.jpg", 300);
        Make("a/README", 10);
        Make("a/y.JPG", 700);
    }
    ~COverviewTree() { std::filesystem::remove_all(m_base); }
    const std::string& Path() const { return m_base; }

private:
    void Make(const std::string& strPath, std::uintmax_t nBytes) {
        const std::filesystem::path path = std::filesystem::path(m_base) / strPath;
        // Makes "a" and "a/b" in one call and accepts folders that exist already, as "a" does for
        // the later files.
        std::filesystem::create_directories(path.parent_path());
        // resize_file needs a file that exists, so an empty one is made and closed first; growing
        // it then sets the length without writing data.
        std::ofstream(path).close();
        std::filesystem::resize_file(path, nBytes);
    }
    std::string m_base;
};

// Three of the four files are asked for, so README with its 10 bytes drops out. The paths are
// relative to the folder, and the files come from every depth, largest first.
TEST(ReportCommandTest, TopGivesTheLargestFilesAnywhereBelowAsJson) {
    const COverviewTree tree;
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(CReportCommand::Run({"--report", "--json", "--top=3", tree.Path()}, out, err), 0)
        << err.str();
    EXPECT_EQ(out.str(), "{\"folder\": \"" + tree.Path() +
                             "\", \"files\": [\n"
                             "  {\"path\": \"a/b/big.mkv\", \"bytes\": 5000},\n"
                             "  {\"path\": \"a/y.JPG\", \"bytes\": 700},\n"
                             "  {\"path\": \"x.jpg\", \"bytes\": 300}\n"
                             "]}\n");
}

// x.jpg and y.JPG count as one extension: 300 + 700 = 1000 bytes in 2 files. README is summed
// under the empty extension, and the extensions run from the largest sum down.
TEST(ReportCommandTest, TypesSumTheFilesBelowByKindAndByExtension) {
    const COverviewTree tree;
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(CReportCommand::Run({"--report", "--json", "--types", tree.Path()}, out, err), 0)
        << err.str();
    const std::string strJson = out.str();
    EXPECT_NE(strJson.find("{\"kind\": \"pictures\", \"bytes\": 1000, \"files\": 2}"),
              std::string::npos)
        << strJson;
    EXPECT_NE(strJson.find("{\"kind\": \"video\", \"bytes\": 5000, \"files\": 1}"),
              std::string::npos);
    EXPECT_NE(strJson.find("\"extensions\": [\n  {\"extension\": \"mkv\", \"bytes\": 5000, "
                           "\"files\": 1},\n  {\"extension\": \"jpg\", \"bytes\": 1000, "
                           "\"files\": 2},\n  {\"extension\": \"\", \"bytes\": 10, \"files\": 1}"),
              std::string::npos)
        << strJson;
    EXPECT_EQ(strJson.find("\"files\": ["), std::string::npos);  // no --top

    std::ostringstream text;
    ASSERT_EQ(CReportCommand::Run({"--report", "--top=1", "--types", tree.Path()}, text, err), 0);
    // The share is of the whole tree, not of the files listed: 5000 of 6010 bytes is 83.19
    // percent, shown as 83.2.
    EXPECT_NE(text.str().find("5,000   83.2%  a/b/big.mkv\n"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("  .jpg: 1,000 Bytes in 2 files\n"), std::string::npos);
}

TEST(ReportCommandTest, ACountForTopOutsideItsRangeIsRefused) {
    const COverviewTree tree;
    // Beyond zero, negatives and words, these cover a count that is too large, one that overflows
    // 64 bits, and "5x", which must not pass as 5.
    for (const char* pszCount : {"0", "-1", "abc", "", "1000001", "99999999999999999999", "5x"}) {
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(CReportCommand::Run({"--report", std::string("--top=") + pszCount, tree.Path()},
                                      out, err),
                  2)
            << pszCount;
        EXPECT_NE(err.str().find("invalid count"), std::string::npos) << err.str();
        EXPECT_EQ(out.str(), "");
    }
}

}  // namespace

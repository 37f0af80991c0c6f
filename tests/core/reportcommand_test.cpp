// SPDX-License-Identifier: MIT
#include "reportcommand.h"

#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>

namespace {

// A stream buffer that fails every write, like a full disk.
class CFailingBuffer : public std::streambuf {
protected:
    int_type overflow(int_type) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST(ReportCommandTest, AWriteErrorIsReportedWithExitStatus1) {
    for (const char* pszArg : {"--version", "--help"}) {
        CFailingBuffer buffer;
        std::ostream out(&buffer);
        std::ostringstream err;
        EXPECT_EQ(CReportCommand::Run({pszArg}, out, err), 1) << pszArg;
        EXPECT_EQ(err.str().rfind("brask: write error", 0), 0u) << err.str();
    }
}

TEST(ReportCommandTest, BadArgumentsAreQuotedSafelyAndExitWith2) {
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(CReportCommand::Run({"--report", "--bogus\x1b]0;x\x07"}, out, err), 2);
    EXPECT_EQ(err.str().find('\x1b'), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("--bogus\\033]0;x\\a"), std::string::npos) << err.str();
    EXPECT_EQ(out.str(), "");
}

}  // namespace

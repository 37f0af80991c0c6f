// SPDX-License-Identifier: MIT
#include "usagereport.h"

#include <gtest/gtest.h>

#include <sstream>

#include "fakefolderlisting.h"
#include "folderusage.h"

namespace {

TEST(UsageReportTest, JsonStringEscapesControlsAndKeepsInvalidBytesRecoverable) {
    const struct {
        std::string strBytes;
        const char* pszJson;
    } cases[] = {
        {"plain", "\"plain\""},
        {"quote\" back\\slash", "\"quote\\\" back\\\\slash\""},
        {"line\nfeed\ttab\x01", "\"line\\nfeed\\ttab\\u0001\""},
        {"caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x98\x80",
         "\"caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x98\x80\""},
        {"bad\xe9", "\"bad\\udce9\""},                             // Latin-1 byte
        {"\xc3", "\"\\udcc3\""},                                   // cut-off sequence
        {"\xc0\xaf", "\"\\udcc0\\udcaf\""},                        // overlong "/"
        {"\xed\xa0\x80", "\"\\udced\\udca0\\udc80\""},             // encoded surrogate
        {"\xf4\x90\x80\x80", "\"\\udcf4\\udc90\\udc80\\udc80\""},  // above U+10FFFF
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CUsageReport::JsonString(c.strBytes), c.pszJson);
    }
}

TEST(UsageReportTest, TerminalTextEscapesWhatCouldDriveATerminal) {
    const struct {
        std::string strBytes;
        const char* pszText;
    } cases[] = {
        {"plain name.txt", "plain name.txt"},
        {"caf\xc3\xa9 \xe6\x97\xa5", "caf\xc3\xa9 \xe6\x97\xa5"},  // printable UTF-8 stays
        {"\x1b[31mred\x1b]0;title\x07", "\\033[31mred\\033]0;title\\a"},
        {"tab\tline\nret\r", "tab\\tline\\nret\\r"},
        {std::string("nul\0x", 5), "nul\\000x"},
        {"del\x7f", "del\\177"},
        {"c1\xc2\x9b"
         "2J",
         "c1\\302\\2332J"},                // CSI as a UTF-8 C1 control
        {"\xc2\xa0nbsp", "\xc2\xa0nbsp"},  // U+00A0 is no control
        {"raw\x9b"
         "2J",
         "raw\\2332J"},  // an 8-bit CSI, not valid UTF-8
        {"back\\slash", "back\\\\slash"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CUsageReport::TerminalText(c.strBytes), c.pszText);
    }
}

class UsageReportFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_listing.AddFile("/d/b", 1);
        m_listing.AddFile("/d/c/x", 3);
        m_listing.AddFile("/d/a", 1);
        m_result.m_strFolder = "/d";
        CFolderUsage(m_listing).Scan(m_result);
    }
    CFakeFolderListing m_listing;
    CScanResult m_result;

    std::string Json() const {
        std::ostringstream out;
        CUsageReport::WriteJson(m_result, out);
        return out.str();
    }
    std::string Text(CUsageReport::ESortOrder order) const {
        std::ostringstream out;
        CUsageReport::WriteText(m_result, order, out);
        return out.str();
    }
};

TEST_F(UsageReportFixture, JsonListsEntriesInListingOrder) {
    EXPECT_EQ(Json(),
              "{\"folder\": \"/d\", \"total\": 5, \"unreadable\": 0, \"entries\": [\n"
              "  {\"path\": \"/d/b\", \"bytes\": 1, \"permille\": 200, \"folder\": false},\n"
              "  {\"path\": \"/d/c\", \"bytes\": 3, \"permille\": 600, \"folder\": true},\n"
              "  {\"path\": \"/d/a\", \"bytes\": 1, \"permille\": 200, \"folder\": false}\n"
              "]}\n");
}

TEST_F(UsageReportFixture, TextSortsAndScalesBarsToTheLargestShare) {
    const std::string strBar(CUsageReport::kBarWidth, '#');
    const std::string strThird(CUsageReport::kBarWidth / 3, '#');
    EXPECT_EQ(Text(CUsageReport::ESortOrder::Bytes),
              "/d - 5 Bytes\n"
              "c  3   60.0 %  " +
                  strBar +
                  "\n"
                  "b  1   20.0 %  " +
                  strThird +
                  "\n"
                  "a  1   20.0 %  " +
                  strThird + "\n");
    const std::string strByName = Text(CUsageReport::ESortOrder::Name);
    EXPECT_LT(strByName.find("\na "), strByName.find("\nb "));
    EXPECT_LT(strByName.find("\nb "), strByName.find("\nc "));
    const std::string strByScan = Text(CUsageReport::ESortOrder::Scan);
    EXPECT_LT(strByScan.find("\nb "), strByScan.find("\nc "));
    EXPECT_LT(strByScan.find("\nc "), strByScan.find("\na "));
}

TEST(UsageReportTest, TextEscapesHostileNamesInTheTitleAndRows) {
    CFakeFolderListing listing;
    listing.AddFile("/e\x1b]2;x\x07/\x1b[2Jwipe", 4);
    listing.AddFile("/e\x1b]2;x\x07/ok", 4);
    CScanResult result;
    result.m_strFolder = "/e\x1b]2;x\x07";
    CFolderUsage(listing).Scan(result);
    std::ostringstream out;
    CUsageReport::WriteText(result, CUsageReport::ESortOrder::Scan, out);
    const std::string strBar(CUsageReport::kBarWidth, '#');
    EXPECT_EQ(out.str(),
              "/e\\033]2;x\\a - 8 Bytes\n"
              "\\033[2Jwipe  4   50.0 %  " +
                  strBar +
                  "\n"
                  "ok           4   50.0 %  " +
                  strBar + "\n");
}

}  // namespace

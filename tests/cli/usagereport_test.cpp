// SPDX-License-Identifier: MIT
#include "cli/usagereport.h"

#include <gtest/gtest.h>

#include <sstream>

#include "core/support/fakefolderlisting.h"
#include "engine/folderusage.h"
#include "scan/scanrules.h"

namespace {

// Compares the JSON and text reports with the exact output expected. Apart from this first test,
// which calls JsonString directly, the tests add files to a fake listing, let CFolderUsage scan it
// into a CScanResult, and write that result to a string stream. The result's folder must be set
// before the scan, which reads from it where to start. No real disk is involved, so sizes and
// order are fixed by the AddFile calls.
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

// The files are added as b, c, a, an order that is neither by name nor by size, so each sort order
// gives a different sequence. a and b have the same size, which shows how a tie is settled.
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

// The shares are in thousandths of the total of 5: 1 byte gives 200 and 3 bytes give 600. c is a
// folder only because a file was added below it.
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
    // The largest entry, with 3 of 5 bytes, fills the whole bar width; an entry of 1 byte has a
    // third of that share and so a third of the bar, rounded down.
    const std::string strThird(CUsageReport::kBarWidth / 3, '#');
    // By bytes the largest comes first, and b stays ahead of a at equal size, as in the listing.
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
    // The newline before and the space after the letter tie the match to a name at the start of a
    // row, not to a letter in the title.
    EXPECT_LT(strByName.find("\na "), strByName.find("\nb "));
    EXPECT_LT(strByName.find("\nb "), strByName.find("\nc "));
    const std::string strByScan = Text(CUsageReport::ESortOrder::Scan);
    EXPECT_LT(strByScan.find("\nb "), strByScan.find("\nc "));
    EXPECT_LT(strByScan.find("\nc "), strByScan.find("\na "));
}

// The left-out folder keeps its row but counts for nothing: its 3 bytes are missing from the total
// of 1, so b alone has 1000 permille. In the text, "(excluded)" stands where the bar would be.
TEST(UsageReportTest, AChildThatTheScanRulesLeftOutIsMarkedSo) {
    CFakeFolderListing listing;
    listing.AddFile("/d/b", 1);
    listing.AddFile("/d/c/x", 3);
    CScanRules rules;
    rules.AddPattern("c");
    CFolderUsage usage(listing);
    // The rules act during the scan, so they must be set before it.
    usage.SetScanRules(rules);
    CScanResult result;
    result.m_strFolder = "/d";
    usage.Scan(result);
    std::ostringstream json;
    CUsageReport::WriteJson(result, json);
    EXPECT_EQ(json.str(),
              "{\"folder\": \"/d\", \"total\": 1, \"unreadable\": 0, \"entries\": [\n"
              "  {\"path\": \"/d/b\", \"bytes\": 1, \"permille\": 1000, \"folder\": false},\n"
              "  {\"path\": \"/d/c\", \"bytes\": 0, \"permille\": 0, \"folder\": true, "
              "\"excluded\": true}\n"
              "]}\n");
    std::ostringstream text;
    CUsageReport::WriteText(result, CUsageReport::ESortOrder::Scan, text);
    EXPECT_EQ(text.str(), "/d - 1 Bytes\nb  1  100.0 %  " +
                              std::string(CUsageReport::kBarWidth, '#') +
                              "\nc  0    0.0 %  (excluded)\n");
}

// The folder's name would set a terminal's title and the first entry's would clear its screen. The
// listing and the result hold the raw bytes, which must agree for the scan to find the files; only
// the output is escaped.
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
    // The padding counts the escaped form: "\033[2Jwipe" takes 11 columns, so "ok" is followed by
    // 11 spaces to reach the same column 13. Both have half of the bytes, so both bars are full.
    EXPECT_EQ(out.str(),
              "/e\\033]2;x\\a - 8 Bytes\n"
              "\\033[2Jwipe  4   50.0 %  " +
                  strBar +
                  "\n"
                  "ok           4   50.0 %  " +
                  strBar + "\n");
}

// Each name as the report prints it and the terminal columns it takes there, counted by
// hand: the figures must start at one column on every row.
TEST(UsageReportTest, FiguresLineUpAfterNamesOfWideAndZeroWidthCharacters) {
    const struct {
        const char* pszName;
        const char* pszPrinted;
        std::size_t nColumns;
    } cases[] = {
        {"latin", "latin", 5},
        {"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e",
         6},                                                          // 日本語
        {"\xef\xbd\xb6\xef\xbe\x85", "\xef\xbd\xb6\xef\xbe\x85", 2},  // halfwidth ｶﾅ
        {"cafe\xcc\x81", "cafe\xcc\x81", 4},                          // a combining acute
        {"\xf0\x9f\x98\x80 smile", "\xf0\x9f\x98\x80 smile", 8},      // an emoji
        {"tab\there", "tab\\there", 9},                               // escaped as printed
        {"\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab.txt",
         "\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab.txt", 12},  // ファイル.txt
    };
    CFakeFolderListing listing;
    for (const auto& c : cases) {
        // Equal sizes make every figure "1,000", so differing digits cannot shift where the
        // figures start.
        listing.AddFile(std::string("/w/") + c.pszName, 1000);
    }
    CScanResult result;
    result.m_strFolder = "/w";
    CFolderUsage(listing).Scan(result);
    std::ostringstream out;
    CUsageReport::WriteText(result, CUsageReport::ESortOrder::Scan, out);
    std::istringstream lines(out.str());
    std::string strLine;
    std::getline(lines, strLine);  // the title
    std::size_t nFigureColumn = 0;
    for (const auto& c : cases) {
        // Scan order keeps the rows in the order of the cases, so each row is checked against its
        // own case.
        ASSERT_TRUE(std::getline(lines, strLine));
        const std::string strPrinted = c.pszPrinted;
        ASSERT_EQ(strLine.compare(0, strPrinted.size(), strPrinted), 0) << strLine;
        const std::size_t nFigure = strLine.find_first_not_of(' ', strPrinted.size());
        ASSERT_NE(nFigure, std::string::npos) << strLine;
        EXPECT_EQ(strLine.substr(nFigure, 5), "1,000") << strLine;
        // nFigure counts bytes, not columns. Taking off the bytes of the name leaves the spaces,
        // to which the name's columns are added: 日本語 is 9 bytes and 6 columns, so a figure at byte
        // 17 has 8 spaces before it and stands at column 14.
        const std::size_t nColumn = c.nColumns + (nFigure - strPrinted.size());
        // Zero means no row has been measured yet; the first one sets the column that the others
        // must match.
        if (nFigureColumn == 0) {
            nFigureColumn = nColumn;
        }
        EXPECT_EQ(nColumn, nFigureColumn) << strLine;
    }
    EXPECT_EQ(nFigureColumn, 12u + 2u);  // the widest name and two spaces
}

}  // namespace

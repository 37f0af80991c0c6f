// SPDX-License-Identifier: MIT
#include "usagereport.h"

#include <gtest/gtest.h>

#include <sstream>

#include "fakefolderlisting.h"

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

class UsageReportFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_listing.AddFile("/d/b", 1);
        m_listing.AddFile("/d/c/x", 3);
        m_listing.AddFile("/d/a", 1);
        m_result.m_strFolder = "/d";
        m_result.ScanFolder();
    }
    CFakeFolderListing m_listing;
    CScanResult m_result{m_listing};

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
              "{\"folder\": \"/d\", \"total\": 5, \"entries\": [\n"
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

}  // namespace

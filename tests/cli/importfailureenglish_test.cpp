// SPDX-License-Identifier: MIT
#include "cli/importfailureenglish.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/support/malformedexports.h"
#include "files/ncduimport.h"

namespace {

// Gives the importer exports it must refuse and checks the English sentence made from the failure.
// English() is the path both tests share: Read fills in the failure, and ImportFailureEnglish puts
// it into words. One test draws on a common list of malformed exports, the other builds inputs
// that pass one limit each. They look for fragments, since the byte position after them varies.
std::string English(const std::string& strJson, const CNcduImport::CLimits& limits = {}) {
    std::istringstream in(strJson);
    CImportFailure failure;
    // One input runs to four million brackets, so only its first 80 bytes go into the message.
    EXPECT_FALSE(CNcduImport::Read(in, limits, failure)) << strJson.substr(0, 80);
    return ImportFailureEnglish(failure);
}

}  // namespace

// The report says why an export cannot be read in the words it always used.
TEST(ImportFailureEnglishTest, EachMalformedExportIsSaidAsBefore) {
    for (const CMalformedExport& test : MalformedExports()) {
        const std::string strText = English(test.m_strJson);
        EXPECT_NE(strText.find(test.m_pszEnglish), std::string::npos)
            << test.m_pszCase << ": " << strText;
        EXPECT_NE(strText.find(" (at byte "), std::string::npos) << test.m_pszCase;
    }
}

// The limits are said with their figures; the whole's length is of no one place.
TEST(ImportFailureEnglishTest, TheLimitsAreSaidWithTheirFigures) {
    std::string strDeep = R"([1,2,{},[{"name":"/a"})";
    for (int i = 0; i < 60; ++i) {
        strDeep += R"(,[{"name":"d"})";
    }
    // The 60 folders and "/a" take 61 closing brackets, the outer array one more; 61 levels pass
    // the limit of 50.
    strDeep += std::string(61, ']') + "]";
    CNcduImport::CLimits deep;
    deep.m_nMaxDepth = 50;
    CNcduImport::CLimits small;
    small.m_nMaxBytes = 100;
    CNcduImport::CLimits token;
    // The digits 123456789 are nine bytes, one over this limit, as a string and as a number.
    token.m_nMaxToken = 8;
    const std::string kValue = R"([1,2,{},[{"name":"/a","x":)";
    const struct {
        std::string m_strJson;
        CNcduImport::CLimits m_limits;
        const char* m_pszEnglish;
    } cases[] = {
        {strDeep, deep, "folders nested deeper than 50 (at byte "},
        {strDeep, small, "the export is larger than 100 bytes"},
        {kValue + R"("123456789"}]])", token, "a string longer than 8 bytes (at byte "},
        {kValue + "123456789}]]", token, "a number longer than 8 bytes (at byte "},
        {kValue + std::string(60, '[') + "1" + std::string(60, ']') + "}]]", deep,
         "values nested deeper than 50 (at byte "},
        {kValue + std::string(4'000'000, '['), {}, "values nested deeper than 100000 (at byte 100"},
    };
    for (const auto& test : cases) {
        const std::string strText = English(test.m_strJson, test.m_limits);
        EXPECT_NE(strText.find(test.m_pszEnglish), std::string::npos) << strText;
    }
    EXPECT_EQ(English(strDeep, small).find("(at byte"), std::string::npos);
}

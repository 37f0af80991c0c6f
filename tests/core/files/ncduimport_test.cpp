// SPDX-License-Identifier: MIT
#include "files/ncduimport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "core/support/keptbuilder.h"
#include "core/support/malformedexports.h"
#include "files/ncduexport.h"

namespace {

std::optional<CNcduImport::CExport> Import(const std::string& strJson, CImportFailure& failure,
                                           const CNcduImport::CLimits& limits = {}) {
    std::istringstream in(strJson);
    return CNcduImport::Read(in, limits, failure);
}

const CUsageEntry& Child(const CScanResult& result, int nIndex) {
    POSITION pos = result.m_entries.GetHeadPosition();
    for (int i = 0; i < nIndex; ++i) {
        result.m_entries.GetNext(pos);
    }
    return result.m_entries.GetAt(pos);
}

}  // namespace

// What a scan would give: files' apparent sizes at every name, space on disk with an inode
// of several names once (in the first child holding it), folders' own blocks on disk but
// not in apparent sizes, excluded items as nothing, unread folders counted.
TEST(NcduImportTest, ChildrenGetTheFiguresOfAScan) {
    const std::string strJson = R"([1,2,{"progname":"ncdu","progver":"1.18","timestamp":77},
[{"name":"/srv/data","asize":4096,"dsize":4096,"dev":5},
{"name":"file","asize":100,"dsize":4096},
[{"name":"sub","asize":4096,"dsize":4096,"read_error":true},
 {"name":"linked","asize":50,"dsize":8192,"ino":9,"hlnkc":true,"nlink":2},
 [{"name":"deeper","dsize":4096},{"name":"x","asize":1,"dsize":4096,"mtime":5,"extra":[1,{"a":2}]}]],
[{"name":"other","dsize":4096},
 {"name":"linked-too","asize":50,"dsize":8192,"ino":9,"hlnkc":true,"nlink":2},
 {"name":"skipped","asize":999,"dsize":999,"excluded":"pattern"}]]])";
    CImportFailure failure;
    const auto exported = Import(strJson, failure);
    ASSERT_TRUE(exported) << static_cast<int>(failure.m_eReason);
    const CScanResult result = exported->ListFolder();
    EXPECT_EQ(result.m_strFolder, "/srv/data");
    EXPECT_EQ(exported->m_strProgram, "ncdu 1.18");
    EXPECT_EQ(exported->m_nTimestamp, 77);
    EXPECT_EQ(exported->m_nItems, 8u);
    ASSERT_EQ(result.m_entries.GetCount(), 3);
    const struct {
        const char* m_pszName;
        bool m_bFolder;
        ByteCount m_nBytes;
        ByteCount m_nDiskBytes;
        std::uint64_t m_nUnreadable;
    } expected[] = {
        {"/srv/data/file", false, 100, 4096, 0},
        {"/srv/data/sub", true, 51, 4096 + 8192 + 4096 + 4096, 1},
        {"/srv/data/other", true, 50, 4096, 0},
    };
    for (int i = 0; i < 3; ++i) {
        const CUsageEntry& child = Child(result, i);
        EXPECT_EQ(result.PathOf(child), expected[i].m_pszName);
        EXPECT_EQ(child.m_bFolder != 0, expected[i].m_bFolder) << i;
        EXPECT_EQ(child.m_nBytes, expected[i].m_nBytes) << i;
        EXPECT_EQ(child.m_nDiskBytes, expected[i].m_nDiskBytes) << i;
        EXPECT_EQ(child.m_nUnreadable, expected[i].m_nUnreadable) << i;
    }
    EXPECT_EQ(result.m_nTotalBytes, ByteCount{201});
    EXPECT_EQ(result.m_nUnreadableFolders, 1u);
    // Every entry is kept, down to the deepest, with its time; the excluded one is named so.
    EXPECT_FALSE(exported->m_folderIdentity);  // a device without an inode says nothing
    const CKeptFolder* pDeeper = exported->m_pTree->Find("/srv/data/sub/deeper");
    ASSERT_NE(pDeeper, nullptr);
    std::vector<CKeptEntry> entries;
    CKeptTree::ForEachEntry(*pDeeper, [&](const CKeptEntry& entry) { entries.push_back(entry); });
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].m_name, "x");
    EXPECT_EQ(entries[0].m_nModified, 5);
    EXPECT_EQ(exported->m_pTree->Find("/srv/data/other/skipped"), nullptr);
    bool bExcludedNamed = false;
    CKeptTree::ForEachEntry(*exported->m_pTree->Find("/srv/data/other"),
                            [&](const CKeptEntry& entry) {
                                bExcludedNamed |= entry.m_name == "skipped" && entry.m_bExcluded;
                            });
    EXPECT_TRUE(bExcludedNamed);
}

// An export written with modes says which files are programs; one without says none is.
TEST(NcduImportTest, AFileWithAnXBitInItsModeIsExecutable) {
    const std::string strJson = R"([1,2,{"progname":"ncdu","progver":"1.18"},
[{"name":"/srv","asize":4096,"dsize":4096,"dev":5},
{"name":"tool","asize":1,"dsize":4096,"mode":33261},
{"name":"group-only","asize":1,"dsize":4096,"mode":33224},
{"name":"text","asize":1,"dsize":4096,"mode":33188},
{"name":"plain","asize":1,"dsize":4096},
{"name":"pipe","asize":0,"dsize":0,"mode":4589,"notreg":true}]])";
    CImportFailure failure;
    const auto exported = Import(strJson, failure);
    ASSERT_TRUE(exported) << static_cast<int>(failure.m_eReason);
    std::vector<std::pair<std::string, bool>> executables;
    CKeptTree::ForEachEntry(*exported->m_pTree->Find("/srv"), [&](const CKeptEntry& entry) {
        executables.emplace_back(std::string(entry.m_name), entry.m_bExecutable);
    });
    const std::vector<std::pair<std::string, bool>> expected = {
        {"tool", true}, {"group-only", true}, {"text", false}, {"plain", false}, {"pipe", false}};
    EXPECT_EQ(executables, expected);
}

// Brask's own export, read back, gives the figures of the tree it was written from; names
// keep their bytes, valid UTF-8 or not.
TEST(NcduImportTest, AnExportReadsBackToItsTree) {
    CKeptBuilder builder;
    builder.File(builder.Root(), "bad\xff\"name\n", 10, 4096);
    CKeptFolder* pSub = builder.Folder(builder.Root(), "sub");
    builder.File(pSub, "a", 5, 8192, 2, 77);
    builder.File(pSub, "b", 5, 8192, 2, 77);
    const CKeptFolder& root = builder.Finish();
    std::ostringstream out;
    builder.Root()->m_identity = {3, 4};
    CNcduExport::Write(root, "/shown", {1, "srv1"}, out);
    CImportFailure failure;
    const auto exported = Import(out.str(), failure);
    ASSERT_TRUE(exported) << static_cast<int>(failure.m_eReason);
    EXPECT_EQ(exported->m_strHost, "srv1");
    EXPECT_EQ(exported->m_folderIdentity, (CFolderIdentity{3, 4}));
    const CScanResult result = exported->ListFolder();
    ASSERT_EQ(result.m_entries.GetCount(), 2);
    EXPECT_EQ(Child(result, 0).m_strName, "bad\xff\"name\n");
    EXPECT_EQ(result.PathOf(Child(result, 0)), "/shown/bad\xff\"name\n");
    EXPECT_EQ(Child(result, 1).m_nBytes, ByteCount{10});
    EXPECT_EQ(Child(result, 1).m_nDiskBytes, ByteCount{8192});
    EXPECT_EQ(result.m_nTotalBytes, root.m_bytes.Get());
}

// An export is told from a result file by how it begins, and the stream is left at its start
// for the reader.
TEST(NcduImportTest, ExportsAreToldFromResultFiles) {
    const struct {
        std::string m_strStart;
        bool m_bExport;
    } cases[] = {
        {R"([1,2,{"progname":"ncdu"},)", true},
        {" [\n 1 , 0,{}]", true},
        {std::string("\x1f\x8b\x08\x00", 4), true},
        {std::string("\x02\x00\x00\x00\x04/tmp", 9), false},  // a result file of two entries
        {std::string("[\x00\x00\x00\x04/tmp", 9), false},     // one of 91 entries
        {"[2,0,{}]", false},
        {"{}", false},
        {"", false},
    };
    for (const auto& test : cases) {
        std::istringstream in(test.m_strStart);
        EXPECT_EQ(CNcduImport::LooksLikeExport(in), test.m_bExport) << test.m_strStart;
        EXPECT_EQ(in.tellg(), 0) << test.m_strStart;
    }
}

// Each malformed input gives its reason, where in the text it was found, and no figures.
TEST(NcduImportTest, MalformedExportsAreRefusedWithAReason) {
    for (const CMalformedExport& test : MalformedExports()) {
        CImportFailure failure;
        EXPECT_FALSE(Import(test.m_strJson, failure)) << test.m_pszCase;
        EXPECT_EQ(failure.m_eReason, test.m_eReason) << test.m_pszCase;
        ASSERT_TRUE(failure.m_nOffset) << test.m_pszCase;
        EXPECT_LE(*failure.m_nOffset, test.m_strJson.size()) << test.m_pszCase;
    }
}

// The place said is the value at fault, not where the parser gave up later on.
TEST(NcduImportTest, TheFaultsPlaceIsItsValue) {
    const std::string kHead = R"([1,2,{},[{"name":"/a"},)";
    const struct {
        std::string m_strJson;
        const char* m_pszAt;  // the value at fault, once in the text
    } cases[] = {
        {kHead + R"({"name":"b/c"}]])", R"("b/c")"},
        {kHead + R"({"name":"f","asize":-1},{"name":"g"}]])", "-1"},
        {kHead + R"({"name":"f","nlink":false},{"name":"g"}]])", "false"},
        {R"([1,2,{},[{"name":"/srv/../etc"},{"name":"g"}]])", R"("/srv/../etc")"},
        {R"([7,2,{},[{"name":"/a"}]])", "7"},
    };
    for (const auto& test : cases) {
        CImportFailure failure;
        EXPECT_FALSE(Import(test.m_strJson, failure)) << test.m_strJson;
        ASSERT_TRUE(failure.m_nOffset) << test.m_strJson;
        const std::size_t nAt = test.m_strJson.find(test.m_pszAt);
        EXPECT_GE(*failure.m_nOffset, nAt) << test.m_strJson;
        EXPECT_LE(*failure.m_nOffset, nAt + std::strlen(test.m_pszAt)) << test.m_strJson;
    }
}

// The limits hold: nesting, and the length of the whole.
TEST(NcduImportTest, TheLimitsAreSaid) {
    CNcduImport::CLimits limits;
    limits.m_nMaxDepth = 50;
    std::string strDeep = R"([1,2,{},[{"name":"/a"})";
    for (int i = 0; i < 60; ++i) {
        strDeep += R"(,[{"name":"d"})";
    }
    strDeep += std::string(61, ']') + "]";
    CImportFailure failure;
    EXPECT_FALSE(Import(strDeep, failure, limits));
    EXPECT_EQ(failure.m_eReason, EImportReason::kFoldersTooDeep);
    EXPECT_EQ(failure.m_nLimit, 50u);
    limits.m_nMaxDepth = 100;
    EXPECT_TRUE(Import(strDeep, failure, limits)) << static_cast<int>(failure.m_eReason);
    limits.m_nMaxBytes = 100;
    EXPECT_FALSE(Import(strDeep, failure, limits));
    EXPECT_EQ(failure.m_eReason, EImportReason::kTooLarge);
    EXPECT_EQ(failure.m_nLimit, 100u);
}

// Each string and number may have as many bytes of text as the limit says, escapes and
// quotes in a string counted as they are written, and not one more.
TEST(NcduImportTest, TheLimitOnStringsAndNumbersIsExact) {
    CNcduImport::CLimits limits;
    limits.m_nMaxToken = 8;
    const struct {
        std::string m_strAtLimit;
        std::string m_strPast;
        EImportReason m_eReason;
    } cases[] = {
        {R"("12345678")", R"("123456789")", EImportReason::kLongString},
        {R"("\"\\\n\"")", R"("\"\\\n\"x")", EImportReason::kLongString},
        {"12345678", "123456789", EImportReason::kLongNumber},
        {"-1.5e+10", "-1.5e+100", EImportReason::kLongNumber},
    };
    for (const auto& test : cases) {
        const std::string strBefore = R"([1,2,{},[{"name":"/a","x":)";
        CImportFailure failure;
        EXPECT_TRUE(Import(strBefore + test.m_strAtLimit + "}]]", failure, limits))
            << test.m_strAtLimit << ": " << static_cast<int>(failure.m_eReason);
        EXPECT_FALSE(Import(strBefore + test.m_strPast + "}]]", failure, limits));
        EXPECT_EQ(failure.m_eReason, test.m_eReason) << test.m_strPast;
        EXPECT_EQ(failure.m_nLimit, 8u) << test.m_strPast;
    }
}

// Values that are passed over count to the nesting as folders do: each below as many folders
// as it is deep reaches the limit exactly, and one level more is refused, whatever kind its
// levels are and wherever it stands.
TEST(NcduImportTest, ValuesPassedOverCountToTheNesting) {
    CNcduImport::CLimits limits;
    limits.m_nMaxDepth = 50;
    const auto nested = [](const std::string& strOpen, const std::string& strClose, int nLevels) {
        std::string strValue;
        for (int i = 0; i < nLevels; ++i) {
            strValue += strOpen;
        }
        strValue += "1";
        for (int i = 0; i < nLevels; ++i) {
            strValue += strClose;
        }
        return strValue;
    };
    const struct {
        const char* m_pszCase;
        std::string m_strBefore;  // then a value as deep as the limit leaves, or one more
        std::string m_strAfter;
        int m_nFolders;  // that the value stands in
        std::string m_strOpen = "[";
        std::string m_strClose = "]";
    } cases[] = {
        {"in the metadata", R"([1,2,{"x":)", R"(},[{"name":"/a"}]])", 0},
        {"in the folder's info", R"([1,2,{},[{"name":"/a","x":)", R"(}]])", 1},
        {"in a file's info", R"([1,2,{},[{"name":"/a"},{"name":"f","x":)", R"(}]])", 1},
        {"below a sub-folder", R"([1,2,{},[{"name":"/a"},[{"name":"s","x":)", R"(}]]])", 2},
        {"below an excluded folder",
         R"([1,2,{},[{"name":"/a"},[{"name":"s","excluded":"pattern"},{"name":"f","x":)", R"(}]]])",
         2},
        {"of objects", R"([1,2,{},[{"name":"/a","x":)", R"(}]])", 1, R"({"k":)", "}"},
    };
    for (const auto& test : cases) {
        const int nFree = static_cast<int>(limits.m_nMaxDepth) - test.m_nFolders;
        CImportFailure failure;
        EXPECT_TRUE(Import(
            test.m_strBefore + nested(test.m_strOpen, test.m_strClose, nFree) + test.m_strAfter,
            failure, limits))
            << test.m_pszCase << ": " << static_cast<int>(failure.m_eReason);
        EXPECT_FALSE(Import(
            test.m_strBefore + nested(test.m_strOpen, test.m_strClose, nFree + 1) + test.m_strAfter,
            failure, limits))
            << test.m_pszCase;
        EXPECT_EQ(failure.m_eReason, EImportReason::kValuesTooDeep) << test.m_pszCase;
        EXPECT_EQ(failure.m_nLimit, 50u) << test.m_pszCase;
    }
}

// A bomb of brackets in a value that is passed over, under the default limits, stops at the
// limit: it is refused, not read to its end.
TEST(NcduImportTest, ABracketBombIsRefused) {
    const std::string strBomb =
        R"([1,2,{},[{"name":"/a","x":)" + std::string(4'000'000, '[');  // never closed
    CImportFailure failure;
    EXPECT_FALSE(Import(strBomb, failure));
    EXPECT_EQ(failure.m_eReason, EImportReason::kValuesTooDeep);
    EXPECT_EQ(failure.m_nLimit, 100'000u);
    ASSERT_TRUE(failure.m_nOffset);
    EXPECT_GE(*failure.m_nOffset, 100'000u);
    EXPECT_LT(*failure.m_nOffset, 100'100u);
}

// What is next to a refused case reads: names that only begin with dots, a pair of
// surrogates, a surrogate's bytes as they are, one name in two folders, and a name that is
// also its folder's.
TEST(NcduImportTest, NearMissesOfTheRefusalsRead) {
    const struct {
        const char* m_pszCase;
        std::string m_strJson;
        const char* m_pszPath;  // that must be found in the tree
    } cases[] = {
        {"dots that are names", R"([1,2,{},[{"name":"/srv/..a/.b/..."}]])", "/srv/..a/.b/..."},
        {"a surrogate pair", R"([1,2,{},[{"name":"/a"},[{"name":"\ud83d\ude00"}]]])",
         "/a/\xF0\x9F\x98\x80"},
        // A name's bytes are its own, even those that would encode a surrogate.
        {"a lone surrogate's bytes unescaped",
         R"([1,2,{},[{"name":"/a"},[{"name":")"
         "\xED\xB0\x80"
         R"("}]]])",
         "/a/\xED\xB0\x80"},
        {"one name in two folders",
         R"([1,2,{},[{"name":"/a"},[{"name":"s"},{"name":"f"}],[{"name":"t"},[{"name":"f"}]]]])",
         "/a/t/f"},
        {"a folder holding its own name",
         R"([1,2,{},[{"name":"/a"},[{"name":"s"},[{"name":"s"}]]]])", "/a/s/s"},
        {"a root ending in slashes", R"([1,2,{},[{"name":"/srv//"}]])", "/srv"},
    };
    for (const auto& test : cases) {
        CImportFailure failure;
        const auto exported = Import(test.m_strJson, failure);
        ASSERT_TRUE(exported) << test.m_pszCase << ": " << static_cast<int>(failure.m_eReason);
        EXPECT_NE(exported->m_pTree->Find(test.m_pszPath), nullptr) << test.m_pszCase;
    }
}

// Two sub-folders of one name used to be folded into one, so that the total was of neither
// the file nor the rows; no figures at all come from such a file now.
TEST(NcduImportTest, ARefusedExportGivesNoFigures) {
    const std::string strJson = R"([1,2,{},[{"name":"/a"},
[{"name":"s"},{"name":"f","asize":100}],
[{"name":"s"},{"name":"g","asize":6}]]])";
    CImportFailure failure;
    const auto exported = Import(strJson, failure);
    EXPECT_FALSE(exported);
    EXPECT_EQ(failure.m_eReason, EImportReason::kRepeatedName);
    EXPECT_EQ(failure.m_strDetail, "s");
    EXPECT_TRUE(failure.m_nOffset);
}

// Each folder's names are compared among themselves only, wherever its sub-folders fall
// between them, and in a folder of many a repeat is found however far apart the two are.
TEST(NcduImportTest, NamesAreComparedWithinTheirFolder) {
    std::string strMany;
    for (int i = 0; i < 10'000; ++i) {
        strMany += R"(,{"name":"f)" + std::to_string(i) + R"("})";
    }
    const std::string kHead = R"([1,2,{},[{"name":"/a"})";
    const struct {
        const char* m_pszCase;
        std::string m_strItems;     // of the folder /a
        const char* m_pszRepeated;  // or nullptr where the export reads
    } cases[] = {
        {"many names", strMany, nullptr},
        {"many names and one again", strMany + R"(,{"name":"f17"})", "f17"},
        {"a name in the folder and in its sub-folder",
         R"(,{"name":"x"},[{"name":"s"},{"name":"x"}],{"name":"y"})", nullptr},
        {"a name before and after a sub-folder",
         R"(,{"name":"x"},[{"name":"s"},{"name":"y"}],{"name":"x"})", "x"},
        {"a name before and after a sub-folder of many",
         R"(,{"name":"x"},[{"name":"s"})" + strMany + R"(],{"name":"x"})", "x"},
        {"the sub-folders' names again after them",
         R"(,[{"name":"s"},{"name":"s1"}],[{"name":"t"},{"name":"s1"}],{"name":"t"})", "t"},
    };
    for (const auto& test : cases) {
        CImportFailure failure;
        const auto exported = Import(kHead + test.m_strItems + "]]", failure);
        if (test.m_pszRepeated == nullptr) {
            EXPECT_TRUE(exported) << test.m_pszCase << ": " << static_cast<int>(failure.m_eReason);
            continue;
        }
        EXPECT_FALSE(exported) << test.m_pszCase;
        EXPECT_EQ(failure.m_eReason, EImportReason::kRepeatedName) << test.m_pszCase;
        EXPECT_EQ(failure.m_strDetail, test.m_pszRepeated) << test.m_pszCase;
    }
}

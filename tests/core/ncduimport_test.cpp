// SPDX-License-Identifier: MIT
#include "ncduimport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "keptbuilder.h"
#include "ncduexport.h"

namespace {

std::optional<CNcduImport::CExport> Import(const std::string& strJson, std::string& strError,
                                           const CNcduImport::CLimits& limits = {}) {
    std::istringstream in(strJson);
    return CNcduImport::Read(in, limits, strError);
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
    std::string strError;
    const auto exported = Import(strJson, strError);
    ASSERT_TRUE(exported) << strError;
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
        EXPECT_EQ(child.m_strName, expected[i].m_pszName);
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
    std::string strError;
    const auto exported = Import(out.str(), strError);
    ASSERT_TRUE(exported) << strError;
    EXPECT_EQ(exported->m_strHost, "srv1");
    EXPECT_EQ(exported->m_folderIdentity, (CFolderIdentity{3, 4}));
    const CScanResult result = exported->ListFolder();
    ASSERT_EQ(result.m_entries.GetCount(), 2);
    EXPECT_EQ(Child(result, 0).m_strName, "/shown/bad\xff\"name\n");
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

// Each malformed input gives a message that says what is wrong, and no figures.
TEST(NcduImportTest, MalformedExportsAreRefusedWithAMessage) {
    const std::string kHead = R"([1,2,{},)";
    const struct {
        const char* m_pszCase;
        std::string m_strJson;
        const char* m_pszMessage;
    } cases[] = {
        {"empty", "", "empty"},
        {"truncated", kHead + R"([{"name":"/a"},{"name":"f","asize":1})", "cut short"},
        {"wrong major version", R"([2,0,{},[{"name":"/a"}]])", "format version 2"},
        {"not an array", R"({"name":"/a"})", "an object where none belongs"},
        {"a folder without info", kHead + R"([[{"name":"x"}]]])", "without its info object"},
        {"a relative folder", kHead + R"([{"name":"a"}]])", "not an absolute path"},
        {"a name with a slash", kHead + R"([{"name":"/a"},{"name":"b/c"}]])", "'/'"},
        {"an item without a name", kHead + R"([{"name":"/a"},{"asize":1}]])", "without a name"},
        {"a number past 2^64",
         kHead + R"([{"name":"/a"},{"name":"f","asize":18446744073709551616}]])",
         "'asize' is not a whole number"},
        {"a negative size", kHead + R"([{"name":"/a"},{"name":"f","asize":-1}]])",
         "'asize' is not a whole number"},
        {"a fraction", kHead + R"([{"name":"/a"},{"name":"f","dsize":1.5}]])",
         "'dsize' is not a whole number"},
        {"a bad escape", kHead + R"([{"name":"/a"},{"name":"\x"}]])", "escape"},
        {"a lone surrogate", kHead + R"([{"name":"/a"},{"name":"\ud800"}]])", "surrogate"},
        {"a NUL in a name", kHead + R"([{"name":"/a"},{"name":"a\u0000b"}]])", "NUL"},
        {"something after the end", kHead + R"([{"name":"/a"}]] [])", "root must not be followed"},
        {"a second root", kHead + R"([{"name":"/a"}],[{"name":"/b"}]])", "an array where none"},
        {"a 100 MB name",
         kHead + R"([{"name":"/a"},{"name":")" + std::string(100'000'000, 'n') + R"("}]])",
         "a name longer than 255 bytes"},
        {"a name no file system holds",
         kHead + R"([{"name":"/a"},{"name":")" + std::string(256, 'n') + R"("}]])",
         "a name longer than 255 bytes"},
        {"a path past its limit", kHead + R"([{"name":"/)" + std::string(70'000, 'p') + R"("}]])",
         "a path longer than 65536 bytes"},
        {"a name that is a step up", kHead + R"([{"name":"/a"},[{"name":".."}]]])",
         "an item named '..'"},
    };
    for (const auto& test : cases) {
        std::string strError;
        EXPECT_FALSE(Import(test.m_strJson, strError)) << test.m_pszCase;
        EXPECT_NE(strError.find(test.m_pszMessage), std::string::npos)
            << test.m_pszCase << ": " << strError;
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
    std::string strError;
    EXPECT_FALSE(Import(strDeep, strError, limits));
    EXPECT_NE(strError.find("nested deeper than 50"), std::string::npos) << strError;
    limits.m_nMaxDepth = 100;
    EXPECT_TRUE(Import(strDeep, strError, limits)) << strError;
    limits.m_nMaxBytes = 100;
    EXPECT_FALSE(Import(strDeep, strError, limits));
    EXPECT_NE(strError.find("larger than 100 bytes"), std::string::npos) << strError;
}

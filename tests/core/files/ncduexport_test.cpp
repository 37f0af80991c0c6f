// SPDX-License-Identifier: MIT
#include "files/ncduexport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "base/braskinfo.h"
#include "core/support/keptbuilder.h"

namespace {

std::string Exported(const CKeptFolder& root, const std::string& strFolder) {
    std::ostringstream out;
    CNcduExport::Write(root, strFolder, {1234, "srv\"1"}, out);
    return out.str();
}

}  // namespace

// Files in listing order, then each sub-folder as an array of its own; the folder's own
// blocks as its dsize, hard links with their inode, an unstatable file as a read error.
TEST(NcduExportTest, TheTreeIsWrittenAsNestedArrays) {
    CKeptBuilder builder;
    builder.File(builder.Root(), "a.txt", 10, 4096);
    CKeptFolder* pSub = builder.Folder(builder.Root(), "sub");
    builder.File(pSub, "linked", 5, 8192, 2, 77);
    builder.Unstatable(pSub, "gone");
    builder.Folder(pSub, "empty");
    builder.Root()->m_nOwnDiskBytes += 4096;  // the folder's own block
    builder.Root()->m_identity = {0, 42};
    pSub->m_identity = {0, 43};
    const CKeptFolder& root = builder.Finish();
    EXPECT_EQ(Exported(root, "/shown"),
              "[1,2,{\"progname\":\"brask\",\"progver\":\"" BRASK_VERSION
              "\",\"hostname\":\"srv\\\"1\",\"timestamp\":1234},\n"
              "[{\"name\":\"/shown\",\"dsize\":4096,\"dev\":0,\"ino\":42},\n"
              "{\"name\":\"a.txt\",\"asize\":10,\"dsize\":4096},\n"
              "[{\"name\":\"sub\"},\n"
              "{\"name\":\"linked\",\"asize\":5,\"dsize\":8192,\"ino\":77,\"hlnkc\":true,"
              "\"nlink\":2},\n"
              "{\"name\":\"gone\",\"read_error\":true},\n"
              "[{\"name\":\"empty\"}]]]]\n");
}

// What the scan rules left out is named with why, as the viewers write it: "pattern" for a
// pattern and for a cache, "otherfs" for another device; a folder as an array of its own.
TEST(NcduExportTest, WhatTheRulesLeftOutIsMarkedExcluded) {
    CKeptBuilder builder;
    builder.File(builder.Root(), "keep", 1, 4096);
    builder.Excluded(builder.Root(), "a.o", EEntryKind::kFile);
    builder.OtherDevice(builder.Root(), "mnt");
    builder.Excluded(builder.Root(), "node_modules", EEntryKind::kFolder);
    builder.Folder(builder.Root(), "cache")->m_bCache = true;
    const std::string strExport = Exported(builder.Finish(), "/shown");
    EXPECT_EQ(strExport.substr(strExport.find('\n') + 1),  // after the header
              "[{\"name\":\"/shown\",\"dev\":0},\n"
              "{\"name\":\"keep\",\"asize\":1,\"dsize\":4096},\n"
              "{\"name\":\"a.o\",\"excluded\":\"pattern\"},\n"
              "[{\"name\":\"mnt\",\"excluded\":\"otherfs\"}],\n"
              "[{\"name\":\"node_modules\",\"excluded\":\"pattern\"}],\n"
              "[{\"name\":\"cache\",\"excluded\":\"pattern\"}]]]\n");
}

// Quotes, backslashes and control characters are escaped; other bytes, UTF-8 or not, stay
// as the file system holds them.
TEST(NcduExportTest, NamesAreEscapedOnlyWhereJsonNeedsIt) {
    const struct {
        std::string m_strName;
        std::string m_strJson;
    } cases[] = {
        {"plain", "\"plain\""},
        {"q\"b\\s", "\"q\\\"b\\\\s\""},
        {"new\nline\ttab\x1b", "\"new\\u000aline\\u0009tab\\u001b\""},
        {"日本語", "\"日本語\""},
        {"bad\xff\xfe", "\"bad\xff\xfe\""},
        {std::string("nul\0in", 6), "\"nul\\u0000in\""},
    };
    for (const auto& test : cases) {
        std::ostringstream out;
        CNcduExport::WriteString(test.m_strName, out);
        EXPECT_EQ(out.str(), test.m_strJson) << test.m_strName;
    }
}

// Deeper than any stack would allow a recursive writer.
TEST(NcduExportTest, AVeryDeepTreeIsWrittenInFull) {
    CKeptBuilder builder;
    CKeptFolder* pFolder = builder.Root();
    constexpr int kDepth = 100'000;
    for (int i = 0; i < kDepth; ++i) {
        pFolder = builder.Folder(pFolder, "d");
    }
    builder.File(pFolder, "bottom", 1, 0);
    const std::string strJson = Exported(builder.Finish(), "/shown");
    EXPECT_EQ(std::count(strJson.begin(), strJson.end(), '['), kDepth + 2);
    EXPECT_EQ(std::count(strJson.begin(), strJson.end(), ']'), kDepth + 2);
    EXPECT_NE(strJson.find("{\"name\":\"bottom\",\"asize\":1}]"), std::string::npos);
}

// SPDX-License-Identifier: MIT
// The trash's directorysizes file: what a moved folder adds, what stays, and its lines.
#include "trash/trashdirectorysizes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>

#include "core/support/trashtestbase.h"
#include "trash/trashcan.h"

namespace {

namespace fs = std::filesystem;

using TrashDirectorySizesTest = CTrashTestBase;

std::time_t ModifiedAt(const fs::path& file) {
    struct stat st {};
    EXPECT_EQ(::stat(file.c_str(), &st), 0) << file;
    return st.st_mtime;
}

// Two folders of one name: each gets its line by its name in files/; the lines that were
// there stay, but the stale one of a name taken again goes; no temporary file is left.
TEST_F(TrashDirectorySizesTest, AMovedFolderAddsItsSizeTimeAndName) {
    MakePrivateFolder(m_trash);
    WriteText(m_trash / "directorysizes", "123 1700000000 old%20one\n9 9 a%20b\n77 1 last");
    std::string strExpected = "123 1700000000 old%20one\n77 1 last\n";
    for (const std::uint64_t nBytes : {5000u, 6000u}) {
        WriteText(m_items / "a b/inner", std::string(nBytes, 'x'));
        const CTrashResult result = CTrashCan::MoveToTrash((m_items / "a b").string(), nBytes);
        ASSERT_EQ(result.m_nError, 0);
        const std::string strTrashName = fs::path(result.m_strTrashed).filename().string();
        strExpected +=
            std::to_string(nBytes) + " " +
            std::to_string(ModifiedAt(m_trash / "info" / (strTrashName + ".trashinfo"))) +
            (nBytes == 5000 ? " a%20b\n" : " a%20b.2\n");
    }
    EXPECT_EQ(ReadText(m_trash / "directorysizes"), strExpected);
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(m_trash)) {
        names.insert(entry.path().filename().string());
    }
    EXPECT_EQ(names, (std::set<std::string>{"directorysizes", "files", "info"}));
}

// Only a folder with a size given gets a line.
TEST_F(TrashDirectorySizesTest, NoLineForAFileOrAFolderWithoutASize) {
    WriteText(m_items / "file", "12345");
    WriteText(m_items / "folder/inner", "12345");
    ASSERT_EQ(CTrashCan::MoveToTrash((m_items / "file").string(), 5).m_nError, 0);
    ASSERT_EQ(CTrashCan::MoveToTrash((m_items / "folder").string()).m_nError, 0);
    EXPECT_TRUE(fs::exists(m_trash / "files/folder/inner"));
    EXPECT_FALSE(fs::exists(m_trash / "directorysizes"));
}

TEST(TrashDirectorySizesLinesTest, LinesAreWrittenAndReplacedByName) {
    EXPECT_EQ(CTrashDirectorySizes::Line("a b%\xE6\x97\xA5", 18446744073709551615u, 1700000000),
              "18446744073709551615 1700000000 a%20b%25%E6%97%A5\n");
    const struct {
        const char* pszText;
        const char* pszName;
        const char* pszExpected;
    } cases[] = {
        {"", "x", ""},
        {"1 2 x\n3 4 y\n", "x", "3 4 y\n"},
        {"1 2 x\n3 4 y", "z", "1 2 x\n3 4 y\n"},  // the last line gets its newline
        {"1 2 x.2\n\n3 4 xx\n", "x", "1 2 x.2\n3 4 xx\n"},
        {"1 2 a%20b\n", "a b", ""},  // names compare encoded
        {"odd line\n", "line", "odd line\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CTrashDirectorySizes::LinesWithout(c.pszText, c.pszName), c.pszExpected)
            << c.pszText;
    }
}

}  // namespace

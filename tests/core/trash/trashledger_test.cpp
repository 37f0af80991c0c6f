// SPDX-License-Identifier: MIT
// The ledger of what Brask trashed: a line survives only while it tells the truth about the
// trash, so that emptying "ours" can never take a stranger's file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/support/trashstatefixture.h"
#include "trash/trashledger.h"

namespace {

namespace fs = std::filesystem;

class TrashLedgerTest : public CTrashStateFixture {
protected:
    // An item in the home trash's files/ as a move would leave it, with its line's fields.
    CTrashedItem Trashed(const std::string& strName, bool bFolder = false) {
        const fs::path entry = m_trash / "files" / strName;
        if (bFolder) {
            fs::create_directories(entry / "inner");
        } else {
            WriteText(entry, "bytes");
        }
        return {m_trash.string(), strName, IdentityOf(entry), 4096};
    }
};

TEST_F(TrashLedgerTest, DefaultPathFollowsStateHomeElseHome) {
    EXPECT_EQ(CTrashLedger::DefaultPath(), (m_base / "home/state/brask/trashed").string());
    {
        // A relative value is not a base the desktop's rules accept.
        const CScopedEnvironment relative("XDG_STATE_HOME", "relative/state");
        EXPECT_EQ(CTrashLedger::DefaultPath(),
                  (m_base / "home/.local/state/brask/trashed").string());
    }
    ::unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(CTrashLedger::DefaultPath(), (m_base / "home/.local/state/brask/trashed").string());
}

TEST_F(TrashLedgerTest, LinesRoundTripWithAnyBytesInNames) {
    const std::vector<CTrashedItem> items = {
        {"/home/u/.local/share/Trash", "plain", {2049, 12}, 4096},
        {"/mnt/a b/.Trash-1000", "two words\nand a line", {18446744073709551615ull, 1}, 0},
        {"/t", "100%.txt", {1, 2}, 123456789012},
        {"/t", "\xE6\x97\xA5\xFF", {3, 4}, 5},
    };
    EXPECT_EQ(CTrashLedger::Parse(CTrashLedger::Format(items)), items);
    // One line per item, whatever the names hold.
    const std::string strText = CTrashLedger::Format(items);
    EXPECT_EQ(std::count(strText.begin(), strText.end(), '\n'), 4);
}

TEST_F(TrashLedgerTest, MalformedLinesAreSkipped) {
    struct CCase {
        const char* m_pszLine;
        bool m_bKept;
    };
    const CCase cases[] = {
        {"/t a 1 2 3", true},
        {"/t a 1 2", false},                       // a field short
        {"/t a 1 2 3 4", false},                   // a field over
        {"/t a 1 x 3", false},                     // not a number
        {"/t a -1 2 3", false},                    // not a count
        {"/t a%2 1 2 3", false},                   // an escape cut short
        {"/t a%zz 1 2 3", false},                  // not hex
        {"/t a%2Fb 1 2 3", false},                 // a name with a slash would leave files/
        {"/t .. 1 2 3", false},                    // so would ".."
        {"/t %2E 1 2 3", false},                   // and "." however written
        {"/t  1 2 3", false},                      // an empty name
        {"/t a 1 2 99999999999999999999", false},  // past 64 bits
    };
    for (const CCase& c : cases) {
        EXPECT_EQ(CTrashLedger::Parse(std::string(c.m_pszLine) + "\n").size(), c.m_bKept ? 1u : 0u)
            << c.m_pszLine;
    }
}

TEST_F(TrashLedgerTest, AddWritesWholeAndReadKeepsOnlyWhatIsStillThere) {
    const CTrashLedger ledger;
    const CTrashedItem file = Trashed("file");
    const CTrashedItem folder = Trashed("folder", true);
    const CTrashedItem gone = Trashed("gone");
    const CTrashedItem replaced = Trashed("replaced");
    for (const CTrashedItem& item : {file, folder, gone, replaced}) {
        ASSERT_EQ(ledger.Add(item), 0);
    }
    EXPECT_EQ(ledger.Read().size(), 4u);
    struct stat st {};
    ASSERT_EQ(::stat((m_base / "home/state/brask").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    fs::remove(m_trash / "files/gone");
    // Another program's item under the same name: made before the old one goes, so it
    // cannot get the freed inode number.
    WriteText(m_trash / "files/replaced.new", "a stranger's");
    fs::rename(m_trash / "files/replaced.new", m_trash / "files/replaced");
    ASSERT_NE(IdentityOf(m_trash / "files/replaced"), replaced.m_identity);

    EXPECT_EQ(ledger.Read(), (std::vector<CTrashedItem>{file, folder}));
    EXPECT_EQ(ledger.ReadTrash(m_trash.string()).size(), 2u);
    EXPECT_TRUE(ledger.ReadTrash("/elsewhere/Trash").empty());
    // The file still holds all four lines until a write prunes them.
    EXPECT_EQ(CTrashLedger::Parse(ReadText(ledger.Path())).size(), 4u);
    ASSERT_EQ(ledger.Prune(), 0);
    EXPECT_EQ(CTrashLedger::Parse(ReadText(ledger.Path())),
              (std::vector<CTrashedItem>{file, folder}));
}

TEST_F(TrashLedgerTest, AddReplacesTheLineOfTheSameName) {
    const CTrashLedger ledger;
    CTrashedItem item = Trashed("again");
    ASSERT_EQ(ledger.Add(item), 0);
    item.m_nDiskBytes = 8192;
    ASSERT_EQ(ledger.Add(item), 0);
    EXPECT_EQ(ledger.Read(), std::vector<CTrashedItem>{item});
}

TEST_F(TrashLedgerTest, NoLedgerReadsEmpty) {
    EXPECT_TRUE(CTrashLedger().Read().empty());
    EXPECT_FALSE(fs::exists(m_base / "home/state"));
}

}  // namespace

// SPDX-License-Identifier: MIT
// Emptying a trash: Brask's items alone or everything, never half an item, never anything
// outside the trash, and after each case every name in files/ has its information file and
// every information file its item.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/support/fakeremovalsystem.h"
#include "core/support/trashstatefixture.h"
#include "core/support/trashtestbase.h"
#include "removal/posixremovalsystem.h"
#include "trash/trashcan.h"
#include "trash/trashdirectorysizes.h"
#include "trash/trashemptier.h"
#include "trash/trashfolder.h"
#include "trash/trashledger.h"

namespace {

namespace fs = std::filesystem;

// Fills a trash in the test's own folder, empties it through CTrashEmptier and compares what
// remains in files/, info/, directorysizes and the ledger with the result returned. TrashOurs
// makes items by a real move and notes them in the ledger, while TrashTheirs writes its entries
// directly and leaves the ledger alone, which is the difference EmptyOurs goes by. The real
// removal system does the work, except where a test needs an error or a stop at a certain file and
// puts a fake in its place. The trash is opened once per test and shared by the helpers.
class TrashEmptierTest : public CTrashStateFixture {
protected:
    void SetUp() override {
        CTrashStateFixture::SetUp();
        m_ledger.emplace();
        // A ledger outside the test's folder could be the real one of whoever runs the tests, so
        // nothing may be noted before this holds.
        ASSERT_TRUE(m_ledger->Path().starts_with(m_base.string())) << m_ledger->Path();
    }

    // Moves a new item of the items folder to the home trash, as Brask does, and notes it.
    CTrashedItem TrashOurs(const std::string& strName, bool bFolder) {
        const fs::path item = m_items / strName;
        if (bFolder) {
            WriteText(item / "a/one", std::string(10000, 'x'));
            WriteText(item / "b/two", "two");
        } else {
            WriteText(item, std::string(5000, 'y'));
        }
        // 10003 is the content of the folder, 10000 + 3 bytes. It is passed for a file too, where
        // it adds no line to directorysizes.
        const CTrashResult result = CTrashCan::MoveToTrash(item.string(), 10003);
        EXPECT_EQ(result.m_nError, 0) << strName;
        // The name comes from the result, since the trash may have given the item another one,
        // such as same.2 for a second same.
        const std::string strTrashed = fs::path(result.m_strTrashed).filename().string();
        const CTrashedItem trashed{m_trash.string(), strTrashed,
                                   IdentityOf(m_trash / "files" / strTrashed), 0};
        EXPECT_EQ(m_ledger->Add(trashed), 0);
        return trashed;
    }
    // An item another program trashed, folder and information file, with its line.
    void TrashTheirs(const std::string& strName) {
        WriteText(m_trash / "files" / strName / "theirs", "keep me");
        WriteText(m_trash / "info" / (strName + ".trashinfo"),
                  CTrashCan::InfoText("/elsewhere/" + strName, 1700000000));
        ASSERT_EQ(CTrashDirectorySizes::Add(Folder().Trash(), strName, 7, 1700000000), 0);
    }
    const CTrashFolder& Folder() {
        if (!m_folder) {
            m_folder.emplace(AT_FDCWD, m_trash.c_str(), m_trash.string());
            // Only an EXPECT can stand here, as gtest's ASSERT macros return without a value and
            // this method returns a reference.
            EXPECT_TRUE(m_folder->IsUsable()) << m_folder->Error();
        }
        return *m_folder;
    }
    std::set<std::string> Files() { return NamesIn(m_trash / "files"); }
    // Cuts the ten characters of .trashinfo without looking at them, so info/ must hold
    // information files only. The test that puts a README there compares the full names instead.
    std::set<std::string> InfoStems() {
        std::set<std::string> stems;
        for (const std::string& strInfo : NamesIn(m_trash / "info")) {
            stems.insert(strInfo.substr(0, strInfo.size() - std::string(".trashinfo").size()));
        }
        return stems;
    }
    // The names of the lines in directorysizes.
    std::set<std::string> LineNames() {
        std::set<std::string> names;
        std::string strText = ReadText(m_trash / "directorysizes");
        for (std::size_t nStart = 0; nStart < strText.size();) {
            const std::size_t nEnd = strText.find('\n', nStart);
            const std::string strLine = strText.substr(nStart, nEnd - nStart);
            // The name follows the last space because spaces inside names are written as %20; the
            // result is thus the encoded name.
            names.insert(strLine.substr(strLine.rfind(' ') + 1));
            // The next line starts after this newline, so the last line has to end in one as well.
            nStart = nEnd + 1;
        }
        return names;
    }
    // Fails for an orphan on either side: a name in files/ without its information file, or the
    // reverse.
    void ExpectPaired() { EXPECT_EQ(Files(), InfoStems()); }

    // Made once SetUp has pointed XDG_STATE_HOME into the test's folder, never before.
    std::optional<CTrashLedger> m_ledger;
    CPosixRemovalSystem m_system;
    std::optional<CTrashFolder> m_folder;
};

TEST_F(TrashEmptierTest, OursLeavesAnotherProgramsItemAndItsInformation) {
    const CTrashedItem folder = TrashOurs("folder", true);
    const CTrashedItem file = TrashOurs("file", false);
    TrashTheirs("theirs");
    // The item called file is missing here although a size was given for it, since only folders
    // get a line.
    ASSERT_EQ(LineNames(), (std::set<std::string>{"folder", "theirs"}));

    CTrashEmptier emptier(m_system);
    const CTrashEmptied emptied = emptier.EmptyOurs(Folder(), m_ledger->Read());

    EXPECT_TRUE(emptied.IsWhole());
    EXPECT_EQ(emptied.m_nItems, 2u);
    // The contents alone are 10000 + 3 + 5000 = 15003 bytes, and files take up whole blocks.
    EXPECT_GT(emptied.m_nDiskBytes, 15000u);
    EXPECT_EQ(Files(), std::set<std::string>{"theirs"});
    EXPECT_EQ(ReadText(m_trash / "files/theirs/theirs"), "keep me");
    EXPECT_EQ(LineNames(), std::set<std::string>{"theirs"});
    ExpectPaired();
    EXPECT_TRUE(m_ledger->Read().empty());
}

TEST_F(TrashEmptierTest, OursSkipsALedgerLineWhoseNameNowHoldsAnotherInode) {
    const CTrashedItem mine = TrashOurs("reused", false);
    // The user emptied the trash elsewhere and another program trashed a "reused".
    WriteText(m_trash / "files/reused.new", "a stranger's");
    // The new file is written while the old one still exists and then renamed over it. Deleting
    // first could let the file system hand out the same inode number again, and the two would look
    // alike.
    fs::rename(m_trash / "files/reused.new", m_trash / "files/reused");

    CTrashEmptier emptier(m_system);
    const CTrashEmptied emptied = emptier.EmptyOurs(Folder(), {mine});

    EXPECT_EQ(ReadText(m_trash / "files/reused"), "a stranger's");
    EXPECT_EQ(emptied.m_nItems, 0u);
    ASSERT_EQ(emptied.m_failures.size(), 1u);
    // The mismatch is reported as a failure, not passed over in silence, and the stranger's item
    // keeps its information file.
    EXPECT_EQ(emptied.m_failures[0].m_nError, ESTALE);
    ExpectPaired();
}

TEST_F(TrashEmptierTest, OursTakesOnlyItemsOfThisTrash) {
    const CTrashedItem mine = TrashOurs("here", false);
    CTrashedItem other = mine;
    // Name and identity still fit the item in files/, so the trash's path alone must keep it from
    // being taken.
    other.m_strTrash = (m_base / "other/Trash").string();
    CTrashEmptier emptier(m_system);
    EXPECT_EQ(emptier.EmptyOurs(Folder(), {other}).m_nItems, 0u);
    EXPECT_EQ(Files(), std::set<std::string>{"here"});
}

TEST_F(TrashEmptierTest, AllTakesEverythingAndTheOrphansOfEitherSide) {
    TrashOurs("folder", true);
    TrashTheirs("theirs");
    // An information file whose item is gone, an item without one, and a file of no trash.
    WriteText(m_trash / "info/lost.trashinfo", CTrashCan::InfoText("/lost", 1700000000));
    // An item without an information file still counts as an item, not as an orphan.
    WriteText(m_trash / "files/bare", "no info");
    WriteText(m_trash / "info/README", "not a trash's");
    // A link in files/ to a folder outside: the link goes, never what it points to.
    WriteText(m_items / "outside/sentinel", "still here");
    fs::create_directory_symlink(m_items / "outside", m_trash / "files/link");
    WriteText(m_trash / "info/link.trashinfo", CTrashCan::InfoText("/link", 1700000000));

    CTrashEmptier emptier(m_system);
    const CTrashEmptied emptied = emptier.EmptyAll(Folder());

    EXPECT_TRUE(emptied.IsWhole());
    // The four are folder, theirs, bare and link. The one orphan is lost.trashinfo; README does
    // not end in .trashinfo, so it is neither counted nor removed.
    EXPECT_EQ(emptied.m_nItems, 4u);
    EXPECT_EQ(emptied.m_nOrphans, 1u);
    EXPECT_TRUE(Files().empty());
    EXPECT_EQ(NamesIn(m_trash / "info"), std::set<std::string>{"README"});
    EXPECT_TRUE(LineNames().empty());
    EXPECT_EQ(ReadText(m_items / "outside/sentinel"), "still here");
}

TEST_F(TrashEmptierTest, AnItemNotRemovedInFullKeepsItsInformation) {
    struct CCase {
        const char* m_pszName;
        bool m_bAll;
    };
    // Both ways of emptying must treat a failure alike, so the same checks run for each.
    for (const CCase c : {CCase{"ours", false}, CCase{"all", true}}) {
        SCOPED_TRACE(c.m_pszName);
        const CTrashedItem stuck = TrashOurs(std::string("stuck-") + c.m_pszName, true);
        const CTrashedItem free = TrashOurs(std::string("free-") + c.m_pszName, true);
        CFakeRemovalSystem system;
        system.Watch(Folder().Files());
        // The path is relative to files/, the folder being watched, and the failure below comes
        // back in the same form.
        system.FailAt("unlink", stuck.m_strName + "/b/two", EACCES);

        CTrashEmptier emptier(system);
        const CTrashEmptied emptied =
            c.m_bAll ? emptier.EmptyAll(Folder()) : emptier.EmptyOurs(Folder(), m_ledger->Read());

        EXPECT_FALSE(emptied.IsWhole());
        EXPECT_EQ(emptied.m_nItems, 1u);
        EXPECT_EQ(emptied.m_nLeftItems, 1u);
        EXPECT_GT(emptied.m_nLeftDiskBytes, 0u);
        ASSERT_FALSE(emptied.m_failures.empty());
        EXPECT_EQ(emptied.m_failures[0].m_strPath, stuck.m_strName + "/b/two");
        EXPECT_EQ(emptied.m_failures[0].m_nError, EACCES);
        // What is left of it is still listed by the trash, with its line.
        EXPECT_EQ(Files(), std::set<std::string>{stuck.m_strName});
        EXPECT_TRUE(fs::exists(m_trash / "files" / stuck.m_strName / "b/two"));
        // An error in b does not spare the rest of the item: its sibling a is removed, and only
        // the path down to the file that failed remains.
        EXPECT_FALSE(fs::exists(m_trash / "files" / stuck.m_strName / "a"));
        EXPECT_EQ(LineNames(), std::set<std::string>{stuck.m_strName});
        ExpectPaired();
        // The next case expects files/ to hold its own stuck item alone, so this one goes, with
        // its information file to keep the pairs. Its line in directorysizes is not cleared here;
        // the next check of LineNames holds only if that line is dropped along the way.
        fs::remove_all(m_trash / "files" / stuck.m_strName);
        fs::remove(m_trash / "info" / (stuck.m_strName + ".trashinfo"));
    }
}

TEST_F(TrashEmptierTest, AStopLeavesTheItemsNotReachedWhole) {
    TrashOurs("first", true);
    TrashOurs("second", true);
    CFakeRemovalSystem system;
    system.Watch(Folder().Files());
    CTrashEmptier emptier(system);
    // The stop is asked for from within the removal, once a file is gone. The item then in work
    // has lost a file but is not finished, so it is not counted and keeps its name and information
    // file, and the other is never reached.
    system.m_onUnlinked = [&] { emptier.RequestStop(); };

    const CTrashEmptied emptied = emptier.EmptyAll(Folder());

    EXPECT_FALSE(emptied.IsWhole());
    EXPECT_EQ(emptied.m_nItems, 0u);
    EXPECT_EQ(Files().size(), 2u);
    ExpectPaired();
}

TEST_F(TrashEmptierTest, AnItemThatCannotBeLookedAtIsNoOrphan) {
    // Opened before the switch to nobody, who could not open files/ afterwards.
    const CTrashFolder& folder = Folder();
    TrashTheirs("hidden");
    ASSERT_EQ(::chmod(m_base.c_str(), 0755), 0);
    // files/ shut to the one emptying, info/ open to it: only "no such entry" may pass
    // for an orphan, never "not allowed to look".
    ASSERT_EQ(::chmod((m_trash / "info").c_str(), 0777), 0);
    CTrashEmptier emptier(m_system);
    CTrashEmptied emptied;
    {
        // The block ends the time as nobody, so the checks after it can read files/ again; the
        // result is declared outside to outlive it.
        const CAsNobody nobody;
        if (!nobody.ok()) {
            GTEST_SKIP() << "needs root to act as nobody";
        }
        emptied = emptier.EmptyAll(folder);
    }
    EXPECT_EQ(emptied.m_nOrphans, 0u);
    EXPECT_TRUE(fs::exists(m_trash / "info/hidden.trashinfo"));
    EXPECT_EQ(ReadText(m_trash / "files/hidden/theirs"), "keep me");
    ExpectPaired();
}

TEST_F(TrashEmptierTest, AnEmptyTrashStaysAsItIs) {
    CTrashEmptier emptier(m_system);
    const CTrashEmptied emptied = emptier.EmptyAll(Folder());
    EXPECT_TRUE(emptied.IsWhole());
    EXPECT_EQ(emptied.m_nItems + emptied.m_nOrphans, 0u);
    // Emptying must not create a directorysizes file where there was none.
    EXPECT_FALSE(fs::exists(m_trash / "directorysizes"));
}

}  // namespace

// SPDX-License-Identifier: MIT
// A trash measured by disk usage: true directorysizes lines spare the walk, stale ones are
// not believed, and the walk counts what du would.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/support/trashstatefixture.h"
#include "trash/trashcan.h"
#include "trash/trashcontents.h"
#include "trash/trashdirectorysizes.h"
#include "trash/trashfolder.h"

namespace {

namespace fs = std::filesystem;

// Builds small trashes on disk and compares the measured size with the blocks lstat reports for
// the same entries, so no block size is assumed. Folder items come from one helper with a fixed
// shape, and WalkedBytes adds up that shape as a walk would. Lines added to directorysizes carry
// invented sizes, which show in the total whether a line or a walk was used. Links are looked at
// themselves here, not followed.
std::uint64_t BlocksOf(const fs::path& entry) {
    struct stat st {};
    EXPECT_EQ(::lstat(entry.c_str(), &st), 0) << entry;
    return static_cast<std::uint64_t>(st.st_blocks) * 512;
}

// A directorysizes line is believed only if it carries this time, in whole seconds, of the item's
// information file.
std::time_t InfoTime(const fs::path& info) {
    struct stat st {};
    EXPECT_EQ(::stat(info.c_str(), &st), 0) << info;
    return st.st_mtime;
}

class TrashContentsTest : public CTrashStateFixture {
protected:
    // The trash is opened once the base has set up; if it is not usable, the failed assertion
    // keeps the test body from running.
    void SetUp() override {
        CTrashStateFixture::SetUp();
        m_folder.emplace(AT_FDCWD, m_trash.c_str(), m_trash.string());
        ASSERT_TRUE(m_folder->IsUsable());
    }
    // A folder item of a file and a sub-folder, with its information file.
    fs::path Folder(const std::string& strName) {
        const fs::path folder = m_trash / "files" / strName;
        WriteText(folder / "sub/data", std::string(20000, 'd'));
        WriteText(m_trash / "info" / (strName + ".trashinfo"),
                  CTrashCan::InfoText("/x/" + strName, 1700000000));
        return folder;
    }
    // Must match what Folder() creates: the folder, sub and data. The information file is no part
    // of the item's size.
    std::uint64_t WalkedBytes(const fs::path& folder) {
        return BlocksOf(folder) + BlocksOf(folder / "sub") + BlocksOf(folder / "sub/data");
    }

    std::optional<CTrashFolder> m_folder;
};

TEST_F(TrashContentsTest, FilesByBlocksFoldersByTrueLinesElseWalked) {
    WriteText(m_trash / "files/file", std::string(9000, 'f'));
    const fs::path lined = Folder("lined");
    const fs::path stale = Folder("stale");
    const fs::path bare = Folder("bare");
    // Figures no walk could give, so that the test tells which source was used.
    const std::time_t tLined = InfoTime(m_trash / "info/lined.trashinfo");
    ASSERT_EQ(CTrashDirectorySizes::Add(m_folder->Trash(), "lined", 7000000, tLined), 0);
    // The information file of stale was written no earlier than that of lined, so a time five
    // seconds before lined's cannot match it.
    ASSERT_EQ(CTrashDirectorySizes::Add(m_folder->Trash(), "stale", 9000000, tLined - 5), 0);

    const CTrashSize size = CTrashContents::Measure(*m_folder);

    EXPECT_EQ(size.m_nItems, 4u);
    // Only stale and bare need a walk: lined has its line, and a plain file is measured by its own
    // blocks.
    EXPECT_EQ(size.m_nWalked, 2u);
    EXPECT_EQ(size.m_nDiskBytes,
              BlocksOf(m_trash / "files/file") + 7000000 + WalkedBytes(stale) + WalkedBytes(bare));
}

TEST_F(TrashContentsTest, TheWalkFollowsNoLinkAndCountsAnInodeOnce) {
    const fs::path folder = Folder("walked");
    WriteText(m_items / "outside/big", std::string(100000, 'o'));
    fs::create_directory_symlink(m_items / "outside", folder / "link");
    fs::create_hard_link(folder / "sub/data", folder / "again");

    const CTrashSize size = CTrashContents::Measure(*m_folder);

    // The expected sum is taken after the link and the second name were added, so any growth of
    // the folder itself is in it. The name again has no term, as it shares the inode of sub/data.
    EXPECT_EQ(size.m_nDiskBytes, WalkedBytes(folder) + BlocksOf(folder / "link"));
}

TEST_F(TrashContentsTest, AnEmptyTrashHoldsNothing) {
    const CTrashSize size = CTrashContents::Measure(*m_folder);
    EXPECT_EQ(size.m_nItems, 0u);
    EXPECT_EQ(size.m_nDiskBytes, 0u);
}

}  // namespace

// SPDX-License-Identifier: MIT
// Moves to the trash on real folders: where items land, what their information files say, and
// that every failure leaves the item where it was, its bytes intact.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "base/filedescriptor.h"
#include "core/support/deeptree.h"
#include "core/support/trashtestbase.h"
#include "trash/trashcan.h"

namespace {

namespace fs = std::filesystem;

using TrashCanTest = CTrashTestBase;

TEST_F(TrashCanTest, FileAndFolderLandInTheHomeTrashWithTheirOriginalPaths) {
    WriteText(m_items / "report.txt", "twelve bytes");
    WriteText(m_items / "photos/a.jpg", std::string(5000, 'a'));
    for (const char* pszName : {"report.txt", "photos"}) {
        const fs::path item = m_items / pszName;
        const CTrashResult result = CTrashCan::MoveToTrash(item.string());
        ASSERT_EQ(result.m_nError, 0) << pszName;
        EXPECT_FALSE(fs::exists(fs::symlink_status(item))) << pszName;
        EXPECT_EQ(result.m_strTrashed, (m_trash / "files" / pszName).string());
        const std::string strInfo =
            ReadText(m_trash / "info" / (std::string(pszName) + ".trashinfo"));
        EXPECT_EQ(strInfo.rfind("[Trash Info]\nPath=" + item.string() + "\nDeletionDate=", 0), 0u)
            << strInfo;
    }
    EXPECT_EQ(ReadText(m_trash / "files/report.txt"), "twelve bytes");
    EXPECT_EQ(fs::file_size(m_trash / "files/photos/a.jpg"), 5000u);
}

TEST_F(TrashCanTest, TheSameNameTwiceKeepsBoth) {
    for (const char* pszText : {"first", "second", "third"}) {
        WriteText(m_items / "same", pszText);
        ASSERT_EQ(CTrashCan::MoveToTrash((m_items / "same").string()).m_nError, 0);
    }
    EXPECT_EQ(ReadText(m_trash / "files/same"), "first");
    EXPECT_EQ(ReadText(m_trash / "files/same.2"), "second");
    EXPECT_EQ(ReadText(m_trash / "files/same.3"), "third");
    EXPECT_TRUE(fs::exists(m_trash / "info/same.3.trashinfo"));
}

// A file left in files/ without its information file is never overwritten.
TEST_F(TrashCanTest, AnOrphanInTheTrashIsNotReplaced) {
    MakePrivateFolder(m_trash / "files");
    MakePrivateFolder(m_trash / "info");
    ::chmod(m_trash.c_str(), 0700);
    WriteText(m_trash / "files/kept", "orphan");
    WriteText(m_items / "kept", "new");
    const CTrashResult result = CTrashCan::MoveToTrash((m_items / "kept").string());
    ASSERT_EQ(result.m_nError, 0);
    EXPECT_EQ(ReadText(m_trash / "files/kept"), "orphan");
    EXPECT_EQ(ReadText(result.m_strTrashed), "new");
    EXPECT_FALSE(fs::exists(m_trash / "info/kept.trashinfo"));
}

TEST_F(TrashCanTest, InfoTextEncodesThePathAndGivesLocalTime) {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    EXPECT_EQ(CTrashCan::InfoText("/a b/%x/\xE6\x97\xA5~_-.txt", 1704164645),
              "[Trash Info]\nPath=/a%20b/%25x/%E6%97%A5~_-.txt\n"
              "DeletionDate=2024-01-02T03:04:05\n");
    ::unsetenv("TZ");
    ::tzset();
}

TEST_F(TrashCanTest, RefusesWhatIsNoItem) {
    for (const std::string& strPath :
         {std::string("/"), std::string("relative"), (m_items / "missing").string()}) {
        const CTrashResult result = CTrashCan::MoveToTrash(strPath);
        EXPECT_NE(result.m_nError, 0) << strPath;
        EXPECT_TRUE(result.m_strTrashed.empty());
    }
    EXPECT_EQ(CTrashCan::MoveToTrash((m_items / "missing").string()).m_nError, ENOENT);
}

// The item's folder does not let nobody take it out: the item's own error, by errno.
TEST_F(TrashCanTest, APermissionErrorLeavesTheItemAndNoInfoFile) {
    WriteText(m_items / "locked/file", "stays");
    MakePrivateFolder(m_trash);
    ASSERT_EQ(::chown(m_trash.c_str(), 65534, 65534), 0);
    CAsNobody nobody;
    if (!nobody.ok()) {
        GTEST_SKIP() << "needs root, to act as nobody";
    }
    const CTrashResult result = CTrashCan::MoveToTrash((m_items / "locked/file").string());
    EXPECT_EQ(result.m_nError, EACCES);
    EXPECT_FALSE(result.m_bNoTrash);
    EXPECT_EQ(ReadText(m_items / "locked/file"), "stays");
    EXPECT_TRUE(NoInfoFiles(m_trash));
}

// A trash whose info folder cannot be written ends at once, with the trash to blame.
TEST_F(TrashCanTest, AnUnwritableTrashIsNoTrash) {
    WriteText(m_items / "open/file", "stays");
    fs::permissions(m_items / "open", fs::perms::all);
    fs::create_directories(m_trash / "info");
    fs::create_directories(m_trash / "files");
    ::chmod(m_trash.c_str(), 0777);
    ::chmod((m_trash / "files").c_str(), 0777);
    CAsNobody nobody;
    if (!nobody.ok()) {
        GTEST_SKIP() << "needs root, to act as nobody";
    }
    const CTrashResult result = CTrashCan::MoveToTrash((m_items / "open/file").string());
    EXPECT_EQ(result.m_nError, EACCES);
    EXPECT_TRUE(result.m_bNoTrash);
    EXPECT_EQ(ReadText(m_items / "open/file"), "stays");
}

// The trash is the user's, but its info folder takes no new file: no trash, and it says so.
TEST_F(TrashCanTest, AnInfoFolderThatTakesNoFileIsNoTrash) {
    WriteText(m_items / "open/file", "stays");
    fs::permissions(m_items / "open", fs::perms::all);
    MakePrivateFolder(m_trash / "files");
    MakePrivateFolder(m_trash / "info");
    ::chmod(m_trash.c_str(), 0700);
    ::chmod((m_trash / "info").c_str(), 0500);
    for (const fs::path& folder : {m_trash, m_trash / "files", m_trash / "info"}) {
        ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    }
    CAsNobody nobody;
    if (!nobody.ok()) {
        GTEST_SKIP() << "needs root, to act as nobody";
    }
    const CTrashResult result = CTrashCan::MoveToTrash((m_items / "open/file").string());
    EXPECT_EQ(result.m_nError, EACCES);
    EXPECT_TRUE(result.m_bNoTrash);
    EXPECT_EQ(result.m_eRefusal, ETrashRefusal::kNone);
    EXPECT_EQ(ReadText(m_items / "open/file"), "stays");
}

// Names are cut so that NAME.trashinfo fits NAME_MAX (255): at most 245 bytes, never inside a
// UTF-8 character, a short extension kept, the number before it.
TEST(TrashNameTest, LongNamesAreCutToFitTheirInformationFile) {
    const std::string strDay = "\xE6\x97\xA5";  // one character, three bytes
    const auto repeat = [](const std::string& strPart, int nTimes) {
        std::string strText;
        for (int n = 0; n < nTimes; ++n) {
            strText += strPart;
        }
        return strText;
    };
    const std::string a245(245, 'a');
    const struct {
        std::string strName;
        int nTry;
        std::string strExpected;
    } cases[] = {
        {"report.txt", 1, "report.txt"},
        {"report.txt", 2, "report.txt.2"},  // short names keep the number at the end
        {a245, 1, a245},
        {a245, 2, std::string(243, 'a') + ".2"},
        {std::string(246, 'a'), 1, a245},
        {std::string(255, 'a'), 1, a245},
        {std::string(255, 'a'), 12, std::string(242, 'a') + ".12"},
        {std::string(246, 'a') + ".txt", 1, std::string(241, 'a') + ".txt"},
        {std::string(246, 'a') + ".txt", 2, std::string(239, 'a') + ".2.txt"},
        {repeat(strDay, 84), 1, repeat(strDay, 81)},  // 245 falls inside the 82nd character
        {repeat(strDay, 85), 3, repeat(strDay, 81) + ".3"},
        {repeat(strDay, 82) + ".txt", 1, repeat(strDay, 80) + ".txt"},
        {std::string(".").append(250, 'h'), 1,
         std::string(".").append(244, 'h')},                     // a dot file: no extension
        {std::string(200, 'a') + "." + std::string(50, 'b'), 1,  // too long to be an extension
         std::string(200, 'a') + "." + std::string(44, 'b')},
        {std::string(255, '\x80'), 1, std::string(242, '\x80')},  // no UTF-8: at most 3 bytes lost
    };
    for (const auto& c : cases) {
        const std::string strName = CTrashCan::TrashName(c.strName, c.nTry);
        EXPECT_EQ(strName, c.strExpected) << c.strName.size() << " bytes, try " << c.nTry;
        EXPECT_LE(strName.size() + std::strlen(".trashinfo"), 255u);
    }
}

// Names of 246 to 255 bytes go to the trash (twice, under two names), their information
// files holding the whole original path.
TEST_F(TrashCanTest, LongNamesGoToTheTrashWithTheirWholePath) {
    const std::string strDay = "\xE6\x97\xA5";
    std::string strDays;
    for (int n = 0; n < 85; ++n) {
        strDays += strDay;
    }
    const struct {
        std::string strName;
        std::string strTrashName;
    } cases[] = {
        {std::string(250, 'n'), std::string(245, 'n')},
        {std::string(255, 'm'), std::string(245, 'm')},
        {std::string(246, 'e') + ".txt", std::string(241, 'e') + ".txt"},
        {strDays, strDays.substr(0, 243)},
    };
    for (const auto& c : cases) {
        std::string strTrashed[2];
        for (const char* pszBytes : {"first", "second"}) {
            const fs::path item = m_items / c.strName;
            WriteText(item, pszBytes);
            const CTrashResult result = CTrashCan::MoveToTrash(item.string());
            ASSERT_EQ(result.m_nError, 0) << c.strName.size() << " bytes";
            EXPECT_FALSE(fs::exists(fs::symlink_status(item)));
            EXPECT_EQ(ReadText(result.m_strTrashed), pszBytes);
            strTrashed[pszBytes[0] == 's'] = result.m_strTrashed;
            // The whole path, not the shortened name: "[Trash Info]\nPath=...\n".
            const std::string strInfoText = CTrashCan::InfoText(item.string(), 0);
            const std::string strPathLines = strInfoText.substr(0, strInfoText.find("Deletion"));
            const std::string strTrashName = fs::path(result.m_strTrashed).filename().string();
            EXPECT_EQ(
                ReadText(m_trash / "info" / (strTrashName + ".trashinfo")).rfind(strPathLines, 0),
                0u);
        }
        EXPECT_EQ(strTrashed[0], (m_trash / "files" / c.strTrashName).string());
        EXPECT_NE(strTrashed[1], strTrashed[0]);
        EXPECT_LE(fs::path(strTrashed[1]).filename().string().size(), 245u);
    }
}

// An item on another file system goes to the trash at that file system's top, and its
// information file names it relative to that top.
TEST_F(TrashCanTest, AnotherFileSystemHasItsTrashAtItsTop) {
    const fs::path top = m_base / "mnt";
    if (!MountTmpfs(top)) {
        GTEST_SKIP() << m_strNoMount;
    }
    WriteText(top / "sub/file", "on tmpfs");
    const CTrashResult result = CTrashCan::MoveToTrash((top / "sub/file").string());
    ASSERT_EQ(result.m_nError, 0);
    const fs::path trash = top / (".Trash-" + std::to_string(::getuid()));
    EXPECT_EQ(result.m_strTrashed, (trash / "files/file").string());
    EXPECT_EQ(ReadText(trash / "files/file"), "on tmpfs");
    EXPECT_EQ(ReadText(trash / "info/file.trashinfo").rfind("[Trash Info]\nPath=sub/file\n", 0),
              0u);
    EXPECT_FALSE(fs::exists(m_trash / "files/file"));
}

// A read-only file system makes no trash; a read-only bind mount of the home's file system
// cannot be left by a rename. Either way the item stays, and nothing is copied.
TEST_F(TrashCanTest, AReadOnlyPlaceIsNoTrashAndTheItemStays) {
    const fs::path top = m_base / "ro-tmpfs";
    const fs::path source = m_base / "bound-source";
    const fs::path bound = m_base / "ro-bind";
    WriteText(source / "file", "bound bytes");
    fs::create_directories(bound);
    if (!MountTmpfs(top)) {
        GTEST_SKIP() << m_strNoMount;
    }
    WriteText(top / "file", "tmpfs bytes");
    if (!RemountReadOnly(top)) {
        GTEST_SKIP() << m_strNoMount;
    }
    if (::mount(source.c_str(), bound.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        GTEST_SKIP() << "bind mount: " << std::strerror(errno);
    }
    m_mounts.push_back(bound);
    if (!RemountReadOnly(bound, MS_BIND)) {
        GTEST_SKIP() << m_strNoMount;
    }
    const struct {
        fs::path m_item;
        int m_nError;
        const char* m_pszBytes;
    } cases[] = {{top / "file", EROFS, "tmpfs bytes"}, {bound / "file", EXDEV, "bound bytes"}};
    for (const auto& c : cases) {
        const CTrashResult result = CTrashCan::MoveToTrash(c.m_item.string());
        EXPECT_EQ(result.m_nError, c.m_nError) << c.m_item;
        EXPECT_TRUE(result.m_bNoTrash) << c.m_item;
        EXPECT_EQ(ReadText(c.m_item), c.m_pszBytes);
    }
    EXPECT_TRUE(NoInfoFiles(m_trash));
    EXPECT_FALSE(fs::exists(m_trash / "files/file"));
}

// The item is moved from the folder the caller opened: a link put in that folder's place
// afterwards does not send the move to where it leads, and the information file names the
// path the item had.
TEST_F(TrashCanTest, TheMoveTakesTheItemFromTheFolderOpenedNotFromItsPath) {
    WriteText(m_items / "folder/victim", "the item");
    WriteText(m_base / "elsewhere/victim", "another's");
    const CFileDescriptor folder(::open((m_items / "folder").c_str(), O_PATH | O_DIRECTORY));
    ASSERT_TRUE(folder.IsOpen());
    fs::rename(m_items / "folder", m_items / "folder-was");
    fs::create_directory_symlink(m_base / "elsewhere", m_items / "folder");
    const std::string strPath = (m_items / "folder/victim").string();
    const CTrashResult result = CTrashCan::MoveToTrash({folder.Get(), "victim", strPath, {}});
    ASSERT_EQ(result.m_nError, 0);
    EXPECT_EQ(ReadText(m_trash / "files/victim"), "the item");
    EXPECT_EQ(ReadText(m_base / "elsewhere/victim"), "another's");
    EXPECT_FALSE(fs::exists(m_items / "folder-was/victim"));
    EXPECT_EQ(ReadText(m_trash / "info/victim.trashinfo")
                  .rfind("[Trash Info]\nPath=" + strPath + "\n", 0),
              0u);
    for (const char* pszName : {"", ".", "..", "a/b"}) {
        EXPECT_EQ(CTrashCan::MoveToTrash({folder.Get(), pszName, strPath, {}}).m_nError, EINVAL)
            << pszName;
    }
}

// The caller's word of what the item is holds: another object under its name stays, and so
// does everything in the trash.
TEST_F(TrashCanTest, AnItemThatIsNoLongerTheObjectFoundStays) {
    WriteText(m_items / "found", "found");
    struct stat st {};
    ASSERT_EQ(::lstat((m_items / "found").c_str(), &st), 0);
    const CFolderIdentity found{static_cast<std::uint64_t>(st.st_dev),
                                static_cast<std::uint64_t>(st.st_ino)};
    WriteText(m_items / "new", "another");
    fs::rename(m_items / "new", m_items / "found");
    const CFileDescriptor folder(::open(m_items.c_str(), O_PATH | O_DIRECTORY));
    const std::string strPath = (m_items / "found").string();
    const CTrashResult result = CTrashCan::MoveToTrash({folder.Get(), "found", strPath, found});
    EXPECT_EQ(result.m_nError, ESTALE);
    EXPECT_EQ(ReadText(m_items / "found"), "another");
    EXPECT_TRUE(NoInfoFiles(m_trash));
    ASSERT_EQ(::lstat((m_items / "found").c_str(), &st), 0);
    const CFolderIdentity now{static_cast<std::uint64_t>(st.st_dev),
                              static_cast<std::uint64_t>(st.st_ino)};
    EXPECT_EQ(CTrashCan::MoveToTrash({folder.Get(), "found", strPath, now}).m_nError, 0);
}

// Beyond PATH_MAX no path reaches the item: it is moved through its folder's descriptor, to
// the home trash and to the trash at the top of another file system, whose information file
// names it below that top.
TEST_F(TrashCanTest, AnItemDeeperThanPathMaxGoesToTheTrash) {
    const fs::path top = m_base / "mnt";
    const bool bMounted = MountTmpfs(top);
    for (const fs::path& base : {m_items, top}) {
        if (base == top && !bMounted) {
            continue;
        }
        int nDeepest = -1;
        const CFileDescriptor start(::open(base.c_str(), O_PATH | O_DIRECTORY));
        const std::string strChain = CDeepTree::MakeChain(start.Get(), PATH_MAX, nDeepest);
        ASSERT_FALSE(strChain.empty()) << base;
        const CFileDescriptor deepest(nDeepest);
        ASSERT_TRUE(CDeepTree::WriteFileAt(deepest.Get(), "deep", "deep bytes"));
        const std::string strPath = base.string() + "/" + strChain + "/deep";
        const CTrashResult result = CTrashCan::MoveToTrash({deepest.Get(), "deep", strPath, {}});
        ASSERT_EQ(result.m_nError, 0) << base;
        const fs::path trash =
            base == top ? top / (".Trash-" + std::to_string(::geteuid())) : m_trash;
        EXPECT_EQ(ReadText(trash / "files/deep"), "deep bytes");
        const std::string strInfoPath = base == top ? strChain + "/deep" : strPath;
        EXPECT_EQ(ReadText(trash / "info/deep.trashinfo")
                      .rfind("[Trash Info]\nPath=" + strInfoPath + "\n", 0),
                  0u)
            << base;
        CDeepTree::RemoveContents(start.Get());
    }
    if (!bMounted) {
        GTEST_SKIP() << "the home trash was tried; " << m_strNoMount;
    }
}

}  // namespace

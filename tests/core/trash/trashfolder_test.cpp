// SPDX-License-Identifier: MIT
// Which trash folders a move takes, prepared in every way that could hand the item to someone
// else: a refused trash leaves the item where it was, with its bytes, and puts nothing anywhere;
// a taken one is a real folder of the user's alone.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <string>

#include "core/support/trashtestbase.h"
#include "trash/trashcan.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
constexpr const char* kBytes = "precious bytes";

// Where a case prepares its trash: the home trash, or a trash at the top of a tmpfs.
enum class EPlace { kHome, kTop };

// Folder names of the trashes at hand: the base (the data home or the mount's top) and the
// user's own trash in it.
struct CTrashNames {
    fs::path m_base;
    fs::path m_own;     // $XDG_DATA_HOME/Trash or $topdir/.Trash-$uid
    fs::path m_shared;  // $topdir/.Trash/$uid
};

struct CFolderCase {
    const char* m_pszName;
    EPlace m_ePlace;
    // Prepares the trash folders; stranger is a folder ready to be someone else's trash.
    std::function<void(const CTrashNames&, const fs::path& stranger)> m_prepare;
    ETrashRefusal m_eRefusal;
    // The folder refused, or with kNone the trash that takes the item; relative to the base.
    const char* m_pszWhere;
    const char* m_pszMountType = nullptr;  // the type the mount table gives the tmpfs
};

// A failed case names its setup, not the bytes of its parameter.
void PrintTo(const CFolderCase& c, std::ostream* pOut) {
    *pOut << c.m_pszName;
}

void Link(const fs::path& target, const fs::path& link) {
    fs::create_directories(link.parent_path());
    fs::create_directory_symlink(target, link);
}

void Own(const fs::path& folder, uid_t nUid) {
    ASSERT_EQ(::chown(folder.c_str(), nUid, nUid), 0) << folder;
}

// A trash of ours with files/ and info/, all owner-only.
void MakeTrash(const fs::path& trash) {
    for (const char* pszSub : {"files", "info"}) {
        fs::create_directories(trash / pszSub);
        ::chmod((trash / pszSub).c_str(), 0700);
    }
    ::chmod(trash.c_str(), 0700);
}

// An administrator's $topdir/.Trash: everyone may make a folder, nobody take another's.
void MakeSharedTrash(const fs::path& shared, mode_t nMode = 01777) {
    fs::create_directories(shared);
    ::chmod(shared.c_str(), nMode);
}

const CFolderCase s_cases[] = {
    {"home trash is a link", EPlace::kHome,
     [](const CTrashNames& names, const fs::path& stranger) { Link(stranger, names.m_own); },
     ETrashRefusal::kLink, "Trash"},
    {"home files/ is a link", EPlace::kHome,
     [](const CTrashNames& names, const fs::path& stranger) {
         MakeTrash(names.m_own);
         fs::remove(names.m_own / "files");
         Link(stranger / "files", names.m_own / "files");
     },
     ETrashRefusal::kLink, "Trash/files"},
    {"home trash of another user", EPlace::kHome,
     [](const CTrashNames& names, const fs::path&) {
         MakeTrash(names.m_own);
         Own(names.m_own, kNobody);
     },
     ETrashRefusal::kOtherOwner, "Trash"},
    {"home trash open to others", EPlace::kHome,
     [](const CTrashNames& names, const fs::path&) {
         MakeTrash(names.m_own);
         ::chmod(names.m_own.c_str(), 0777);
     },
     ETrashRefusal::kOpenToOthers, "Trash"},
    {"home info/ readable by others", EPlace::kHome,
     [](const CTrashNames& names, const fs::path&) {
         MakeTrash(names.m_own);
         ::chmod((names.m_own / "info").c_str(), 0704);
     },
     ETrashRefusal::kOpenToOthers, "Trash/info"},
    {"data home is a link", EPlace::kHome,  // the user's choice of where data lives
     [](const CTrashNames& names, const fs::path& stranger) {
         fs::remove(names.m_base);
         fs::create_directories(stranger.parent_path() / "real-data");
         Link(stranger.parent_path() / "real-data", names.m_base);
     },
     ETrashRefusal::kNone, "Trash"},
    {"no trash yet", EPlace::kTop, [](const CTrashNames&, const fs::path&) {}, ETrashRefusal::kNone,
     ".Trash-0"},
    {".Trash-0 is a link", EPlace::kTop,
     [](const CTrashNames& names, const fs::path& stranger) { Link(stranger, names.m_own); },
     ETrashRefusal::kLink, ".Trash-0"},
    {".Trash-0/files is a link", EPlace::kTop,
     [](const CTrashNames& names, const fs::path& stranger) {
         MakeTrash(names.m_own);
         fs::remove(names.m_own / "files");
         Link(stranger / "files", names.m_own / "files");
     },
     ETrashRefusal::kLink, ".Trash-0/files"},
    {".Trash-0/info is a link", EPlace::kTop,
     [](const CTrashNames& names, const fs::path& stranger) {
         MakeTrash(names.m_own);
         fs::remove(names.m_own / "info");
         Link(stranger / "info", names.m_own / "info");
     },
     ETrashRefusal::kLink, ".Trash-0/info"},
    {".Trash-0 of another user", EPlace::kTop,
     [](const CTrashNames& names, const fs::path&) {
         MakeTrash(names.m_own);
         Own(names.m_own, kNobody);
     },
     ETrashRefusal::kOtherOwner, ".Trash-0"},
    {".Trash-0/info of another user", EPlace::kTop,
     [](const CTrashNames& names, const fs::path&) {
         MakeTrash(names.m_own);
         Own(names.m_own / "info", kNobody);
     },
     ETrashRefusal::kOtherOwner, ".Trash-0/info"},
    {".Trash-0 open to others", EPlace::kTop,
     [](const CTrashNames& names, const fs::path&) {
         MakeTrash(names.m_own);
         ::chmod(names.m_own.c_str(), 0777);
     },
     ETrashRefusal::kOpenToOthers, ".Trash-0"},
    {".Trash-0 is a file", EPlace::kTop,
     [](const CTrashNames& names, const fs::path&) { CTrashTestBase::WriteText(names.m_own, ""); },
     ETrashRefusal::kNotFolder, ".Trash-0"},
    {"administrator's .Trash", EPlace::kTop,
     [](const CTrashNames& names, const fs::path&) {
         MakeSharedTrash(names.m_shared.parent_path());
     },
     ETrashRefusal::kNone, ".Trash/0"},
    {"administrator's .Trash not sticky", EPlace::kTop,
     [](const CTrashNames& names, const fs::path&) {
         MakeSharedTrash(names.m_shared.parent_path(), 0777);
         MakeTrash(names.m_shared);
     },
     ETrashRefusal::kNone, ".Trash-0"},
    {"administrator's .Trash is a link", EPlace::kTop,
     [](const CTrashNames& names, const fs::path& stranger) {
         MakeSharedTrash(stranger.parent_path() / "shared");
         Link(stranger.parent_path() / "shared", names.m_shared.parent_path());
     },
     ETrashRefusal::kNone, ".Trash-0"},
    {"administrator's .Trash/0 is a link", EPlace::kTop,
     [](const CTrashNames& names, const fs::path& stranger) {
         MakeSharedTrash(names.m_shared.parent_path());
         Link(stranger, names.m_shared);
     },
     ETrashRefusal::kNone, ".Trash-0"},
    {"administrator's .Trash/0 of another user", EPlace::kTop,
     [](const CTrashNames& names, const fs::path&) {
         MakeSharedTrash(names.m_shared.parent_path());
         MakeTrash(names.m_shared);
         Own(names.m_shared, kNobody);
     },
     ETrashRefusal::kNone, ".Trash-0"},
    {"a network file system", EPlace::kTop, [](const CTrashNames&, const fs::path&) {},
     ETrashRefusal::kRemoteMount, "", "nfs4"},
    {"a FUSE file system", EPlace::kTop,
     [](const CTrashNames& names, const fs::path&) { MakeTrash(names.m_own); },
     ETrashRefusal::kRemoteMount, "", "fuse.sshfs"},
};

class TrashFolderTest : public CTrashTestBase, public ::testing::WithParamInterface<CFolderCase> {
protected:
    // The mount table with the tmpfs at top given the type pszType.
    static std::string MountTable(const fs::path& top, const char* pszType) {
        const std::string strTable = ReadText("/proc/self/mountinfo");
        return pszType == nullptr ? strTable
                                  : strTable + "999 1 0:999 / " + top.string() + " rw - " +
                                        pszType + " server:/export rw\n";
    }
    // Files under the test's folder (links not followed) whose name is the item's, or that are
    // information files: where the item or a trace of its move could be.
    std::vector<fs::path> Traces(const std::string& strName) const {
        std::vector<fs::path> traces;
        for (auto it = fs::recursive_directory_iterator(m_base);
             it != fs::recursive_directory_iterator(); ++it) {
            const fs::path& entry = it->path();
            if (entry.filename() == strName || entry.extension() == ".trashinfo") {
                traces.push_back(entry);
            }
        }
        return traces;
    }
};

TEST_P(TrashFolderTest, TakesOnlyATrashOfTheUsersAlone) {
    const CFolderCase& c = GetParam();
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, to give folders to another user";
    }
    const bool bTop = c.m_ePlace == EPlace::kTop;
    const fs::path base = bTop ? m_base / "mnt" : m_base / "home/data";
    if (bTop && !MountTmpfs(base)) {
        GTEST_SKIP() << m_strNoMount;
    }
    const fs::path stranger = m_base / "stranger/trash";  // would pass every check if followed
    MakeTrash(stranger);
    const CTrashNames names{base, base / (bTop ? ".Trash-0" : "Trash"), base / ".Trash/0"};
    c.m_prepare(names, stranger);
    const fs::path item = (bTop ? base : m_items) / "sub/precious";
    WriteText(item, kBytes);

    const CTrashResult result =
        CTrashCan::MoveToTrash(item.string(), std::nullopt, MountTable(base, c.m_pszMountType));
    const fs::path where = c.m_pszWhere[0] == '\0' ? base : base / c.m_pszWhere;
    EXPECT_EQ(result.m_eRefusal, c.m_eRefusal);
    if (c.m_eRefusal != ETrashRefusal::kNone) {
        EXPECT_NE(result.m_nError, 0);
        EXPECT_TRUE(result.m_bNoTrash);
        EXPECT_EQ(result.m_strRefused, where.string());
        EXPECT_EQ(ReadText(item), kBytes);
        EXPECT_EQ(Traces("precious"), std::vector<fs::path>{item});
    } else {
        ASSERT_EQ(result.m_nError, 0);
        const fs::path trashed = fs::canonical(where) / "files/precious";
        EXPECT_EQ(fs::canonical(result.m_strTrashed), trashed);
        EXPECT_EQ(ReadText(trashed), kBytes);
        EXPECT_FALSE(fs::exists(item));
        struct stat st;
        ASSERT_EQ(::lstat(where.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0700u);
        EXPECT_EQ(Traces("precious").size(), 2u);  // the item and its information file
    }
    EXPECT_TRUE(fs::is_empty(stranger / "files"));
    EXPECT_TRUE(fs::is_empty(stranger / "info"));
}

INSTANTIATE_TEST_SUITE_P(Setups, TrashFolderTest, ::testing::ValuesIn(s_cases),
                         [](const ::testing::TestParamInfo<CFolderCase>& info) {
                             std::string strName;
                             for (const char c : std::string(info.param.m_pszName)) {
                                 strName += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return strName;
                         });

}  // namespace

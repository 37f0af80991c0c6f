// SPDX-License-Identifier: MIT
// Resolving an item below a verified root on real folders: links are never followed below
// the root, kinds and identities are held against the row's, paths that leave the root are
// refused, and items deeper than PATH_MAX are reached through descriptors.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/support/deeptree.h"
#include "items/itemresolver.h"

namespace {

namespace fs = std::filesystem;

class ItemResolverTest : public ::testing::Test {
protected:
    void SetUp() override {
        char szBase[] = "/tmp/brask-resolve-XXXXXX";
        ASSERT_NE(::mkdtemp(szBase), nullptr);
        m_base = szBase;
        m_root = m_base / "root";
        fs::create_directories(m_root / "dir/sub");
        fs::create_directories(m_base / "outside");
        std::ofstream(m_root / "dir/sub/file") << "inside";
        std::ofstream(m_root / "plain") << "plain";
        std::ofstream(m_base / "outside/secret") << "secret";
        fs::create_symlink(m_base / "outside", m_root / "link");
        fs::create_symlink(m_base / "outside/secret", m_root / "filelink");
        ASSERT_EQ(::mkfifo((m_root / "fifo").c_str(), 0600), 0);
    }
    void TearDown() override { CDeepTree::RemoveTree(m_base.string()); }

    static CFolderIdentity IdentityOf(const fs::path& path) {
        struct stat status {};
        EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
        return {static_cast<std::uint64_t>(status.st_dev),
                static_cast<std::uint64_t>(status.st_ino)};
    }
    CItemResolver Resolver() const { return CItemResolver(m_root.string(), IdentityOf(m_root)); }
    // The steps to strRelative below the root: folders on the way, the item of eKind last.
    static std::vector<CItemStep> Steps(const std::string& strRelative, EItemKind eKind) {
        std::vector<CItemStep> steps;
        for (const fs::path& name : fs::path(strRelative)) {
            steps.push_back({name.string(), EItemKind::kFolder, std::nullopt});
        }
        steps.back().m_eKind = eKind;
        return steps;
    }
    CResolvedItem Resolve(const std::string& strRelative, EItemKind eKind) const {
        return Resolver().Resolve((m_root / strRelative).string(), Steps(strRelative, eKind));
    }

    fs::path m_base, m_root;
};

TEST_F(ItemResolverTest, AnItemAsItsRowSaysIsResolvedToItsOwnObject) {
    struct CCase {
        const char* m_pszItem;
        EItemKind m_eKind;
    };
    const CCase cases[] = {
        {"dir/sub/file", EItemKind::kFile},  {"dir/sub/file", EItemKind::kNotFolder},
        {"dir/sub", EItemKind::kFolder},     {"link", EItemKind::kLink},
        {"filelink", EItemKind::kNotFolder}, {"fifo", EItemKind::kOther},
        {"link", EItemKind::kOther},  // an export's "notreg" for a link
    };
    for (const CCase& c : cases) {
        const CResolvedItem item = Resolve(c.m_pszItem, c.m_eKind);
        ASSERT_TRUE(item.IsResolved()) << c.m_pszItem << " at " << item.m_strAt;
        const CFolderIdentity expected = IdentityOf(m_root / c.m_pszItem);
        EXPECT_EQ(item.m_status.st_ino, expected.m_nInode) << c.m_pszItem;
        EXPECT_EQ(item.m_strName, fs::path(c.m_pszItem).filename().string());
        EXPECT_EQ(item.m_strAt, (m_root / c.m_pszItem).string());
        // The parent is the item's own folder, not what a link above it leads to.
        struct stat parent {};
        ASSERT_EQ(::fstat(item.m_parent.Get(), &parent), 0);
        EXPECT_EQ(parent.st_ino, IdentityOf((m_root / c.m_pszItem).parent_path()).m_nInode);
    }
}

TEST_F(ItemResolverTest, AnItemThatIsNotWhatItsRowSaysIsRefused) {
    struct CCase {
        const char* m_pszCase;
        const char* m_pszItem;
        EItemKind m_eKind;
        EItemRefusal m_eRefusal;
        const char* m_pszAt;  // below the root
        EItemKind m_eFound;
    };
    const CCase cases[] = {
        {"a link called a folder", "link", EItemKind::kFolder, EItemRefusal::kKindDiffers, "link",
         EItemKind::kLink},
        {"a file behind a link called a folder", "link/secret", EItemKind::kFile,
         EItemRefusal::kNotFolderOnWay, "link", EItemKind::kLink},
        {"a folder called a file", "dir", EItemKind::kFile, EItemRefusal::kKindDiffers, "dir",
         EItemKind::kFolder},
        {"a folder called not one", "dir", EItemKind::kNotFolder, EItemRefusal::kKindDiffers, "dir",
         EItemKind::kFolder},
        {"a file called a folder", "plain", EItemKind::kFolder, EItemRefusal::kKindDiffers, "plain",
         EItemKind::kFile},
        {"below a file called a folder", "plain/x", EItemKind::kFile, EItemRefusal::kNotFolderOnWay,
         "plain", EItemKind::kFile},
        {"a link to a file called a file", "filelink", EItemKind::kFile, EItemRefusal::kKindDiffers,
         "filelink", EItemKind::kLink},
        {"a pipe called a file", "fifo", EItemKind::kFile, EItemRefusal::kKindDiffers, "fifo",
         EItemKind::kOther},
    };
    for (const CCase& c : cases) {
        const CResolvedItem item = Resolve(c.m_pszItem, c.m_eKind);
        EXPECT_EQ(item.m_eRefusal, c.m_eRefusal) << c.m_pszCase;
        EXPECT_EQ(item.m_strAt, (m_root / c.m_pszAt).string()) << c.m_pszCase;
        EXPECT_EQ(item.m_eFound, c.m_eFound) << c.m_pszCase;
        EXPECT_FALSE(item.m_parent.IsOpen() || item.m_item.IsOpen()) << c.m_pszCase;
    }
    const CResolvedItem missing = Resolve("dir/gone", EItemKind::kFile);
    EXPECT_EQ(missing.m_eRefusal, EItemRefusal::kMissing);
    EXPECT_EQ(missing.m_nError, ENOENT);
    EXPECT_EQ(missing.m_strAt, (m_root / "dir/gone").string());
}

// The device and inode a row knows must be the object's, for the item and for every folder on
// the way; an inode of 0 is one the row did not know.
TEST_F(ItemResolverTest, AnotherObjectOfTheSameKindIsRefused) {
    std::vector<CItemStep> steps = Steps("dir/sub/file", EItemKind::kFile);
    steps[0].m_identity = IdentityOf(m_root / "dir");
    steps[1].m_identity = IdentityOf(m_root / "dir/sub");
    steps[2].m_identity = IdentityOf(m_root / "dir/sub/file");
    const std::string strPath = (m_root / "dir/sub/file").string();
    EXPECT_TRUE(Resolver().Resolve(strPath, steps).IsResolved());
    for (std::size_t nStep = 0; nStep < steps.size(); ++nStep) {
        std::vector<CItemStep> wrong = steps;
        wrong[nStep].m_identity->m_nInode += 1;
        const CResolvedItem item = Resolver().Resolve(strPath, wrong);
        EXPECT_EQ(item.m_eRefusal, EItemRefusal::kObjectDiffers) << nStep;
        std::string strAt = m_root.string();
        for (std::size_t n = 0; n <= nStep; ++n) {
            strAt += "/" + steps[n].m_strName;
        }
        EXPECT_EQ(item.m_strAt, strAt);
    }
    std::vector<CItemStep> unknown = steps;
    unknown[1].m_identity = CFolderIdentity{7, 0};
    EXPECT_TRUE(Resolver().Resolve(strPath, unknown).IsResolved());

    // The file replaced by another of the same name and kind (made first, lest it take the
    // freed inode's number).
    std::ofstream(m_root / "dir/sub/new") << "another";
    fs::rename(m_root / "dir/sub/new", m_root / "dir/sub/file");
    EXPECT_EQ(Resolver().Resolve(strPath, steps).m_eRefusal, EItemRefusal::kObjectDiffers);
}

// Moved, with a new folder at its path: the rows name what is no longer there.
TEST_F(ItemResolverTest, ARootThatIsElsewhereOrGoneIsRefused) {
    const CItemResolver resolver = Resolver();
    fs::rename(m_root, m_base / "moved");
    fs::create_directories(m_root / "dir/sub");
    std::ofstream(m_root / "dir/sub/file") << "new";
    const std::string strPath = (m_root / "dir/sub/file").string();
    const std::vector<CItemStep> steps = Steps("dir/sub/file", EItemKind::kFile);
    CResolvedItem item = resolver.Resolve(strPath, steps);
    EXPECT_EQ(item.m_eRefusal, EItemRefusal::kRootReplaced);
    EXPECT_EQ(item.m_strAt, m_root.string());
    // Without an identity to hold against, the folder at the path is taken.
    EXPECT_TRUE(CItemResolver(m_root.string(), std::nullopt).Resolve(strPath, steps).IsResolved());

    fs::remove_all(m_root);
    item = resolver.Resolve(strPath, steps);
    EXPECT_EQ(item.m_eRefusal, EItemRefusal::kRootUnreachable);
    EXPECT_EQ(item.m_nError, ENOENT);
}

TEST_F(ItemResolverTest, OnlyPathsBelowTheRootHaveComponents) {
    using CComponents = std::optional<std::vector<std::string>>;
    const CItemResolver resolver("/r", std::nullopt);
    EXPECT_EQ(resolver.ComponentsOf("/r/a"), (CComponents{{"a"}}));
    EXPECT_EQ(resolver.ComponentsOf("/r/a/b"), (CComponents{{"a", "b"}}));
    for (const char* pszPath : {"/r", "/r/", "/rx", "/rx/a", "/r//a", "/r/a/", "/r/../x",
                                "/r/a/../../x", "/r/./a", "/r/a/.", "", "r/a", "/"}) {
        EXPECT_EQ(resolver.ComponentsOf(pszPath), std::nullopt) << pszPath;
    }
    const CItemResolver top("/", std::nullopt);
    EXPECT_EQ(top.ComponentsOf("/a/b"), (CComponents{{"a", "b"}}));
    EXPECT_EQ(top.ComponentsOf("/"), std::nullopt);
    EXPECT_EQ(top.ComponentsOf("//a"), std::nullopt);
}

// Steps made by hand that would leave the folder are refused before anything is opened.
TEST_F(ItemResolverTest, StepsThatLeaveTheRootAreRefused) {
    for (const char* pszName : {"..", ".", "", "outside/secret", "dir/../../outside"}) {
        std::vector<CItemStep> steps = {{"dir", EItemKind::kFolder, std::nullopt},
                                        {pszName, EItemKind::kNotFolder, std::nullopt}};
        const CResolvedItem item = Resolver().Resolve(m_root.string() + "/x", steps);
        EXPECT_EQ(item.m_eRefusal, EItemRefusal::kOutsideRoot) << pszName;
        EXPECT_FALSE(item.m_item.IsOpen());
    }
    EXPECT_EQ(Resolver().Resolve(m_root.string(), {}).m_eRefusal, EItemRefusal::kOutsideRoot);
}

// What another program would open by the path must be the object resolved.
TEST_F(ItemResolverTest, APathIsHandedOnlyWhenItNamesTheObjectResolved) {
    const std::string strPath = (m_root / "dir/sub/file").string();
    const CResolvedItem item = Resolve("dir/sub/file", EItemKind::kFile);
    ASSERT_TRUE(item.IsResolved());
    EXPECT_EQ(CItemResolver::CheckPath(strPath, item), 0);
    // Through a link above the item, swapped in after the resolution, another file answers.
    fs::rename(m_root / "dir", m_base / "dir-was");
    fs::create_directories(m_base / "decoy/sub");
    std::ofstream(m_base / "decoy/sub/file") << "decoy";
    fs::create_symlink(m_base / "decoy", m_root / "dir");
    EXPECT_EQ(CItemResolver::CheckPath(strPath, item), ESTALE);
    fs::remove(m_root / "dir");
    EXPECT_EQ(CItemResolver::CheckPath(strPath, item), ENOENT);
}

// A chain of folders whose path passes PATH_MAX, made relative to each other as the scan
// walks them: the item at its end is resolved, a path to it is refused as too long, and a
// root that long is opened too.
TEST_F(ItemResolverTest, ItemsBeyondPathMaxAreReachedThroughDescriptors) {
    int nFolder = -1;
    const CFileDescriptor root(::open(m_root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    const std::string strRelative = CDeepTree::MakeChain(root.Get(), PATH_MAX + 500, nFolder);
    ASSERT_FALSE(strRelative.empty());
    ASSERT_TRUE(CDeepTree::WriteFileAt(nFolder, "deep", "12345"));

    const std::string strPath = m_root.string() + "/" + strRelative + "/deep";
    ASSERT_GT(strPath.size(), static_cast<std::size_t>(PATH_MAX));
    const CResolvedItem item =
        Resolver().Resolve(strPath, Steps(strRelative + "/deep", EItemKind::kFile));
    ASSERT_TRUE(item.IsResolved()) << static_cast<int>(item.m_eRefusal) << " " << item.m_nError;
    EXPECT_EQ(item.m_status.st_size, 5);
    EXPECT_EQ(item.m_strAt, strPath);
    EXPECT_EQ(CItemResolver::CheckPath(strPath, item), ENAMETOOLONG);

    int nError = 0;
    const std::string strDeepFolder = m_root.string() + "/" + strRelative;
    const CFileDescriptor deep = CItemResolver::OpenPath(strDeepFolder, nError);
    ASSERT_TRUE(deep.IsOpen()) << nError;
    struct stat status {};
    ASSERT_EQ(::fstat(deep.Get(), &status), 0);
    struct stat expected {};
    ASSERT_EQ(::fstat(nFolder, &expected), 0);
    EXPECT_EQ(status.st_ino, expected.st_ino);
    const CItemResolver deepRoot(strDeepFolder,
                                 CFolderIdentity{static_cast<std::uint64_t>(expected.st_dev),
                                                 static_cast<std::uint64_t>(expected.st_ino)});
    EXPECT_TRUE(deepRoot.Resolve(strPath, {{"deep", EItemKind::kFile, std::nullopt}}).IsResolved());
    // Slashes where the path is cut in parts keep the next part below the one before.
    std::string strSlashes = m_root.string() + std::string(PATH_MAX, '/') + "dir";
    const CFileDescriptor slashed = CItemResolver::OpenPath(strSlashes, nError);
    ASSERT_TRUE(slashed.IsOpen()) << nError;
    ASSERT_EQ(::fstat(slashed.Get(), &status), 0);
    EXPECT_EQ(status.st_ino, IdentityOf(m_root / "dir").m_nInode);
    ::close(nFolder);
    EXPECT_FALSE(CItemResolver::OpenPath(strDeepFolder + "/missing", nError).IsOpen());
    EXPECT_EQ(nError, ENOENT);
}

}  // namespace

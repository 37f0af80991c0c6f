// SPDX-License-Identifier: MIT
#include "base/path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/support/temporaryworkingfolder.h"

namespace {

// A name that is not UTF-8 (a lone Latin-1 byte and a backslash) must pass through untouched.
const std::string kLatin1 = "caf\xe9\x5c";

// About 4,000 bytes in four names, beyond any fixed buffer of a name's length.
std::string LongFolder() {
    std::string strPath;
    // Each turn adds a slash and 1000 letters, so the folder is 3003 bytes long and kLongPath,
    // with one more slash and name, 4004.
    for (const char c : {'a', 'b', 'c'}) {
        strPath.append(1, '/').append(1000, c);
    }
    return strPath;
}
// These constants are initialised in the order they stand, and kLongPath is built from the two
// before it, so they must stay above it.
const std::string kLongFolder = LongFolder();
const std::string kLongName(1000, 'd');
const std::string kLongPath = std::string(kLongFolder).append(1, '/').append(kLongName);

struct CPathCase {
    std::string strIn;
    std::string strWant;
};

// Slashes at the end go, however many, but a path of slashes alone keeps one: "///" becomes "/",
// while "/a//" becomes "/a" and an empty path stays empty.
TEST(PathTest, WithoutTrailingSlashesKeepsTheRoot) {
    const std::vector<CPathCase> cases = {
        {"/", "/"},
        {"//", "/"},
        {"///", "/"},
        {"/a/", "/a"},
        {"/a//", "/a"},
        {"/a", "/a"},
        {"a/", "a"},
        {"a", "a"},
        {"", ""},
        {"/a/b/", "/a/b"},
        {"/" + kLatin1 + "/", "/" + kLatin1},
        {kLongPath + "//", kLongPath},
    };
    for (const CPathCase& c : cases) {
        EXPECT_EQ(WithoutTrailingSlashes(c.strIn), c.strWant) << c.strIn;
    }
}

// The root has no last name, so it gives an empty string, just as an empty path does.
TEST(PathTest, LastComponentIgnoresTrailingSlashes) {
    const std::vector<CPathCase> cases = {
        {"/", ""},
        {"//", ""},
        {"/a/", "a"},
        {"/a", "a"},
        {"a", "a"},
        {"", ""},
        {"a/b", "b"},
        {"/a/b//", "b"},
        {"/a/" + kLatin1, kLatin1},
        {kLongPath, kLongName},
    };
    for (const CPathCase& c : cases) {
        EXPECT_EQ(LastComponent(c.strIn), c.strWant) << c.strIn;
    }
}

// The root is its own parent, while a lone relative name has an empty parent rather than ".". All
// the slashes between two names go with the last one: "/a//b" gives "/a".
TEST(PathTest, ParentPathStopsAtTheRoot) {
    const std::vector<CPathCase> cases = {
        {"/", "/"},
        {"//", "/"},
        {"/a/", "/"},
        {"/a", "/"},
        {"a", ""},
        {"", ""},
        {"a/b", "a"},
        {"/a/b", "/a"},
        {"/a//b", "/a"},
        {"/a/b/", "/a"},
        {"/" + kLatin1 + "/x", "/" + kLatin1},
        {kLongPath, kLongFolder},
    };
    for (const CPathCase& c : cases) {
        EXPECT_EQ(ParentPath(c.strIn), c.strWant) << c.strIn;
    }
}

// A slash is added only where the folder does not end in one, so "/a/" and "/a" both give "/a/b".
// An empty folder gets one too: "" and "a" make "/a", not a relative path.
TEST(PathTest, JoinPathPutsOneSlashBetween) {
    const struct {
        std::string strFolder;
        std::string strName;
        std::string strWant;
    } cases[] = {
        {"/", "a", "/a"},
        {"//", "a", "//a"},  // a folder is taken as given, not cleaned
        {"/a/", "b", "/a/b"},
        {"/a", "b", "/a/b"},
        {"a", "b", "a/b"},
        {"", "a", "/a"},
        {"/a", kLatin1, "/a/" + kLatin1},
        {kLongFolder, kLongName, kLongPath},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JoinPath(c.strFolder, c.strName), c.strWant) << c.strFolder << " + " << c.strName;
        // What a folder's entries begin with is the join with an empty name.
        EXPECT_EQ(FolderPrefix(c.strFolder), JoinPath(c.strFolder, "")) << c.strFolder;
    }
}

// A shared beginning is not enough, as the match must end at a slash or at the end of the path:
// "/ab" starts with "/a" but is not below it. A folder that ends in a slash, such as "/" or "/a/",
// brings that boundary itself.
TEST(PathTest, IsBelowOrSameGoesByWholeNames) {
    const struct {
        std::string strPath;
        std::string strFolder;
        bool bWant;
    } cases[] = {
        {"/a/b", "/a", true},
        {"/ab", "/a", false},
        {"/a", "/a", true},
        {"/a", "/a/b", false},
        {"/a/b", "/a/", true},
        {"/", "/", true},
        {"/a", "/", true},
        {"//", "/", true},
        {"a", "/", false},
        {"", "", true},
        {"/" + kLatin1 + "/x", "/" + kLatin1, true},
        {"/" + kLatin1 + "x", "/" + kLatin1, false},
        {kLongPath, kLongFolder, true},
        {kLongFolder + "d", kLongFolder, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsBelowOrSame(c.strPath, c.strFolder), c.bWant)
            << c.strPath << " below " << c.strFolder;
    }
}

TEST(PathTest, PathFromNamesJoinsUpFromTheRoot) {
    const struct {
        // The names are views, so what they point to must outlive the table; here they are
        // literals and namespace constants. The leaf comes first, as when walking up from an
        // entry: "b", "a", "/" is joined as "/a/b".
        std::vector<std::string_view> leafToRoot;
        std::string strWant;
    } cases[] = {
        {{}, ""},
        {{"/"}, "/"},
        {{"a", "/"}, "/a"},
        {{"b", "a", "/"}, "/a/b"},
        {{"b", "/a/"}, "/a/b"},
        {{"c", "b", "a"}, "a/b/c"},  // below a folder: relative
        {{"x", kLatin1, "/"}, "/" + kLatin1 + "/x"},
        {{kLongName, "c", "/top"}, "/top/c/" + kLongName},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PathFromNames(c.leafToRoot), c.strWant) << c.strWant;
    }
}

// The base "/w" is passed in, so the results do not depend on where the test runs. For
// "/a/./b/../c//d" the dot and the empty name are skipped and ".." takes back b, leaving "/a/c/d".
// A ".." at the root stays there, as in "/a/../..".
TEST(PathTest, AbsolutePathCleansByNamesAlone) {
    const std::vector<CPathCase> cases = {
        {"/a/b", "/a/b"},
        {"/", "/"},
        {"a/b", "/w/a/b"},
        {".", "/w"},
        {"../x", "/x"},
        {"/a/b/", "/a/b"},
        {"/a/./b/../c//d", "/a/c/d"},
        {"//", "/"},
        {"//a", "/a"},
        {"/..", "/"},
        {"/a/../..", "/"},
        {"a/", "/w/a"},
        {"", ""},  // names nothing, not the working folder
        {"./" + kLatin1 + "/", "/w/" + kLatin1},
        {kLongPath + "/./", kLongPath},
        {kLongFolder + "/x/../" + kLongName, kLongPath},
    };
    for (const CPathCase& c : cases) {
        EXPECT_EQ(AbsolutePath(c.strIn, "/w"), c.strWant) << c.strIn;
    }
}

// Without a folder given, a relative path is taken in the process's, and an absolute one
// never looks at it.
TEST(PathTest, AbsolutePathTakesTheProcessFolder) {
    const CTemporaryWorkingFolder working;
    ASSERT_TRUE(working.IsEntered());
    // A copy of the path is kept, since it is needed to remove the folder and to build the
    // expected results.
    const std::string strFolder = working.GetPath();

    // Neither a nor b is created: the names are resolved as text, and rmdir below succeeds only on
    // an empty folder.
    EXPECT_EQ(AbsolutePath("a/../b/"), strFolder + "/b");
    EXPECT_EQ(AbsolutePath("."), strFolder);
    EXPECT_EQ(AbsolutePath("/x/./y"), "/x/y");
    EXPECT_EQ(AbsolutePath(""), "");
    // The folder removed from under the process: nothing to take a relative path in.
    ASSERT_EQ(rmdir(strFolder.c_str()), 0);
    // This has to come after the checks above, which need the folder to exist. The relative path
    // now comes back as it was given, while the absolute one is still cleaned.
    EXPECT_EQ(AbsolutePath("a/b"), "a/b");
    EXPECT_EQ(AbsolutePath("/x/../y"), "/y");
}

}  // namespace

// SPDX-License-Identifier: MIT
#include "scan/scanrules.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Checks how CScanRules turns patterns into matches, reads them from a file and recognises a cache
// tag. The first test runs a table in which each row gives one pattern, one entry split into
// folder and name, and the expected answer. The second loads a temporary file and compares the
// result with rules built by direct AddPattern calls, so both ways in must store the same patterns
// in the same order. The last calls the static IsCacheTag on text alone, with no rules object or
// disk access.
TEST(ScanRulesTest, PatternsMatchNamesPathEndsOrWholePaths) {
    const struct {
        const char* pszPattern;
        const char* pszFolder;  // the entry's folder, absolute
        const char* pszName;
        bool bFolder;
        bool bMatch;
    } cases[] = {
        // Names, whatever the folder; a leading dot is nothing special.
        {"*.o", "/x", "a.o", false, true},
        {"*.o", "/x/y", ".hidden.o", false, true},
        {"*.o", "/x", "a.c", false, false},
        {"*.o", "/x", "a.o.c", false, false},
        {"core", "/", "core", false, true},
        // A trailing '/' takes folders only, however many there are.
        {"cache/", "/x", "cache", true, true},
        {"cache/", "/x", "cache", false, false},
        {"cache//", "/x", "cache", true, true},
        // With a '/', whole components at the end of the path.
        {"build/cache", "/x/proj/build", "cache", true, true},
        {"build/cache", "/y/build", "cache", false, true},
        {"build/cache", "/build", "cache", true, true},
        {"build/cache", "/x/mybuild", "cache", true, false},
        {"build/cache", "/x/build/cache", "inner", true, false},
        {"a/b/c", "/b", "c", true, false},
        {"?/b", "/q/a", "b", false, true},
        {"?/b", "/q/ab", "b", false, false},
        {"proj/*", "/x/proj", "anything", false, true},
        {"proj/*", "/x/proj/sub", "deeper", false, false},
        {"proj/*/", "/x/proj", "file", false, false},
        // From the root when it starts with '/'; '*' never crosses a '/'.
        {"/srv/*/cache", "/srv/www", "cache", true, true},
        {"/srv/*/cache", "/srv/a/b", "cache", true, false},
        {"/srv/*/cache", "/other/srv/www", "cache", true, false},
        {"/srv/*/cache/", "/srv/www", "cache", false, false},
        {"/top", "/", "top", false, true},
        {"/", "/", "x", true, false},
        // Character classes, ranges and negation, as fnmatch has them.
        {"[[:digit:]]*.log", "/var", "2024.log", false, true},
        {"[[:digit:]]*.log", "/var", "a.log", false, false},
        {"[!a]*", "/x", "abc", false, false},
        {"[!a]*", "/x", "xbc", false, true},
        {"file[0-9]", "/x", "file7", false, true},
        {"\\*", "/x", "*", false, true},
        {"\\*", "/x", "a", false, false},
    };
    for (const auto& c : cases) {
        // Fresh rules for each row keep an earlier pattern from supplying the match. For
        // "build/cache", folder "/x/mybuild" and name "cache" give "/x/mybuild/cache": the text
        // ends in the pattern, but "mybuild" is not the component "build", so false is expected.
        CScanRules rules;
        ASSERT_TRUE(rules.AddPattern(c.pszPattern));
        EXPECT_EQ(rules.MatchesPattern(c.pszFolder, c.pszName, c.bFolder), c.bMatch)
            << c.pszPattern << " for " << c.pszFolder << "/" << c.pszName
            << (c.bFolder ? " (folder)" : "");
    }
    // An empty pattern is refused and must leave nothing stored, so the rules still count as
    // empty.
    CScanRules empty;
    EXPECT_FALSE(empty.AddPattern(""));
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(ScanRulesTest, APatternFilePassesOverCommentsAndBlankLines) {
    char szFolder[] = "/tmp/brask-rules-XXXXXX";
    // mkdtemp writes the final name over the X's, which is why szFolder is a writable array and is
    // copied into a path only afterwards.
    ASSERT_NE(mkdtemp(szFolder), nullptr);
    const std::filesystem::path folder = szFolder;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read below. The last pattern has no newline after it and must still be
    // taken.
    std::ofstream(folder / "patterns") << "# what the build leaves\n"
                                          "*.tmp\n"
                                          "\n"
                                          "build/\n"
                                          "  spaced #kept as written\n"
                                          "#*.c\n"
                                          "/last/one";
    CScanRules fromFile;
    EXPECT_EQ(fromFile.AddPatternFile((folder / "patterns").string()), "");
    // Seven lines leave four patterns: '#' starts a comment only in the first column, and leading
    // spaces belong to the pattern.
    const std::vector<std::string> lines = {"*.tmp", "build/", "  spaced #kept as written",
                                            "/last/one"};
    CScanRules given;
    for (const std::string& strPattern : lines) {
        given.AddPattern(strPattern);
    }
    EXPECT_EQ(fromFile, given);
    EXPECT_EQ(fromFile.GetPatterns(), lines);
    // "#*.c" must be dropped whole; stripping only its '#' would leave "*.c", which matches here.
    EXPECT_FALSE(fromFile.MatchesPattern("/x", "a.c", false));

    CScanRules unread;
    // AddPatternFile reports failure as the system's error text and success as an empty string. A
    // failed call adds no pattern, as IsEmpty confirms after both.
    EXPECT_EQ(unread.AddPatternFile((folder / "missing").string()), "No such file or directory");
    EXPECT_EQ(unread.AddPatternFile(folder.string()), "Is a directory");
    EXPECT_TRUE(unread.IsEmpty());
    std::filesystem::remove_all(folder);
}

TEST(ScanRulesTest, ACacheTagBeginsWithTheSignatureExactly) {
    const std::string strSignature(CScanRules::kCacheTagSignature);
    EXPECT_TRUE(CScanRules::IsCacheTag(strSignature));
    EXPECT_TRUE(CScanRules::IsCacheTag(strSignature + "\n# This file is a cache's tag.\n"));
    // One character short must fail, while text after the full signature is accepted above; a
    // leading space fails too, as the match is anchored at the first byte.
    EXPECT_FALSE(CScanRules::IsCacheTag(strSignature.substr(0, strSignature.size() - 1)));
    EXPECT_FALSE(CScanRules::IsCacheTag("signature: 8a477f597d28d172789f06886806bc55"));
    EXPECT_FALSE(CScanRules::IsCacheTag(" " + strSignature));
    EXPECT_FALSE(CScanRules::IsCacheTag(""));
}

}  // namespace

// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What a scan leaves out: entries that match a shell pattern (fnmatch(3)), folders that hold a
// cache's tag, and, on one file system, sub-folders on another device than their parent. A
// pattern without '/' is matched against an entry's name. One with a '/' (a trailing '/' does
// not count: it takes only folders) is matched against the entry's absolute path when it starts
// with '/', and otherwise against as many whole components at the end of that path as it has,
// '*' and '?' never matching a '/'. So what is left out does not depend on the folder a scan
// starts from. A left-out entry is still listed, by name and kind, without figures; a left-out
// folder is never entered (a cache's only as far as its tag).
class CScanRules {
public:
    // A cache's tag: a regular file of this name that begins with the signature. Both come from
    // the Cache Directory Tagging convention and must stay as they are.
    static constexpr const char* kCacheTagName = "CACHEDIR.TAG";
    static constexpr std::string_view kCacheTagSignature =
        "Signature: 8a477f597d28d172789f06886806bc55";

    // Adds a pattern; false, adding nothing, for an empty one.
    bool AddPattern(std::string_view pattern);
    // Adds the patterns of text, one a line, passing over empty lines and those that start with
    // '#'.
    void AddPatternLines(std::string_view text);
    // The same from the file strFile: "" once read, or why it could not be.
    std::string AddPatternFile(const std::string& strFile);
    void SetExcludeCaches(bool bExclude) { m_bCaches = bExclude; }
    void SetOneFileSystem(bool bOne) { m_bOneFileSystem = bOne; }

    // No rule at all: a scan takes everything.
    bool IsEmpty() const { return m_patterns.empty() && !m_bCaches && !m_bOneFileSystem; }
    bool ExcludesCaches() const { return m_bCaches; }
    bool IsOneFileSystem() const { return m_bOneFileSystem; }
    bool HasPatterns() const { return !m_patterns.empty(); }
    // The patterns as they were given, in order (for a dialog that shows them again).
    std::vector<std::string> GetPatterns() const;
    // Whether some pattern looks at paths, not only at names.
    bool NeedsPaths() const { return m_bPaths; }

    // Whether a pattern leaves out the entry pszName of the folder at folder, an absolute path
    // that only patterns with a '/' look at; bFolder: whether the entry is a folder.
    bool MatchesPattern(std::string_view folder, const char* pszName, bool bFolder) const;
    // Whether start, the first bytes of a regular file named kCacheTagName, make its folder a
    // cache's.
    static bool IsCacheTag(std::string_view start) { return start.starts_with(kCacheTagSignature); }

    bool operator==(const CScanRules&) const = default;

private:
    enum class EAgainst : std::uint8_t { kName, kPathEnd, kAbsolutePath };
    struct CPattern {
        std::string m_strGiven;
        std::string m_strText;  // as fnmatch takes it, without the trailing '/'
        EAgainst m_eAgainst = EAgainst::kName;
        bool m_bFoldersOnly = false;
        std::size_t m_nComponents = 1;  // what a kPathEnd pattern spans
        bool operator==(const CPattern&) const = default;
    };

    std::vector<CPattern> m_patterns;
    bool m_bPaths = false;
    bool m_bCaches = false;
    bool m_bOneFileSystem = false;
};

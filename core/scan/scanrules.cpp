// SPDX-License-Identifier: MIT
#include "scan/scanrules.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/filedescriptor.h"
#include "base/path.h"

namespace {

// Where the last nComponents components of the absolute path strPath begin, or nullptr when
// it has fewer.
const char* PathEnd(const std::string& strPath, std::size_t nComponents) {
    // Steps back one slash per component. In "/a/src/lib" two components find the slashes at 6 and
    // then 2, and the result is "src/lib". A fourth component finds nSlash already 0 and gives
    // nullptr; without that test nSlash - 1 would wrap round and search the whole path again.
    std::size_t nSlash = strPath.size();
    for (std::size_t i = 0; i < nComponents; ++i) {
        if (nSlash == 0 || (nSlash = strPath.rfind('/', nSlash - 1)) == std::string::npos) {
            return nullptr;
        }
    }
    return strPath.c_str() + nSlash + 1;
}

}  // namespace

bool CScanRules::AddPattern(std::string_view pattern) {
    CPattern added;
    added.m_strGiven = pattern;
    // The size test keeps "/" itself from being stripped to nothing. "build/" becomes "build", for
    // folders only, and is still matched by name.
    while (pattern.size() > 1 && pattern.ends_with('/')) {
        pattern.remove_suffix(1);
        added.m_bFoldersOnly = true;
    }
    if (pattern.empty()) {
        return false;
    }
    added.m_strText = pattern;
    if (pattern.starts_with('/')) {
        added.m_eAgainst = EAgainst::kAbsolutePath;
    } else if (const auto nSlashes = std::count(pattern.begin(), pattern.end(), '/')) {
        added.m_eAgainst = EAgainst::kPathEnd;
        added.m_nComponents = static_cast<std::size_t>(nSlashes) + 1;
    }
    m_bPaths = m_bPaths || added.m_eAgainst != EAgainst::kName;
    m_patterns.push_back(std::move(added));
    return true;
}

std::vector<std::string> CScanRules::GetPatterns() const {
    std::vector<std::string> patterns;
    for (const CPattern& pattern : m_patterns) {
        patterns.push_back(pattern.m_strGiven);
    }
    return patterns;
}

void CScanRules::AddPatternLines(std::string_view text) {
    while (!text.empty()) {
        // A last line without a newline ends at the end of the text. Lines are not trimmed: a
        // space or carriage return becomes part of the pattern.
        const std::size_t nEnd = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, nEnd);
        if (!line.starts_with('#')) {
            AddPattern(line);
        }
        text.remove_prefix(std::min(nEnd + 1, text.size()));
    }
}

std::string CScanRules::AddPatternFile(const std::string& strFile) {
    const CFileDescriptor file(open(strFile.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.IsOpen()) {
        return std::strerror(errno);
    }
    std::string strText;
    char buffer[16 * 1024];
    ssize_t nRead;
    // A folder opens too: only its read fails.
    while ((nRead = read(file.Get(), buffer, sizeof buffer)) != 0) {
        if (nRead < 0 && errno != EINTR) {
            return std::strerror(errno);
        }
        // An interrupted read arrives here as -1, which appends nothing, and the loop reads again.
        strText.append(buffer, static_cast<std::size_t>(std::max<ssize_t>(nRead, 0)));
    }
    // Reached only once the whole file was read, so a read error leaves the rules as they were.
    AddPatternLines(strText);
    return {};
}

bool CScanRules::MatchesPattern(std::string_view folder, const char* pszName, bool bFolder) const {
    // Built only when some pattern needs it, as this runs for each entry tested.
    const std::string strPath = m_bPaths ? JoinPath(folder, pszName) : std::string();
    for (const CPattern& pattern : m_patterns) {
        if (pattern.m_bFoldersOnly && !bFolder) {
            continue;
        }
        const char* pszText = pattern.m_strText.c_str();
        bool bMatch = false;
        switch (pattern.m_eAgainst) {
            case EAgainst::kName:
                // Without FNM_PERIOD, '*' also matches names that begin with a dot.
                bMatch = fnmatch(pszText, pszName, 0) == 0;
                break;
            case EAgainst::kPathEnd: {
                const char* pszEnd = PathEnd(strPath, pattern.m_nComponents);
                bMatch = pszEnd != nullptr && fnmatch(pszText, pszEnd, FNM_PATHNAME) == 0;
                break;
            }
            case EAgainst::kAbsolutePath:
                bMatch = fnmatch(pszText, strPath.c_str(), FNM_PATHNAME) == 0;
                break;
        }
        if (bMatch) {
            return true;
        }
    }
    return false;
}

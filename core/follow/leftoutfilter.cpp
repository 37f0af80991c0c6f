// SPDX-License-Identifier: MIT
#include "follow/leftoutfilter.h"

#include <string>

#include "model/kepttree.h"

bool CLeftOutFilter::ChangesNothing(const CKeptFolder& folder, std::string_view name, bool bFolder,
                                    bool bContentsOnly) const {
    if (m_rules.IsEmpty()) {
        return false;
    }
    if (folder.m_bCache) {
        return name != CScanRules::kCacheTagName;  // only its tag is read
    }
    if (!bContentsOnly || !m_rules.HasPatterns()) {
        return false;  // a left-out entry still has its name listed
    }
    const std::string strPath = m_rules.NeedsPaths() ? CKeptTree::PathOf(folder) : std::string();
    return (!m_rules.NeedsPaths() || strPath.starts_with('/')) &&
           m_rules.MatchesPattern(strPath, std::string(name).c_str(), bFolder);
}

// SPDX-License-Identifier: MIT
#include "follow/leftoutfilter.h"

#include <gtest/gtest.h>

#include "model/kepttree.h"

namespace {

enum class EFolder { kProject, kBuild, kCache };
enum class ERules { kNone, kCachesOnly, kAll };

struct CLeftOutCase {
    const char* m_pszCase;
    ERules m_eRules;
    EFolder m_eFolder;
    const char* m_pszName;
    bool m_bFolder;
    bool m_bContentsOnly;
    bool m_bChangesNothing;
};

// /r/proj, /r/proj/build and /r/tagged, a cache's folder; rules "*.o" and "build/cache".
const CLeftOutCase s_cases[] = {
    {"no rules: every event counts", ERules::kNone, EFolder::kProject, "x.o", false, true, false},
    {"a write to a file a name pattern takes", ERules::kAll, EFolder::kProject, "x.o", false, true,
     true},
    {"a left-out name coming or going still counts", ERules::kAll, EFolder::kProject, "x.o", false,
     false, false},
    {"a write to a file no pattern takes", ERules::kAll, EFolder::kProject, "x.c", false, true,
     false},
    {"a path pattern, in the folder it names", ERules::kAll, EFolder::kBuild, "cache", true, true,
     true},
    {"a path pattern, elsewhere", ERules::kAll, EFolder::kProject, "cache", true, true, false},
    {"inside a cache: a write", ERules::kAll, EFolder::kCache, "data", false, true, true},
    {"inside a cache: a new name", ERules::kAll, EFolder::kCache, "data", false, false, true},
    {"inside a cache: its tag", ERules::kAll, EFolder::kCache, "CACHEDIR.TAG", false, true, false},
    {"caches alone leave no file of a normal folder out", ERules::kCachesOnly, EFolder::kProject,
     "x.o", false, true, false},
};

TEST(LeftOutFilterTest, AnEventChangesNothingOnlyWhereTheRulesLeaveItsEntryOut) {
    CKeptTree tree;
    CKeptFolder* pRoot = tree.Reset("/r");
    CKeptFolder* pProject = tree.AddChild(pRoot, "proj");
    CKeptFolder* pBuild = tree.AddChild(pProject, "build");
    CKeptFolder* pCache = tree.AddChild(pRoot, "tagged");
    pCache->m_bCache = true;
    const CKeptFolder* folders[] = {pProject, pBuild, pCache};

    CScanRules cachesOnly;
    cachesOnly.SetExcludeCaches(true);
    CScanRules all = cachesOnly;
    all.AddPattern("*.o");
    all.AddPattern("build/cache");
    const CScanRules rules[] = {CScanRules(), cachesOnly, all};

    for (const CLeftOutCase& test : s_cases) {
        CLeftOutFilter filter;
        filter.SetRules(rules[static_cast<int>(test.m_eRules)]);
        EXPECT_EQ(filter.ChangesNothing(*folders[static_cast<int>(test.m_eFolder)], test.m_pszName,
                                        test.m_bFolder, test.m_bContentsOnly),
                  test.m_bChangesNothing)
            << test.m_pszCase;
    }
}

}  // namespace

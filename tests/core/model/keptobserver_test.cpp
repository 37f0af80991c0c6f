// SPDX-License-Identifier: MIT
#include "model/keptobserver.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "model/keptfolder.h"
#include "model/kepttree.h"

namespace {

// Keeps the path of each folder it is told of, read as it is told: a node already given
// back to the pool would show as a wrong path (or a fault under the sanitizer).
class CRecordingObserver : public CKeptTreeObserver {
public:
    void FolderLeaving(CKeptFolder* pFolder) override {
        EXPECT_TRUE(m_leaving.insert(CKeptTree::PathOf(*pFolder)).second)
            << "told twice of " << CKeptTree::PathOf(*pFolder);
    }
    void TreeCleared() override { ++m_nClears; }

    std::set<std::string> m_leaving;
    int m_nClears = 0;
};

// /r with a/b/c and a sibling s, so that what leaves can be told from what stays.
struct CObservedTree {
    CObservedTree() {
        m_tree.SetObserver(&m_observer);
        m_pRoot = m_tree.Reset("/r");
        m_observer = {};  // the Reset that made the tree is not what a case looks at
        m_pA = m_tree.AddChild(m_pRoot, "a");
        m_pB = m_tree.AddChild(m_pA, "b");
        m_tree.AddChild(m_pB, "c");
        m_pS = m_tree.AddChild(m_pRoot, "s");
    }

    CRecordingObserver m_observer;
    CKeptTree m_tree;
    CKeptFolder* m_pRoot = nullptr;
    CKeptFolder* m_pA = nullptr;
    CKeptFolder* m_pB = nullptr;
    CKeptFolder* m_pS = nullptr;
};

struct CLeavingCase {
    const char* m_pszName;
    std::function<void(CObservedTree&)> m_change;
    std::set<std::string> m_leaving;
    int m_nClears;
};

TEST(KeptObserverTest, IsToldOfEveryFolderThatLeavesAndOfNoOther) {
    const CLeavingCase cases[] = {
        // Removed, a folder is detached before it goes: it reads as a tree of its own.
        {"removing a sub-folder takes everything below it",
         [](CObservedTree& t) { t.m_tree.RemoveChild(t.m_pRoot, t.m_pA); },
         {"a", "a/b", "a/b/c"},
         0},
        // Detached, a folder is still watched: it may come back elsewhere.
        {"a detached folder has not left yet",
         [](CObservedTree& t) { t.m_tree.Detach(t.m_pA, t.m_pB); },
         {},
         0},
        {"a detached folder moved back in stays",
         [](CObservedTree& t) {
             t.m_tree.Detach(t.m_pA, t.m_pB);
             t.m_tree.Attach(t.m_pS, t.m_pB, "moved");
         },
         {},
         0},
        {"a dropped detached folder leaves with its sub-folders",
         [](CObservedTree& t) {
             t.m_tree.Detach(t.m_pA, t.m_pB);
             t.m_tree.Drop(t.m_pB);
         },
         {"b", "b/c"},
         0},
        {"emptying a folder lets go of it and of what was below it",
         [](CObservedTree& t) { t.m_tree.Empty(t.m_pA); },
         {"/r/a", "/r/a/b", "/r/a/b/c"},
         0},
        {"clearing is one word for the whole tree",
         [](CObservedTree& t) { t.m_tree.Clear(); },
         {},
         1},
        {"a reset clears what was kept",
         [](CObservedTree& t) { t.m_tree.Reset("/elsewhere"); },
         {},
         1},
    };
    for (const CLeavingCase& leavingCase : cases) {
        SCOPED_TRACE(leavingCase.m_pszName);
        CObservedTree tree;
        leavingCase.m_change(tree);
        EXPECT_EQ(tree.m_observer.m_leaving, leavingCase.m_leaving);
        EXPECT_EQ(tree.m_observer.m_nClears, leavingCase.m_nClears);
    }
}

TEST(KeptObserverTest, ATreeWithoutObserverStillDropsItsFolders) {
    CObservedTree tree;
    tree.m_tree.SetObserver(nullptr);
    tree.m_tree.RemoveChild(tree.m_pRoot, tree.m_pA);
    tree.m_tree.Clear();
    EXPECT_TRUE(tree.m_observer.m_leaving.empty());
    EXPECT_EQ(tree.m_observer.m_nClears, 0);
    EXPECT_EQ(tree.m_tree.GetRoot(), nullptr);
}

}  // namespace

// SPDX-License-Identifier: MIT
#include "model/usageentrylist.h"

#include <gtest/gtest.h>

namespace {

// Checks that a position handed out by the list names one entry for as long as the list's content
// stands, and nothing afterwards. The tests append entries, keep the returned positions, and look
// them up again after more appends, an in-place replacement, a clearing or a whole assignment.
// Lookups go through GetAt while the position still holds, and through Find, which gives null,
// once it may not.
CUsageEntry Entry(const char* pszName, std::uint64_t nBytes) {
    return CUsageEntry{pszName, nBytes, 0.0, 0};
}

TEST(UsageEntryListTest, PositionsKeepNamingTheirEntryWhateverIsAppended) {
    CUsageEntryList list;
    EXPECT_EQ(list.GetHeadPosition(), 0u);
    const POSITION posFirst = list.AddTail(Entry("/a", 1));
    // The address is kept as well as the position: entries stored in one growing array would move
    // during the 10000 appends below.
    const CUsageEntry* pFirst = &list.GetAt(posFirst);
    for (int i = 0; i < 10000; ++i) {
        list.AddTail(Entry("/x", static_cast<std::uint64_t>(i)));
    }
    EXPECT_EQ(&list.GetAt(posFirst), pFirst);
    EXPECT_EQ(list.GetAt(posFirst).m_strName, "/a");
    EXPECT_EQ(list.GetCount(), 10001);
}

TEST(UsageEntryListTest, IteratesInOrderAndReplacesInPlace) {
    CUsageEntryList list;
    list.AddTail(Entry("/a", 1));
    const POSITION posB = list.AddTail(Entry("/b", 2));
    list.AddTail(Entry("/c", 3));
    list.GetAt(posB) = Entry("/B", 20);

    std::string strOrder;
    // GetNext returns the entry at pos and moves pos on itself, so the loop header has no step. It
    // ends at 0, which is also the head of an empty list.
    for (POSITION pos = list.GetHeadPosition(); pos != 0;) {
        strOrder += list.GetNext(pos).m_strName;
    }
    EXPECT_EQ(strOrder, "/a/B/c");
    EXPECT_EQ(list.GetAt(posB).m_nBytes, 20u);
}

TEST(UsageEntryListTest, RemoveAllVoidsEveryEarlierPosition) {
    CUsageEntryList list;
    const POSITION posOld = list.AddTail(Entry("/old", 1));
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.Find(posOld), nullptr);

    // A new entry at the same index must not be reachable through the old position.
    const POSITION posNew = list.AddTail(Entry("/new", 2));
    EXPECT_FALSE(list.IsValid(posOld));
    EXPECT_EQ(list.Find(posOld), nullptr);
    ASSERT_NE(list.Find(posNew), nullptr);
    EXPECT_EQ(list.Find(posNew)->m_strName, "/new");
    EXPECT_EQ(list.Find(0), nullptr);
}

// A whole result assigned over the one shown must not leave the old rows' positions
// naming the new entries, by copy or by move alike.
TEST(UsageEntryListTest, AssigningVoidsEveryEarlierPosition) {
    for (const bool bMove : {false, true}) {
        SCOPED_TRACE(bMove ? "move" : "copy");
        CUsageEntryList shown;
        // "/old" and "/new" are both the first entry of their list, so a position that held only
        // an index would find "/new" after the assignment.
        const POSITION posOld = shown.AddTail(Entry("/old", 1));
        CUsageEntryList fresh;
        fresh.AddTail(Entry("/new", 2));
        fresh.AddTail(Entry("/newer", 3));
        if (bMove) {
            shown = std::move(fresh);
        } else {
            shown = fresh;
        }
        EXPECT_EQ(shown.Find(posOld), nullptr);
        ASSERT_EQ(shown.GetCount(), 2);
        POSITION pos = shown.GetHeadPosition();
        EXPECT_EQ(shown.GetNext(pos).m_strName, "/new");
        EXPECT_EQ(shown.GetNext(pos).m_strName, "/newer");
        EXPECT_EQ(pos, 0u);
    }
}

}  // namespace

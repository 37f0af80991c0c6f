// SPDX-License-Identifier: MIT
#include "model/resultcomparison.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "files/resultfile.h"

namespace {

using EKind = CResultComparison::EKind;

// The name may also be a full path; one test below relies on that.
CUsageEntry Entry(const std::string& strName, ByteCount nBytes, bool bFolder = false) {
    CUsageEntry entry;
    entry.m_strName = strName;
    entry.m_nBytes = nBytes;
    // Between two kept entries the extra 4096 cancels out, but it shows in stored, new and gone
    // figures: a new entry of 64 bytes would read 4160.
    entry.m_nDiskBytes = nBytes + 4096;  // never what is compared
    entry.m_bFolder = bFolder ? 1 : 0;
    return entry;
}

// Keeps the order given, which decides the order of the gone entries and which of two equal names
// comes first.
CUsageEntryList ListOf(const std::vector<CUsageEntry>& entries) {
    CUsageEntryList list;
    for (const CUsageEntry& entry : entries) {
        list.AddTail(entry);
    }
    return list;
}

// The stored side goes through the result file's own writer and reader, as an opened file.
CUsageEntryList StoredThroughAFile(const std::vector<CUsageEntry>& entries) {
    CScanResult saved;
    saved.m_strFolder = "/data";
    saved.m_entries = ListOf(entries);
    CScanResult loaded;
    // An ASSERT cannot be used in a function that returns a value, so after a failure the test
    // goes on with whatever was loaded.
    EXPECT_EQ(CResultFile::Load(CResultFile::Store(saved), loaded), CResultFile::EFailure::kNone);
    // A member of a local is not moved by a plain return; without std::move the list would be
    // copied.
    return std::move(loaded.m_entries);
}

}  // namespace

TEST(ResultComparisonTest, GrownShrunkNewAndGoneChildren) {
    CResultComparison comparison;
    comparison.Start("/data", StoredThroughAFile({Entry("grown", 100), Entry("shrunk", 5000, true),
                                                  Entry("same", 7), Entry("gone", 300, true),
                                                  Entry("gone too", 0)}));
    ASSERT_TRUE(comparison.IsActive());
    EXPECT_EQ(comparison.GetFolder(), "/data");
    // Listed in another order than the stored side, so matching by position would fail.
    comparison.Match(ListOf(
        {Entry("new", 64), Entry("same", 7), Entry("shrunk", 4000, true), Entry("grown", 1334)}));

    // A change is an amount plus a mark for shrinking: 100 to 1334 is {1234, false}, 5000 to 4000
    // is {1000, true}. A gone child counts as shrunk by all it had, except that one of 0 bytes has
    // no change and so no mark. A new one has 0 stored bytes.
    const struct {
        const char* pszPath;
        EKind eKind;
        CByteChange change;
        ByteCount nStored;
    } cases[] = {
        {"/data/grown", EKind::kKept, {1234, false}, 100},
        {"/data/shrunk", EKind::kKept, {1000, true}, 5000},
        {"/data/same", EKind::kKept, {0, false}, 7},
        {"/data/new", EKind::kNew, {64, false}, 0},
        {"/data/gone", EKind::kGone, {300, true}, 300},
        {"/data/gone too", EKind::kGone, {0, false}, 0},
    };
    for (const auto& c : cases) {
        const CResultComparison::CChange* pChange = comparison.Find(c.pszPath);
        // Must stop the test here, since the pointer is followed right below.
        ASSERT_NE(pChange, nullptr) << c.pszPath;
        EXPECT_EQ(pChange->m_eKind, c.eKind) << c.pszPath;
        EXPECT_EQ(pChange->m_change, c.change) << c.pszPath;
        EXPECT_EQ(pChange->m_nStoredBytes, c.nStored) << c.pszPath;
    }
    EXPECT_EQ(comparison.Find("/data/unknown"), nullptr);

    // The gone ones in the file's order, empty, still a folder where they were one.
    const CUsageEntryList& gone = comparison.GetGone();
    ASSERT_EQ(gone.GetCount(), 2);
    POSITION pos = gone.GetHeadPosition();
    const CUsageEntry first = gone.GetNext(pos);
    const CUsageEntry second = gone.GetNext(pos);
    EXPECT_EQ(first.m_strName, "gone");
    EXPECT_EQ(first.m_bFolder, 1);
    // The row shows 0 bytes now; the 300 it had are found only through Find.
    EXPECT_EQ(first.m_nBytes, ByteCount(0));
    EXPECT_EQ(second.m_strName, "gone too");
    EXPECT_EQ(second.m_bFolder, 0);
}

TEST(ResultComparisonTest, ANewMatchReplacesTheLastAndEndForgetsAll) {
    CResultComparison comparison;
    comparison.Start("/data", ListOf({Entry("a", 10), Entry("b", 20)}));
    comparison.Match(ListOf({Entry("a", 15)}));
    ASSERT_EQ(comparison.GetGone().GetCount(), 1);

    // Matched against the stored list again, not against the last match: a goes from 10 to 5,
    // where the earlier 15 would give a change of 10. The gone list is built anew, so b no longer
    // stands in it.
    comparison.Match(ListOf({Entry("a", 5), Entry("b", 20)}));  // b came back
    EXPECT_TRUE(comparison.GetGone().IsEmpty());
    EXPECT_EQ(comparison.Find("/data/a")->m_change, CByteChange::Between(10, 5));
    EXPECT_EQ(comparison.Find("/data/b")->m_eKind, EKind::kKept);

    comparison.End();
    EXPECT_FALSE(comparison.IsActive());
    EXPECT_EQ(comparison.GetFolder(), "");
    EXPECT_EQ(comparison.Find("/data/a"), nullptr);
    // After End there is no stored side, and Match must do nothing; otherwise a would turn up as
    // new.
    comparison.Match(ListOf({Entry("a", 5)}));
    EXPECT_EQ(comparison.Find("/data/a"), nullptr);
    EXPECT_TRUE(comparison.GetGone().IsEmpty());
}

// Children are matched by their names: a file whose paths differ from the folder's spelling
// (a trailing slash, a moved folder) still matches; the first of two equal names counts.
TEST(ResultComparisonTest, MatchesByNameAndTheFirstOfTwoEqualNamesCounts) {
    CResultComparison comparison;
    comparison.Start("/data",
                     ListOf({Entry("/old/place/x", 40), Entry("/old/place/x", 99), Entry("y", 1)}));
    // Only the last part of the stored path is compared. x is measured from 40, giving a growth of
    // 10; from 99 it would be a shrinkage of 49. The second stored x is not reported as gone
    // either.
    comparison.Match(ListOf({Entry("x", 50), Entry("y", 1)}));
    EXPECT_EQ(comparison.Find("/data/x")->m_change, CByteChange::Between(40, 50));
    EXPECT_EQ(comparison.Find("/data/y")->m_change, CByteChange::Between(1, 1));
    EXPECT_TRUE(comparison.GetGone().IsEmpty());
}

// In signed terms the expected order is -9, -2, 0, 5, 99 and the largest count. The amount is kept
// apart from its direction, so even that last one needs no sign bit.
TEST(ResultComparisonTest, ChangesSortBySignedValue) {
    std::vector<CByteChange> changes = {
        CByteChange::Between(0, 5),  CByteChange::Between(9, 0),
        CByteChange::Between(3, 3),  CByteChange::Between(1, 100),
        CByteChange::Between(10, 8), CByteChange::Between(0, ~ByteCount(0)),
    };
    std::sort(changes.begin(), changes.end());
    const std::vector<CByteChange> expected = {
        {9, true}, {2, true}, {0, false}, {5, false}, {99, false}, {~ByteCount(0), false},
    };
    EXPECT_EQ(changes, expected);
    // Two zero changes from different sizes are equal: neither sorts before the other, as
    // std::sort requires of equal values. Zero is never marked as shrunk, or there would be two
    // kinds of it.
    EXPECT_FALSE(CByteChange::Between(4, 4) < CByteChange::Between(7, 7));
    EXPECT_FALSE(CByteChange::Between(4, 4).m_bShrunk);
}

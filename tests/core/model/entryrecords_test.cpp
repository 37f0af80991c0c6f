// SPDX-License-Identifier: MIT
#include "model/entryrecords.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "model/kepttree.h"

namespace {

// Puts folder entries through their packed record form and checks that nothing is lost. The record
// tests write entries into a CEntryRecords, turn its bytes back into entries with ForEach, and
// compare them by position, so the order of the Add calls is part of each expectation. The last
// test hands such records to a CKeptTree in parts and watches the arena's byte counts around a
// compaction. Decode collects what ForEach reports, in the order it reports it.
std::vector<CKeptEntry> Decode(std::string_view records) {
    std::vector<CKeptEntry> entries;
    CEntryRecords::ForEach(records.data(), records.size(),
                           [&](const CKeptEntry& entry) { entries.push_back(entry); });
    return entries;
}

// Size and allocated space are neighbours of the same type, so swapped arguments would compile.
// The executable bit is not set here; the test that needs it sets it on a copy.
CEntryStat Stat(EEntryKind eKind, std::uint64_t nBytes, std::uint64_t nAllocated,
                std::int64_t nModified, std::uint64_t nLinks = 1, CFolderIdentity identity = {}) {
    CEntryStat stat;
    stat.m_eKind = eKind;
    stat.m_nBytes = nBytes;
    stat.m_nAllocated = nAllocated;
    stat.m_nModified = nModified;
    stat.m_nLinks = nLinks;
    stat.m_identity = identity;
    return stat;
}

TEST(EntryRecordsTest, EveryFigureComesBackExactlyAtItsLimits) {
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    // The longest name a directory entry may have on Linux, 255 bytes, so that a length kept too
    // narrowly would show.
    const std::string strLongest(NAME_MAX, 'n');
    // Several cases sit on either side of the size rounded up to whole 4096-byte blocks. 20,000
    // bytes fill five blocks, 20,480. At the top, kMax - 8190 rounds up to kMax - 4095, the last
    // multiple of 4096 that 64 bits hold; kMax itself could not be rounded up without wrapping to
    // zero. 8192 bytes in 4096, or none in 4096, are cases where rounding gives the wrong answer
    // and the allocated figure has to be carried by itself.
    const struct {
        std::string strName;
        CEntryStat stat;
    } cases[] = {
        {"empty", Stat(EEntryKind::kFile, 0, 0, 0)},
        {"sparse", Stat(EEntryKind::kFile, 1ull << 63, 4096, 1'766'000'000)},
        {"huge",
         Stat(EEntryKind::kFile, kMax, kMax / 512 * 512, std::numeric_limits<std::int64_t>::max())},
        {"before 1970", Stat(EEntryKind::kFile, 1, 512, -86'400)},
        {"earliest", Stat(EEntryKind::kOther, 0, 0, std::numeric_limits<std::int64_t>::min())},
        {"link", Stat(EEntryKind::kLink, 11, 0, 1'700'000'000)},
        {strLongest, Stat(EEntryKind::kFile, 12345, 16384, 1'700'000'001)},
        {"named twice", Stat(EEntryKind::kFile, 7, 4096, 5, 3, {kMax, kMax - 1})},
        {"caf\xe9", Stat(EEntryKind::kFile, 1, 0, 2)},
        {"rounded", Stat(EEntryKind::kFile, 20'000, 20'480, 2)},
        {"rounded at the top", Stat(EEntryKind::kFile, kMax - 8190, kMax - 4095, 2)},
        {"a block short", Stat(EEntryKind::kFile, 8192, 4096, 3)},
        {"empty, a block taken", Stat(EEntryKind::kFile, 0, 4096, 3)},
    };
    // All cases share one buffer: a record whose length is read wrongly also spoils those behind
    // it, which separate buffers would hide.
    CEntryRecords records;
    for (const auto& c : cases) {
        records.AddStated(c.strName, c.stat);
    }
    records.AddFolder("sub");
    records.AddExcluded("cache", EEntryKind::kFolder);
    records.AddExcluded("core.1", EEntryKind::kFile);
    records.AddOtherDevice("mnt");
    // A full set of figures behind three excluded records: were their length misjudged, this name,
    // size or time would come out wrong.
    records.AddStated("after", Stat(EEntryKind::kFile, 3, 4096, 9));
    records.AddUnstatable("closed");

    const std::vector<CKeptEntry> entries = Decode(records.Get());
    // The six are sub, cache, core.1, mnt, after and closed. It has to be an ASSERT, as the code
    // below indexes up to this count.
    ASSERT_EQ(entries.size(), std::size(cases) + 6);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const CEntryStat& stat = cases[i].stat;
        const CKeptEntry& entry = entries[i];
        SCOPED_TRACE(cases[i].strName);
        // Compared as bytes: "caf\xe9" is not valid UTF-8 and must come back unchanged all the
        // same.
        EXPECT_EQ(entry.m_name, cases[i].strName);
        EXPECT_EQ(entry.m_eKind, stat.m_eKind);
        EXPECT_FALSE(entry.m_bUnstatable);
        EXPECT_EQ(entry.m_nBytes, stat.m_nBytes);
        EXPECT_EQ(entry.m_nAllocated, stat.m_nAllocated);
        EXPECT_EQ(entry.m_nModified, stat.m_nModified);
        EXPECT_EQ(entry.m_nLinks, stat.m_nLinks);
        // Cases that give no identity expect the default one back. "named twice" uses two
        // different numbers, so that a swap of its halves would fail.
        EXPECT_EQ(entry.m_identity, stat.m_identity);
    }
    EXPECT_EQ(entries[std::size(cases)].m_name, "sub");
    EXPECT_TRUE(entries[std::size(cases)].IsFolder());
    EXPECT_FALSE(entries[std::size(cases)].m_bExcluded);
    // Excluded entries keep their kind and have no figures; the record after them reads whole.
    const CKeptEntry& cache = entries[std::size(cases) + 1];
    const CKeptEntry& core = entries[std::size(cases) + 2];
    const CKeptEntry& mnt = entries[std::size(cases) + 3];
    // Both cache and mnt are excluded folders; only the other-device mark tells them apart, so it
    // is checked as absent here and present on mnt.
    EXPECT_TRUE(cache.m_bExcluded && cache.IsFolder() && !cache.m_bOtherDevice);
    EXPECT_TRUE(core.m_bExcluded && core.m_eKind == EEntryKind::kFile && core.m_nBytes == 0);
    EXPECT_TRUE(mnt.m_bExcluded && mnt.IsFolder() && mnt.m_bOtherDevice);
    EXPECT_EQ(entries[std::size(cases) + 4].m_name, "after");
    EXPECT_EQ(entries[std::size(cases) + 4].m_nBytes, 3u);
    EXPECT_EQ(entries[std::size(cases) + 4].m_nModified, 9);
    EXPECT_EQ(entries.back().m_name, "closed");
    EXPECT_TRUE(entries.back().m_bUnstatable);
    // The entry before this one has 3 bytes; a zero here shows that its figures are not carried
    // over.
    EXPECT_EQ(entries.back().m_nBytes, 0u);
}

// The executable bit rides in the first byte with the other marks: each kind of record
// that carries figures reads back whole with it and without it, and copying a record (as a
// compaction does) keeps it. Only regular files keep it.
TEST(EntryRecordsTest, TheExecutableBitComesBackWithoutTouchingAnyOtherFigure) {
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    // The four files differ in how space relates to size: equal to the size rounded up (20,000 in
    // 20,480), none at all, fewer blocks than the size needs (8192 in 4096), and several links
    // with an identity.
    const struct {
        const char* pszName;
        CEntryStat stat;
        bool bKept;  // the bit comes back
    } cases[] = {
        {"rounded", Stat(EEntryKind::kFile, 20'000, 20'480, 1'766'000'000), true},
        {"no blocks", Stat(EEntryKind::kFile, 5, 0, 2), true},
        {"blocks written", Stat(EEntryKind::kFile, 8192, 4096, -86'400), true},
        {"named twice", Stat(EEntryKind::kFile, kMax, 4096, 5, 3, {kMax, kMax - 1}), true},
        {"link", Stat(EEntryKind::kLink, 11, 0, 7), false},
        {"device", Stat(EEntryKind::kOther, 0, 0, 8), false},
    };
    // Size of the records from the pass without the bit. The loop must therefore run false before
    // true; the other way round the comparison would be against zero.
    std::size_t nWithout = 0;
    for (const bool bExecutable : {false, true}) {
        CEntryRecords records;
        for (const auto& c : cases) {
            CEntryStat stat = c.stat;
            // Set on the link and the device too, so that the writer is shown to drop it where
            // bKept is false.
            stat.m_bExecutable = bExecutable;
            records.AddStated(c.pszName, stat);
        }
        records.AddUnstatable("closed");
        records.AddExcluded("skipped", EEntryKind::kFile);
        CEntryRecords copied;
        for (const CKeptEntry& entry : Decode(records.Get())) {
            // Add takes any decoded entry, also the unstatable and the excluded one, and has to
            // choose the same form of record again by itself.
            copied.Add(entry);
        }
        // Equal byte for byte, not just in meaning: repeated copying can then neither grow the
        // records nor change them.
        EXPECT_EQ(copied.Get(), records.Get());
        const std::vector<CKeptEntry> entries = Decode(copied.Get());
        ASSERT_EQ(entries.size(), std::size(cases) + 2);
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const CEntryStat& stat = cases[i].stat;
            const CKeptEntry& entry = entries[i];
            SCOPED_TRACE(std::string(cases[i].pszName) + (bExecutable ? " +x" : ""));
            EXPECT_EQ(entry.m_bExecutable, bExecutable && cases[i].bKept);
            EXPECT_EQ(entry.m_name, cases[i].pszName);
            EXPECT_EQ(entry.m_eKind, stat.m_eKind);
            EXPECT_FALSE(entry.m_bUnstatable || entry.m_bExcluded);
            EXPECT_EQ(entry.m_nBytes, stat.m_nBytes);
            EXPECT_EQ(entry.m_nAllocated, stat.m_nAllocated);
            EXPECT_EQ(entry.m_nModified, stat.m_nModified);
            EXPECT_EQ(entry.m_nLinks, stat.m_nLinks);
            EXPECT_EQ(entry.m_identity, stat.m_identity);
        }
        EXPECT_TRUE(entries[std::size(cases)].m_bUnstatable);
        EXPECT_TRUE(entries.back().m_bExcluded);
        // Neither record was given a stat, so a bit seen here in the second pass could only have
        // leaked from another record.
        EXPECT_FALSE(entries[std::size(cases)].m_bExecutable || entries.back().m_bExecutable);
        // The bit costs a kept entry nothing.
        if (bExecutable) {
            EXPECT_EQ(records.Get().size(), nWithout);
        }
        nWithout = records.Get().size();
    }
}

// Files made together, each in its blocks: a name and a handful of bytes each.
TEST(EntryRecordsTest, CommonFilesTakeLittleMoreThanTheirNames) {
    CEntryRecords records;
    for (int i = 0; i < 10; ++i) {
        records.AddStated("report" + std::to_string(i) + ".txt",
                          Stat(EEntryKind::kFile, 20'000 + i, 20'480, 1'766'000'000));
    }
    // Each name has 11 bytes: "report", one digit and ".txt". The bound comes to 10 * 17 + 3 = 173
    // bytes, of which 110 are names. All sizes, 20,000 to 20,009, round up to the same 20,480.
    EXPECT_LE(records.Get().size(), 10 * (2 + 11 + 3 + 1) + 3u);
}

// Parts of one folder's listing come from several workers in any order; what is read again
// leaves its old records behind until a compaction gives their room back.
TEST(KeptTreeEntriesTest, PartsKeepListingOrderAndCompactionKeepsWhatIsUsed) {
    // Number i serves as name, size and time alike, so the reader below can check an entry against
    // itself without knowing which part it came from.
    auto records = [](int nFirst, int nCount) {
        CEntryRecords records;
        for (int i = nFirst; i < nFirst + nCount; ++i) {
            records.AddStated("file" + std::to_string(i), Stat(EEntryKind::kFile, i, 0, i));
        }
        return records;
    };
    // Returns the sizes in the order the tree lists them, which makes both order and completeness
    // visible to the caller.
    auto names = [](const CKeptFolder& folder) {
        std::vector<std::uint64_t> sizes;
        CKeptTree::ForEachEntry(folder, [&](const CKeptEntry& entry) {
            EXPECT_EQ(entry.m_name, "file" + std::to_string(entry.m_nBytes));
            EXPECT_EQ(entry.m_nModified, static_cast<std::int64_t>(entry.m_nBytes));
            sizes.push_back(entry.m_nBytes);
        });
        return sizes;
    };
    CKeptTree tree;
    CKeptFolder* pRoot = tree.Reset("/r");
    CKeptFolder* pChurn = tree.AddChild(pRoot, "churn");
    // The second argument is the part's place in the listing. Places 2, 0 and 1 arrive in that
    // order, yet the listing must read 0, 1, 2.
    tree.AddEntries(pRoot, 2, records(2, 1));
    tree.AddEntries(pRoot, 0, records(0, 1));
    tree.AddEntries(pRoot, 1, records(1, 1));
    constexpr int kMany = 40'000;  // over a megabyte: a chunk of its own
    for (int nRead = 0; nRead < 16; ++nRead) {
        // Without the drop, the new part would join the old ones instead of replacing them. The
        // first round has nothing to drop, so 16 rounds leave 15 dead sets.
        tree.DropEntries(pChurn);
        tree.AddEntries(pChurn, 0, records(nRead, kMany));
    }
    const std::size_t nUsed = tree.GetArena().GetUsedBytes();
    // The 15 dead sets are each about as large as the live one, so about 15 times nUsed is
    // expected; half of that leaves a wide margin.
    EXPECT_GT(tree.GetArena().GetDroppedBytes(), 15 * nUsed / 2);

    tree.CompactEntries();
    EXPECT_EQ(tree.GetArena().GetDroppedBytes(), 0u);
    // The root's three runs are one now: two headers less.
    EXPECT_LE(tree.GetArena().GetUsedBytes(), nUsed - 2 * sizeof(CEntryRun));
    // The lower bound: shedding more than a few headers would mean that live records were lost.
    EXPECT_GE(tree.GetArena().GetUsedBytes(), nUsed - 64);
    EXPECT_EQ(names(*pRoot), (std::vector<std::uint64_t>{0, 1, 2}));
    const std::vector<std::uint64_t> churned = names(*pChurn);
    ASSERT_EQ(churned.size(), std::size_t{kMany});
    // The last round started at 15, so the files run from 15 to 40,014; any other start would be a
    // dropped set come back.
    EXPECT_EQ(churned.front(), 15u);
    EXPECT_EQ(churned.back(), 15u + kMany - 1);
}

}  // namespace

// SPDX-License-Identifier: MIT
#include "files/resultfile.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "base/path.h"
#include "core/support/hexbytes.h"

namespace {

using EFailure = CResultFile::EFailure;

// A result as its file holds it: each entry named by its record, the whole path.
struct CResultData {
    std::string m_strFolder;
    std::uint64_t m_nTotalBytes = 0;
    std::vector<CUsageEntry> m_entries;
};

// The row a scan of strFolder would hold for strPath: its name when it is a child of the
// folder, else the whole path.
CUsageEntry RowOf(const std::string& strFolder, CUsageEntry entry) {
    // Works out how a scan would keep this entry. Folder "/data" with record "/data/a" gives the
    // row "a", while a record from elsewhere stays as it is and is flagged instead. Expected data
    // can then be written with whole paths throughout.
    const std::string strPrefix = FolderPrefix(strFolder);
    const std::string strName =
        entry.m_strName.starts_with(strPrefix) ? entry.m_strName.substr(strPrefix.size()) : "";
    // An empty name means that the record lies outside the folder or is the bare prefix itself. A
    // slash left in the name means something deeper than a child. Neither can be shown as a plain
    // name, so both keep the whole path.
    if (strName.empty() || strName.find('/') != std::string::npos) {
        entry.m_bWholePath = true;
    } else {
        entry.m_strName = strName;
    }
    return entry;
}

// Replaces folder, total and rows, so one result can be filled again and again. m_nEntryCount and
// m_dMaxPermille are left as they are; FillBefore sets them itself.
void Fill(CScanResult& result, const CResultData& data) {
    result.m_strFolder = data.m_strFolder;
    result.m_nTotalBytes = data.m_nTotalBytes;
    result.m_entries.RemoveAll();
    for (const CUsageEntry& entry : data.m_entries) {
        result.m_entries.AddTail(RowOf(data.m_strFolder, entry));
    }
}

std::vector<CUsageEntry> EntriesOf(const CScanResult& result) {
    std::vector<CUsageEntry> entries;
    // GetNext returns the row at pos and moves pos on; a position of 0 marks the end, so an empty
    // list never enters the loop.
    for (POSITION pos = result.m_entries.GetHeadPosition(); pos != 0;) {
        entries.push_back(result.m_entries.GetNext(pos));
    }
    return entries;
}

// Shares compare bit for bit, so that a NaN must come back as the same NaN.
void ExpectEntries(const CScanResult& result, const std::vector<CUsageEntry>& expected,
                   const std::string& strWhat) {
    const std::vector<CUsageEntry> entries = EntriesOf(result);
    // The sizes must agree before the loop indexes expected. A failed ASSERT leaves this helper
    // alone; the calling test runs on.
    ASSERT_EQ(entries.size(), expected.size()) << strWhat;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // PathOf turns a row back into its whole path, so the expected entries match whether the
        // row holds a bare name or a path.
        EXPECT_EQ(result.PathOf(entries[i]), expected[i].m_strName) << strWhat << " #" << i;
        EXPECT_EQ(entries[i].m_nBytes, expected[i].m_nBytes) << strWhat << " #" << i;
        // The bit patterns also tell -0.0 from 0.0, which == would take as equal.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(entries[i].m_dPermille),
                  std::bit_cast<std::uint64_t>(expected[i].m_dPermille))
            << strWhat << " #" << i;
        // Compared as a number and not as true or false, since flags such as 7 and -1 must come
        // back unchanged.
        EXPECT_EQ(entries[i].m_bFolder, expected[i].m_bFolder) << strWhat << " #" << i;
    }
}

// Leaves m_nEntryCount and m_dMaxPermille unchecked; tests that care about them compare them on
// their own.
void ExpectResult(const CScanResult& result, const CResultData& expected,
                  const std::string& strWhat) {
    EXPECT_EQ(result.m_strFolder, expected.m_strFolder) << strWhat;
    EXPECT_EQ(result.m_nTotalBytes, expected.m_nTotalBytes) << strWhat;
    ExpectEntries(result, expected.m_entries, strWhat);
}

// What a result holds before a load, so that a test sees what the load changed.
const CResultData s_before = {"/before", 77, {{"/before/x", 1, 2.0, 1}, {"/before/y", 3, 4.0, 0}}};
// Neither this nor the share below fits s_before, which has two entries and a largest share of
// 4.0. A load that worked the two fields out afresh would therefore be noticed.
constexpr std::int32_t s_nEntryCountBefore = 5;
constexpr double s_dMaxPermilleBefore = 2.5;

void FillBefore(CScanResult& result) {
    Fill(result, s_before);
    result.m_nEntryCount = s_nEntryCountBefore;
    result.m_dMaxPermille = s_dMaxPermilleBefore;
}

// Store and Load are each held against the same fixed bytes. A mistake made alike in both would
// survive a round trip but fails here. In the last case the total 0x0102030405060708 has eight
// different bytes, so a wrong byte order shows at once.
TEST(ResultFile, StoresAndLoadsGoldenBytes) {
    const struct {
        const char* m_pszName;
        CResultData m_data;
        const char* m_pszHex;
    } cases[] = {
        {"one file",
         {"C:\\A", 10, {{"C:\\A\\f.txt", 10, 1000.0, 0}}},
         "01 00 00 00  04 43 3A 5C 41  0A 00 00 00 00 00 00 00"
         "  0A 43 3A 5C 41 5C 66 2E 74 78 74  0A 00 00 00 00 00 00 00"
         "  00 00 00 00 00 40 8F 40  00 00 00 00"},
        {"empty",
         {"C:\\Data", 0, {}},
         "00 00 00 00  07 43 3A 5C 44 61 74 61  00 00 00 00 00 00 00 00"},
        {"a folder and a file",
         {"/d", 0x0102030405060708, {{"/d/s", 3, 750.0, 1}, {"/d/t", 1, 250.0, 0}}},
         "02 00 00 00  02 2F 64  08 07 06 05 04 03 02 01"
         "  04 2F 64 2F 73  03 00 00 00 00 00 00 00  00 00 00 00 00 70 87 40  01 00 00 00"
         "  04 2F 64 2F 74  01 00 00 00 00 00 00 00  00 00 00 00 00 40 6F 40  00 00 00 00"},
    };
    for (const auto& goldenCase : cases) {
        CScanResult stored;
        Fill(stored, goldenCase.m_data);
        EXPECT_EQ(CResultFile::Store(stored), HexBytes(goldenCase.m_pszHex))
            << goldenCase.m_pszName;

        CScanResult loaded;
        // The result starts with two old rows, so a load that appended to them, or left them in
        // place for the empty case, would fail.
        FillBefore(loaded);
        EXPECT_EQ(CResultFile::Load(HexBytes(goldenCase.m_pszHex), loaded), EFailure::kNone);
        ExpectResult(loaded, goldenCase.m_data, goldenCase.m_pszName);
        // Load leaves these two fields alone, so they still hold the 5 and 2.5 from FillBefore.
        EXPECT_EQ(loaded.m_nEntryCount, s_nEntryCountBefore) << goldenCase.m_pszName;
        EXPECT_EQ(loaded.m_dMaxPermille, s_dMaxPermilleBefore) << goldenCase.m_pszName;
    }
}

TEST(ResultFile, RoundTripKeepsEveryByteAndValue) {
    // The paths hold bytes that are not valid UTF-8, and one name runs past 70000 bytes, more than
    // a 16-bit length can count. The last entry has no name at all; RowOf flags it as a whole
    // path, so PathOf must give back the empty string.
    const CResultData data = {
        "/srv/caf\xE9/\xFF\xFE",
        std::numeric_limits<std::uint64_t>::max(),
        {{"/srv/caf\xE9/\xFF\xFE/\x80\x81", 0, std::numeric_limits<double>::quiet_NaN(), 7},
         {"/srv/caf\xE9/\xFF\xFE/" + std::string(70000, 'n'), 1, -0.0, -1},
         {"", std::numeric_limits<std::uint64_t>::max(), 1e300, 0}}};
    CScanResult stored;
    Fill(stored, data);
    const std::string strBytes = CResultFile::Store(stored);

    CScanResult loaded;
    FillBefore(loaded);
    ASSERT_EQ(CResultFile::Load(strBytes, loaded), EFailure::kNone);
    ExpectResult(loaded, data, "round trip");
    // Storing what was loaded must give the same bytes, which also covers how the rows are kept in
    // memory.
    EXPECT_EQ(CResultFile::Store(loaded), strBytes);
}

// A row holds its name alone, however long the folder's path; a record that is not a child
// of the file's folder keeps its whole path, so that it shows and saves again as it was.
TEST(ResultFile, RecordsOfChildrenLoadAsNamesAndOthersKeepTheirWholePath) {
    const std::string strLong =
        JoinPath(JoinPath("/", std::string(250, 'l')), std::string(3600, 'm'));
    const struct {
        std::string m_strFolder;
        std::string m_strRecord;
        const char* m_pszName;  // nullptr: the whole record
    } cases[] = {
        {"/d", "/d/a", "a"},
        {"/d/", "/d/a", "a"},
        {"/", "/a", "a"},
        {"", "/a", "a"},
        {strLong, strLong + "/f00001", "f00001"},
        {"/d", "/d/a/b", nullptr},
        {"/d", "/d/", nullptr},
        {"/d", "/d", nullptr},
        {"/d", "/dx", nullptr},
        {"/d", "/e/x", nullptr},
        {"/d", "x", nullptr},
        {"/d", "", nullptr},
        {"C:\\A", "C:\\A\\f.txt", nullptr},
    };
    for (const auto& c : cases) {
        const std::string strWhat =
            c.m_strRecord.substr(0, 40) + " in " + c.m_strFolder.substr(0, 40);
        CScanResult stored;
        stored.m_strFolder = c.m_strFolder;
        // The record goes in flagged as a whole path and without RowOf, so the split into folder
        // and name that is checked below is the work of Load alone.
        stored.m_entries.AddTail(CUsageEntry{.m_strName = c.m_strRecord, .m_bWholePath = true});
        const std::string strBytes = CResultFile::Store(stored);

        CScanResult loaded;
        ASSERT_EQ(CResultFile::Load(strBytes, loaded), EFailure::kNone) << strWhat;
        // Stops before GetAt is called with the head position of an empty list.
        ASSERT_EQ(loaded.m_entries.GetCount(), 1) << strWhat;
        const CUsageEntry& entry = loaded.m_entries.GetAt(loaded.m_entries.GetHeadPosition());
        const std::string strName = c.m_pszName != nullptr ? c.m_pszName : c.m_strRecord;
        EXPECT_EQ(entry.m_strName, strName) << strWhat;
        EXPECT_EQ(entry.m_bWholePath, c.m_pszName == nullptr) << strWhat;
        // Whatever form the row took, its path must be the record again: "a" in folder "/d/" gives
        // "/d/a", with no doubled slash.
        EXPECT_EQ(loaded.PathOf(entry), c.m_strRecord) << strWhat;
        // A name cut out of the long path in place would keep room for more than 3800 bytes. For
        // "f00001" the bound is 6 + 32 = 38, which leaves slack for the small buffer inside a
        // string.
        EXPECT_LT(entry.m_strName.capacity(), strName.size() + 32) << strWhat;  // no folder
        EXPECT_EQ(CResultFile::Store(loaded), strBytes) << strWhat;
    }
}

// Every proper prefix of a file ends inside a field; the entries read whole stay, and the
// folder and total change only once read in full.
TEST(ResultFile, FileCutOffAtEveryLengthFailsAtTheEndOfData) {
    // The middle name is 306 bytes long, more than one length byte can count, so some cuts fall
    // inside a longer length field too.
    const CResultData data = {"/data",
                              300,
                              {{"/data/a", 100, 333.0, 1},
                               {"/data/" + std::string(300, 'b'), 100, 333.0, 0},
                               {"/data/c", 100, 334.0, 0}}};
    CScanResult stored;
    Fill(stored, data);
    const std::string strBytes = CResultFile::Store(stored);
    // A file's size does not depend on its count, so storing the first k entries gives
    // the offset where entry k ends.
    std::vector<std::size_t> recordEnds;
    // Runs to k == size, which gives four offsets for three entries: the end of the header, then
    // the end of each record.
    for (std::size_t k = 0; k <= data.m_entries.size(); ++k) {
        CResultData first = data;
        first.m_entries.resize(k);
        Fill(stored, first);
        recordEnds.push_back(CResultFile::Store(stored).size());
    }
    // Four bytes of count, one length byte and the five of "/data" end at 10; the total takes
    // eight more and ends at 18. The two ASSERTs check this sum and the offsets against real files
    // before the loop relies on them.
    const std::size_t nFolderEnd = 4 + 1 + data.m_strFolder.size();
    ASSERT_EQ(recordEnds.front(), nFolderEnd + 8);
    ASSERT_EQ(recordEnds.back(), strBytes.size());

    // Starts at no bytes at all and stops one short of the whole file, which would load.
    for (std::size_t nLength = 0; nLength < strBytes.size(); ++nLength) {
        CScanResult loaded;
        FillBefore(loaded);
        const EFailure eFailure = CResultFile::Load(strBytes.substr(0, nLength), loaded);
        const std::string strWhat = "cut at " + std::to_string(nLength);
        ASSERT_EQ(eFailure, EFailure::kEndOfData) << strWhat;
        // A cut at 9 leaves "/before"; a cut at 10 already gives "/data", while the total stays 77
        // until the cut reaches 18.
        EXPECT_EQ(loaded.m_strFolder,
                  nLength >= nFolderEnd ? data.m_strFolder : s_before.m_strFolder)
            << strWhat;
        EXPECT_EQ(loaded.m_nTotalBytes,
                  nLength >= nFolderEnd + 8 ? data.m_nTotalBytes : s_before.m_nTotalBytes)
            << strWhat;
        std::size_t nWhole = 0;
        // Counts the records that end at or before the cut. The first takes 28 bytes and ends at
        // 46, so a cut at 45 keeps none and a cut at 46 keeps one. Testing nWhole + 1 first keeps
        // the index inside recordEnds.
        while (nWhole + 1 < recordEnds.size() && recordEnds[nWhole + 1] <= nLength) {
            ++nWhole;
        }
        // Even a cut at 0 expects no rows, so the old ones go before anything is read, unlike the
        // old folder and total.
        ExpectEntries(loaded, {data.m_entries.begin(), data.m_entries.begin() + nWhole}, strWhat);
        EXPECT_EQ(loaded.m_nEntryCount, s_nEntryCountBefore) << strWhat;
        EXPECT_EQ(loaded.m_dMaxPermille, s_dMaxPermilleBefore) << strWhat;
    }
}

TEST(ResultFile, LengthAboveTheLimitFailsToOpen) {
    // Two bytes of text follow the length, so a load that tried to read the string would report
    // kEndOfData. Expecting kTooLarge shows that the length is judged first.
    const char* pszTooLong = "FF FF FF FF FF FF FF 00 00 00 80 00 00 00 00  61 62";
    const struct {
        const char* m_pszName;
        std::string m_strBytes;
        // Records read whole before the bad length stay. The first case expects 0 and not 2, as
        // the rows from FillBefore are gone.
        std::size_t m_nEntriesKept;
    } cases[] = {
        {"in the folder", HexBytes("01 00 00 00") + HexBytes(pszTooLong), 0},
        {"in the second name",
         HexBytes(
             "02 00 00 00  02 2F 64  00 00 00 00 00 00 00 00"
             "  04 2F 64 2F 61  00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00  00 00 00 00") +
             HexBytes(pszTooLong),
         1},
    };
    for (const auto& tooLongCase : cases) {
        CScanResult loaded;
        FillBefore(loaded);
        const EFailure eFailure = CResultFile::Load(tooLongCase.m_strBytes, loaded);
        EXPECT_EQ(eFailure, EFailure::kTooLarge) << tooLongCase.m_pszName;
        EXPECT_EQ(loaded.m_entries.GetCount(),
                  static_cast<std::int32_t>(tooLongCase.m_nEntriesKept))
            << tooLongCase.m_pszName;
    }
}

TEST(ResultFile, LoadsWideStringsAsUtf8) {
    // Folder "/é" and entry "/é/あ" in the wide form, 16-bit lengths in the second.
    const std::string strBytes = HexBytes(
        "01 00 00 00  FF FE FF 02 2F 00 E9 00  05 00 00 00 00 00 00 00"
        "  FF FE FF FF 04 00 2F 00 E9 00 2F 00 42 30  05 00 00 00 00 00 00 00"
        "  00 00 00 00 00 40 8F 40  00 00 00 00");
    CScanResult loaded;
    ASSERT_EQ(CResultFile::Load(strBytes, loaded), EFailure::kNone);
    // "/é" is two 16-bit units in the file but three bytes here. The total after it comes out
    // right only if the load steps over the string by its size in the file.
    ExpectResult(loaded, {"/\xC3\xA9", 5, {{"/\xC3\xA9/\xE3\x81\x82", 5, 1000.0, 0}}}, "wide");
}

// 30 bytes that claim two billion entries: the load must run into the end of the data, not
// reserve room for them (which would fail for want of memory instead).
TEST(ResultFile, HugeCountRunsIntoTheEndOfData) {
    const std::string strBytes = HexBytes(
        "00 94 35 77  04 43 3A 5C 41  0A 00 00 00 00 00 00 00  04 61 62 63 64  01 00 00 00 00 00 "
        "00 00");
    // The count, folder and total take 17 bytes, and the name and size of the first record the
    // other 13. The data thus ends before that record's share, and no row is kept.
    ASSERT_EQ(strBytes.size(), 30u);
    CScanResult loaded;
    EXPECT_EQ(CResultFile::Load(strBytes, loaded), EFailure::kEndOfData);
    ExpectResult(loaded, {"C:\\A", 10, {}}, "huge count");
}

TEST(ResultFile, CountOfZeroOrLessReadsNoRecords) {
    const std::string strRest = HexBytes(
        "02 2F 64  09 00 00 00 00 00 00 00"
        "  04 2F 64 2F 61  09 00 00 00 00 00 00 00  00 00 00 00 00 40 8F 40  00 00 00 00");
    // The last two counts are negative as signed 32-bit numbers. Read as unsigned they would be
    // huge, and the load would take the one record and then fail with kEndOfData.
    for (const char* pszCount : {"00 00 00 00", "FF FF FF FF", "00 00 00 80"}) {
        CScanResult loaded;
        FillBefore(loaded);
        EXPECT_EQ(CResultFile::Load(HexBytes(pszCount) + strRest, loaded), EFailure::kNone);
        // The record that follows is left unread, and the rows from before the load are gone as
        // well.
        ExpectResult(loaded, {"/d", 9, {}}, pszCount);
    }
}

TEST(ResultFile, TakesValuesAsStoredAndIgnoresTrailingBytes) {
    // Total 1 for two entries of 10 bytes, shares 5000.0 and -1.0, flags 7 and -1, and
    // three bytes after the last record.
    const std::string strBytes = HexBytes(
        "02 00 00 00  02 2F 64  01 00 00 00 00 00 00 00"
        "  04 2F 64 2F 61  0A 00 00 00 00 00 00 00  00 00 00 00 00 88 B3 40  07 00 00 00"
        "  04 2F 64 2F 62  0A 00 00 00 00 00 00 00  00 00 00 00 00 00 F0 BF  FF FF FF FF"
        "  DE AD 01");
    CScanResult loaded;
    FillBefore(loaded);
    ASSERT_EQ(CResultFile::Load(strBytes, loaded), EFailure::kNone);
    ExpectResult(loaded, {"/d", 1, {{"/d/a", 10, 5000.0, 7}, {"/d/b", 10, -1.0, -1}}}, "unchecked");
    // Two rows came in with a largest share of 5000.0, yet both fields keep their old values.
    // Whoever loads a file has to bring them up to date.
    EXPECT_EQ(loaded.m_nEntryCount, s_nEntryCountBefore);
    EXPECT_EQ(loaded.m_dMaxPermille, s_dMaxPermilleBefore);
}

}  // namespace

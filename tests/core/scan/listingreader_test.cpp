// SPDX-License-Identifier: MIT
#include "scan/listingreader.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/support/fakefolderlisting.h"

namespace {

// Notes what the listing's own part was asked to do.
struct CNotingReader {
    // The names are copied into strings, so they can be compared after ReadFolder has freed its
    // batch buffer.
    std::vector<std::string> m_folders;
    std::vector<std::string> m_linkedFiles;
    void Folder(const CListedEntry& entry) { m_folders.emplace_back(entry.m_pszName); }
    void LinkedFile(const CListedEntry& entry) { m_linkedFiles.emplace_back(entry.m_pszName); }
};

// What one reading of a folder gave. The records' bytes belong to a local of ReadFolder, so once
// it has returned a record's flags and kind may be used but not its m_name; m_names holds the
// copies for that.
struct CRead {
    CListingSums m_sums;
    CNotingReader m_reader;
    std::vector<CKeptEntry> m_records;
    std::vector<std::string> m_names;  // of the records, which point into the records' bytes
};

// Reads one folder the way a caller of CListingReader does: open it, work out its rules, pass each
// listed entry to Take, close it. Take adds to the sums, stores a record if asked to, and hands
// folders and linked files to the noting reader. The records are unpacked only at the end, when no
// more can be added.
CRead ReadFolder(CFakeFolderListing& listing, const std::string& strFolder,
                 const CScanRules* pRules, bool bRecords) {
    CRead read;
    const int nHandle = listing.OpenFolder(CFolderListing::kNoFolder, strFolder.c_str());
    EXPECT_GE(nHandle, 0);
    // Must outlive ReadAll, which gets a pointer into it. It is empty when pRules is null, and
    // ReadAll then gets a null pointer as well.
    const std::optional<CFolderRules> rules =
        CListingReader::RulesAt(listing, nHandle, pRules, "/", [&] { return strFolder; });
    auto pBuffer = std::make_unique<char[]>(CFolderReader::kBatchBytes);
    CEntryRecords records;
    CFolderReader::ReadAll(listing, nHandle, pBuffer.get(), rules ? &*rules : nullptr, nullptr,
                           [&](CListedEntry& entry) {
                               CListingReader::Take(entry, read.m_sums,
                                                    bRecords ? &records : nullptr, read.m_reader);
                               return true;
                           });
    listing.CloseFolder(nHandle);
    // With bRecords false nothing was stored, so this visits nothing and both lists stay empty.
    CEntryRecords::ForEach(records.Get().data(), records.Get().size(), [&](const CKeptEntry& e) {
        read.m_records.push_back(e);
        read.m_names.emplace_back(e.m_name);
    });
    return read;
}

// One way an entry can turn out, with the sums, the calls to the reader and the record expected of
// it. The fields are filled by position in the table below, so their order matters.
struct CCase {
    const char* m_pszWhat;
    std::function<void(CFakeFolderListing&)> m_make;  // puts one entry "e" into /r
    const char* m_pszPattern;                         // nullptr: no rules
    ByteCount m_nBytes;
    ByteCount m_nDiskBytes;
    std::uint64_t m_nFiles;
    std::uint64_t m_nLinkedFiles;
    std::uint64_t m_nExcluded;
    bool m_bIncomplete;
    std::size_t m_nFolders;  // sub-folders handed to the reader
    bool m_bRecord;          // whether "e" has a record
    bool m_bRecordExcluded;
    bool m_bRecordUnstatable;
};

// Each outcome of a listed entry, as the scan's workers and the updater both count it: a file
// of several names takes no disk bytes here (they count once, elsewhere), and one that cannot
// be stat'ed is an empty file that leaves its folder incomplete.
TEST(ListingReaderTest, EachOutcomeCountsAndIsRecordedOnce) {
    const CCase cases[] = {
        {"file", [](auto& l) { l.AddFile("/r/e", 10); }, nullptr, 10, 4096, 1, 0, 0, false, 0, true,
         false, false},
        {"linked file",
         [](auto& l) {
             // The second name lies in /r and the first outside it, so /r gets the 10 bytes of the
             // file but 0 disk bytes.
             l.AddFile("/other/f", 10);
             l.AddHardLink("/r/e", "/other/f");
         },
         nullptr, 10, 0, 1, 1, 0, false, 0, true, false, false},
        {"folder", [](auto& l) { l.AddFolder("/r/e"); }, nullptr, 0, 0, 0, 0, 0, false, 1, true,
         false, false},
        {"unstatable",
         [](auto& l) {
             // The size of 10 must not show: the file counts as one file of 0 bytes.
             l.AddFile("/r/e", 10);
             l.SetUnreadable("/r/e");
         },
         nullptr, 0, 0, 1, 0, 0, true, 0, true, false, true},
        {"excluded", [](auto& l) { l.AddFile("/r/e", 10); }, "e", 0, 0, 0, 0, 1, false, 0, true,
         true, false},
        {"gone between its listing and its stat",
         [](auto& l) {
             l.AddFile("/r/e", 10);
             // The hook removes the file once the folder is being read, so it is still listed but
             // its stat finds nothing. Unlike an unstatable file, it counts as no file, has no
             // record and leaves the folder complete.
             l.SetReadHook([&l](const std::string&) { l.RemoveFile("/r/e"); });
         },
         nullptr, 0, 0, 0, 0, 0, false, 0, false, false, false},
    };
    for (const CCase& c : cases) {
        // The sums must be the same whether or not records are kept.
        for (const bool bRecords : {true, false}) {
            SCOPED_TRACE(std::string(c.m_pszWhat) + (bRecords ? ", recorded" : ", unrecorded"));
            // Made anew for each run, because a case may change the listing while it is read.
            CFakeFolderListing listing;
            listing.AddFolder("/r");
            c.m_make(listing);
            CScanRules rules;
            if (c.m_pszPattern != nullptr) {
                ASSERT_TRUE(rules.AddPattern(c.m_pszPattern));
            }
            const CRead read =
                ReadFolder(listing, "/r", c.m_pszPattern != nullptr ? &rules : nullptr, bRecords);
            EXPECT_TRUE(read.m_sums.m_nBytes == c.m_nBytes);
            EXPECT_TRUE(read.m_sums.m_nDiskBytes == c.m_nDiskBytes);
            EXPECT_EQ(read.m_sums.m_nFiles, c.m_nFiles);
            EXPECT_EQ(read.m_sums.m_nLinkedFiles, c.m_nLinkedFiles);
            EXPECT_EQ(read.m_sums.m_nExcluded, c.m_nExcluded);
            EXPECT_EQ(read.m_sums.m_bIncomplete, c.m_bIncomplete);
            EXPECT_EQ(read.m_reader.m_folders.size(), c.m_nFolders);
            // Every file counted as linked is also handed to the reader, once.
            EXPECT_EQ(read.m_reader.m_linkedFiles.size(), c.m_nLinkedFiles);
            const std::size_t nRecords = bRecords && c.m_bRecord ? 1 : 0;
            // Fatal, since the checks below index the first record.
            ASSERT_EQ(read.m_records.size(), nRecords);
            if (nRecords == 1) {
                EXPECT_EQ(read.m_names[0], "e");
                EXPECT_EQ(read.m_records[0].m_bExcluded, c.m_bRecordExcluded);
                EXPECT_EQ(read.m_records[0].m_bUnstatable, c.m_bRecordUnstatable);
                EXPECT_EQ(read.m_records[0].IsFolder(), c.m_nFolders == 1);
            }
        }
    }
}

// A pattern that looks at paths sees the folder's absolute path, whether the caller knows it
// relative to its working folder or whole.
TEST(ListingReaderTest, RulesSeeTheAbsolutePathOfARelativeFolder) {
    CFakeFolderListing listing;
    listing.AddFolder("/w/r");
    CScanRules rules;
    // A pattern with a path in it, so the folder's own path has to be known to match its entries.
    ASSERT_TRUE(rules.AddPattern("/w/r/*"));
    const int nHandle = listing.OpenFolder(CFolderListing::kNoFolder, "/w/r");
    ASSERT_GE(nHandle, 0);
    // "r" is joined to the working folder "/w", "./r/" also loses its "./" and its final slash,
    // and "/w/r" is taken as it is. All three must end as the same text, or the pattern would
    // match for one caller and not for another.
    for (const char* pszGiven : {"r", "./r/", "/w/r"}) {
        SCOPED_TRACE(pszGiven);
        const std::optional<CFolderRules> folder =
            CListingReader::RulesAt(listing, nHandle, &rules, "/w", [&] { return pszGiven; });
        ASSERT_TRUE(folder.has_value());
        EXPECT_EQ(folder->m_strPath, "/w/r");
    }
    // The path is asked for through a callback so that a scan without rules need not build it. The
    // callback fails the test if it runs, and still returns a string because ADD_FAILURE does not
    // leave the function.
    EXPECT_FALSE(CListingReader::RulesAt(listing, nHandle, nullptr, "/w", [] {
                     ADD_FAILURE() << "no path is needed without rules";
                     return std::string();
                 }).has_value());
    listing.CloseFolder(nHandle);
}

}  // namespace

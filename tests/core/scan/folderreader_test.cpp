// SPDX-License-Identifier: MIT
#include "scan/folderreader.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "core/support/fakefolderlisting.h"

namespace {

using EOutcome = CListedEntry::EOutcome;

// How the reader takes each entry of strFolder, by name.
std::map<std::string, CListedEntry> ReadFolder(CFakeFolderListing& listing,
                                               const std::string& strFolder) {
    std::map<std::string, CListedEntry> entries;
    const int nHandle = listing.OpenFolder(CFolderListing::kNoFolder, strFolder.c_str());
    EXPECT_GE(nHandle, 0);
    auto pBuffer = std::make_unique<char[]>(CFolderReader::kBatchBytes);
    const long nEnd =
        CFolderReader::ReadAll(listing, nHandle, pBuffer.get(), nullptr, nullptr, [&](auto& entry) {
            entries.emplace(entry.m_pszName, entry);
            return true;
        });
    EXPECT_EQ(nEnd, 0);
    listing.CloseFolder(nHandle);
    return entries;
}

// The scan, the update and the rows all take entries through this one rule, so each case
// here is a way in which they used to disagree.
TEST(FolderReaderTest, EachEntryHasOneOutcomeWhateverTheListingKnowsOfIt) {
    for (const bool bTypesUnknown : {false, true}) {
        SCOPED_TRACE(bTypesUnknown ? "types unknown" : "types listed");
        CFakeFolderListing listing;
        listing.SetTypesUnknown(bTypesUnknown);
        listing.AddFile("/r/file", 7);
        listing.AddFolder("/r/folder");
        listing.AddFile("/r/link", 3, DT_LNK);
        listing.AddFile("/r/closed", 9);
        listing.SetUnreadable("/r/closed");
        listing.AddFile("/r/goes", 5);
        listing.SetReadHook([&](const std::string&) { listing.RemoveFile("/r/goes"); });

        const auto entries = ReadFolder(listing, "/r");
        ASSERT_EQ(entries.size(), 5u);
        EXPECT_EQ(entries.at("file").m_eOutcome, EOutcome::kStated);
        EXPECT_EQ(entries.at("file").m_stat.m_nBytes, 7u);
        EXPECT_EQ(entries.at("folder").m_eOutcome, EOutcome::kFolder);
        EXPECT_TRUE(entries.at("folder").m_stat.IsFolder());
        EXPECT_EQ(entries.at("link").m_eOutcome, EOutcome::kStated);
        EXPECT_EQ(entries.at("link").m_stat.m_eKind, EEntryKind::kLink);
        EXPECT_EQ(entries.at("closed").m_eOutcome, EOutcome::kUnstatable);
        EXPECT_EQ(entries.at("closed").m_stat.m_nBytes, 0u);
        EXPECT_EQ(entries.at("goes").m_eOutcome, EOutcome::kGone);
    }
}

TEST(FolderReaderTest, GoneMeansChangedOnDiskAndNotUnreadable) {
    for (const int nError : {ENOENT, ENOTDIR, ELOOP, ECANCELED}) {
        EXPECT_TRUE(CFolderReader::IsGone(nError)) << nError;
    }
    for (const int nError : {EACCES, EIO, EMFILE, ENOMEM}) {
        EXPECT_FALSE(CFolderReader::IsGone(nError)) << nError;
    }
}

}  // namespace

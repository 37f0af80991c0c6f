// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include <memory>
#include <string>
#include "bytecount.h"

#include "folderlisting.h"
#include "folderscanner.h"
#include "scanprogress.h"
#include "usageentrylist.h"

// The result of scanning one folder: its immediate children with their sizes and shares.
// The document derives from it, so the fields are public as the views and the frame read
// them directly.
class CScanResult {
public:
    // Scans through the real file system.
    CScanResult();
    // Scans through listing, which must outlive this object.
    explicit CScanResult(CFolderListing& listing);
    virtual ~CScanResult();
    CScanResult(const CScanResult&) = delete;
    CScanResult& operator=(const CScanResult&) = delete;

    // Replaces the entries, total, count and largest share with those of m_strFolder as it
    // is on disk now, and sets the title to "FOLDER - N Bytes". A folder that cannot be
    // listed gives no entries and a total of 0.
    void ScanFolder();
    // Bytes of every file below strFolder at any depth; changes nothing here.
    ByteCount FolderBytes(std::string strFolder);

    // The counts of the scan under way and its stop request; readable from any thread.
    CScanProgress& GetScanProgress();

    // Uses listing from now on (tests hand in a fake); it must outlive this object.
    void SetListing(CFolderListing& listing);

    // The document puts the title on its window; here it is only kept.
    virtual void SetTitle(const std::string& strTitle) { m_strTitle = strTitle; }
    const std::string& GetTitle() const { return m_strTitle; }

    CUsageEntryList m_entries;
    std::string m_strFolder;
    ByteCount m_nTotalBytes = 0;  // the exact sum of every entry's bytes
    std::int32_t m_nEntryCount = 0;
    double m_dMaxPermille = 0.0;  // the largest share, or 0.0
    // Of the last scan: folders that could not be read in full, m_strFolder included (the
    // figures are short by what they hold), and the errno of opening m_strFolder (0 when it
    // opened).
    std::uint64_t m_nUnreadableFolders = 0;
    int m_nScanError = 0;

protected:
    // Waits for the scan under way to end; a window keeps painting meanwhile and lets the
    // user stop it (through the scanner's progress).
    virtual void WaitForScan(CFolderScanner& scanner);

private:
    CFolderScanner& Scanner();
    void ComputeShares();

    std::unique_ptr<CFolderListing> m_pOwnListing;
    CFolderListing* m_pListing;
    std::unique_ptr<CFolderScanner> m_pScanner;  // made at the first scan: it starts threads
    std::string m_strTitle;
};

// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>

#include "bytecount.h"
#include "folderlisting.h"
#include "scanprogress.h"
#include "scanresult.h"

class CFolderScanner;
class CScanWaiter;

// Fills scan results from the file system: the engine behind the document's ScanFolder and
// the report. It owns the listing it reads through (or borrows one) and the scanner with
// its threads, made at the first scan.
class CFolderUsage {
public:
    // Scans through the real file system.
    CFolderUsage();
    // Scans through listing, which must outlive this object.
    explicit CFolderUsage(CFolderListing& listing);
    ~CFolderUsage();
    CFolderUsage(const CFolderUsage&) = delete;
    CFolderUsage& operator=(const CFolderUsage&) = delete;

    // Replaces result's entries and figures with those of result.m_strFolder as it is on
    // disk now. A folder that cannot be listed gives no entries, a total of 0 and its errno
    // in m_nScanError. With pWaiter, the wait for the workers goes through it.
    void Scan(CScanResult& result, CScanWaiter* pWaiter = nullptr);
    // Bytes of every file below strFolder at any depth.
    ByteCount FolderBytes(const std::string& strFolder);

    // Whether scans work out the disk-usage figures too (the default); without them the
    // entries' disk figures are 0.
    void SetDiskUsageWanted(bool bWanted);

    // The counts of the scan under way and its stop request; readable from any thread.
    CScanProgress& GetProgress();
    // Uses listing from now on (tests hand in a fake); it must outlive this object.
    void SetListing(CFolderListing& listing);

private:
    CFolderScanner& Scanner();

    std::unique_ptr<CFolderListing> m_pOwnListing;
    CFolderListing* m_pListing;
    std::unique_ptr<CFolderScanner> m_pScanner;
    bool m_bDiskUsage = true;
};

// SPDX-License-Identifier: MIT
#include "scanresult.h"

#include <cerrno>

#include "formatbytecount.h"
#include "posixfolderlisting.h"

CScanResult::CScanResult()
    : m_pOwnListing(std::make_unique<CPosixFolderListing>()), m_pListing(m_pOwnListing.get()) {}

CScanResult::CScanResult(CFolderListing& listing) : m_pListing(&listing) {}

CScanResult::~CScanResult() = default;

CFolderScanner& CScanResult::Scanner() {
    if (!m_pScanner) {
        m_pScanner = std::make_unique<CFolderScanner>(*m_pListing);
    }
    return *m_pScanner;
}

CScanProgress& CScanResult::GetScanProgress() {
    return Scanner().GetProgress();
}

void CScanResult::ScanFolder() {
    m_entries.RemoveAll();
    // The workers fill a list of their own: the window may still draw rows of the old
    // result from m_entries while it waits.
    CUsageEntryList entries;
    CFolderScanner& scanner = Scanner();
    const bool bOpened = scanner.BeginScanChildren(m_strFolder, entries);
    if (bOpened) {
        WaitForScan(scanner);
    }
    m_entries.ReplaceWith(std::move(entries));
    m_nScanError = scanner.GetRootError();
    m_nUnreadableFolders = (bOpened ? scanner.IsRootIncomplete() : m_nScanError != ENOENT) ? 1 : 0;

    m_nTotalBytes = 0;
    for (POSITION pos = m_entries.GetHeadPosition(); pos != 0;) {
        const CUsageEntry& entry = m_entries.GetNext(pos);
        m_nTotalBytes += entry.m_nBytes;
        m_nUnreadableFolders += entry.m_nUnreadable;
    }
    ComputeShares();
    m_nEntryCount = m_entries.GetCount();
    SetTitle(m_strFolder + " - " + FormatByteCount(m_nTotalBytes) + " Bytes");
}

// When every child is empty the total is 0 and each share is 0.0, not 0/0. As the total is
// the exact sum, no share passes 1000.
void CScanResult::ComputeShares() {
    const double dTotal = static_cast<double>(m_nTotalBytes);
    m_dMaxPermille = 0.0;
    for (POSITION pos = m_entries.GetHeadPosition(); pos != 0;) {
        CUsageEntry& entry = m_entries.GetNext(pos);
        const double dShare =
            m_nTotalBytes == 0 ? 0.0 : static_cast<double>(entry.m_nBytes) / dTotal * 1000.0;
        if (m_dMaxPermille < dShare) {
            m_dMaxPermille = dShare;
        }
        entry.m_dPermille = dShare;
    }
}

ByteCount CScanResult::FolderBytes(std::string strFolder) {
    return Scanner().FolderBytes(strFolder);
}

void CScanResult::WaitForScan(CFolderScanner& scanner) {
    while (!scanner.WaitFor(std::chrono::hours(1))) {
    }
}

void CScanResult::SetListing(CFolderListing& listing) {
    m_pScanner.reset();
    m_pListing = &listing;
}

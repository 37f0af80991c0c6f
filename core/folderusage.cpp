// SPDX-License-Identifier: MIT
#include "folderusage.h"

#include <cerrno>

#include "folderscanner.h"
#include "posixfolderlisting.h"
#include "scanwaiter.h"

CFolderUsage::CFolderUsage()
    : m_pOwnListing(std::make_unique<CPosixFolderListing>()), m_pListing(m_pOwnListing.get()) {}

CFolderUsage::CFolderUsage(CFolderListing& listing) : m_pListing(&listing) {}

CFolderUsage::~CFolderUsage() = default;

CFolderScanner& CFolderUsage::Scanner() {
    if (!m_pScanner) {
        m_pScanner = std::make_unique<CFolderScanner>(*m_pListing);
        m_pScanner->SetDiskUsageWanted(m_bDiskUsage);
    }
    return *m_pScanner;
}

CScanProgress& CFolderUsage::GetProgress() {
    return Scanner().GetProgress();
}

void CFolderUsage::Scan(CScanResult& result, CScanWaiter* pWaiter) {
    result.m_entries.RemoveAll();
    // The workers fill a list of their own: a window may still draw rows of the old result
    // from result.m_entries while it waits.
    CUsageEntryList entries;
    CFolderScanner& scanner = Scanner();
    const bool bOpened = scanner.BeginScanChildren(result.m_strFolder, entries);
    if (bOpened && pWaiter != nullptr) {
        pWaiter->WaitForScan(scanner, result.m_strFolder);
    }
    while (bOpened && !scanner.WaitFor(std::chrono::hours(1))) {
    }
    result.m_entries.ReplaceWith(std::move(entries));
    result.m_nScanError = scanner.GetRootError();
    const bool bRootUnreadable =
        bOpened ? scanner.IsRootIncomplete() : result.m_nScanError != ENOENT;
    result.m_nUnreadableFolders = bRootUnreadable ? 1 : 0;
    result.ComputeFigures();
}

ByteCount CFolderUsage::FolderBytes(const std::string& strFolder) {
    return Scanner().FolderBytes(strFolder);
}

void CFolderUsage::SetDiskUsageWanted(bool bWanted) {
    m_bDiskUsage = bWanted;
    if (m_pScanner) {
        m_pScanner->SetDiskUsageWanted(bWanted);
    }
}

void CFolderUsage::SetListing(CFolderListing& listing) {
    m_pScanner.reset();
    m_pListing = &listing;
}

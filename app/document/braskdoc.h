// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>
#include <cstddef>

#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/bytecount.h"
#include "document/folderhistory.h"
#include "document/kepttreeleases.h"
#include "document/shownexport.h"
#include "document/showntrees.h"
#include "engine/folderusage.h"
#include "files/ncduimport.h"
#include "fw/document.h"
#include "model/resultcomparison.h"
#include "model/scanresult.h"

class CBraskSettings;
class CScanWaiter;
struct CKeptFolder;

// The document: the folder shown and its scan result, which the views and the frame read
// through its accessors. Result files hold the scan result; opening one shows its folder
// scanned afresh. An export of the terminal viewers' format, made here or elsewhere, opens as
// a saved scan: its whole tree is shown as it was, and nothing is scanned until New.
class CBraskDoc : public CDocument {
public:
    // Whether a scan is changing the kept tree: the window goes on drawing meanwhile, and
    // nothing may read the tree or start another scan.
    enum class EScanState { kIdle, kScanning };

    // An export being shown, and the file it came from.
    using CShownExport = ::CShownExport;

    // settings: the program's settings, which outlive the document.
    explicit CBraskDoc(CBraskSettings& settings);

    // Replaces the result with one of the folder as it is on disk now, and sets the title to
    // "FOLDER - N Bytes" with the total by the measure shown.
    void ScanFolder();
    // The same, but the folder is walked in full, whatever was kept of it.
    void RescanFolder();
    // The descriptor that becomes readable when something kept changes, or -1.
    int GetChangeDescriptor() const { return m_trees.GetUsage().GetChangeDescriptor(); }
    // Reads the changes waiting; true when the figures of the folder shown may have changed
    // (never while an export is shown). It only marks kept folders, which readers of the tree
    // do not look at.
    bool ReadChanges() { return m_trees.ReadChanges(m_strFolder) && !m_trees.GetExport(); }
    // The folder shown, or to be shown by the next update; empty before the first.
    const std::string& GetFolder() const { return m_strFolder; }
    void SetFolder(std::string strFolder) { m_strFolder = std::move(strFolder); }
    // The last scan's result: the rows and figures shown. Replaced whole by the next scan,
    // which voids the positions of its entries.
    const CScanResult& GetResult() const { return m_result; }
    const CUsageEntryList& GetEntries() const { return m_result.m_entries; }
    // The export shown instead of the disk, or nullptr.
    const CShownExport* GetShownExport() const { return m_trees.GetExport(); }
    // Whether the entries shown are those on this machine's disk, for commands that act on
    // them: always but for an export whose folder is not here as it was.
    bool AreItemsOnDisk() const { return !m_trees.GetExport() || m_trees.GetExport()->m_bOnDisk; }
    // Whether the last scan walked folders new to what was kept.
    bool WalkedLastScan() const { return m_trees.GetUsage().WalkedLastScan(); }
    // Whether the kept folder strFolder is still the very folder at its path (device and
    // inode), for a command about to act on what it shows; false while a scan runs.
    bool IsKeptAtPath(const std::string& strFolder) {
        return !IsScanning() && !m_trees.GetExport() && m_trees.IsKeptAtPath(strFolder);
    }
    // Which figures the window shows; scans work out both. Result files keep the apparent ones.
    EMeasure GetMeasure() const { return m_eMeasure; }
    void SetMeasure(EMeasure eMeasure) { m_eMeasure = eMeasure; }
    // Whether the last scan was stopped before its end: its figures are partial.
    bool IsScanStopped() const { return m_bScanStopped; }
    // Of the last scan: the folders at or below the one shown that no change reaches, and
    // how often they are to be read again for it (0 when there are none).
    const CFolderUsage::CUnfollowed& GetUnfollowed() const { return m_unfollowed; }
    int GetRecheckMs() const { return m_nRecheckMs; }
    // What lies below the folder strFolder under the scan rules in force, as its row counts it
    // (see CFolderUsage::ContentsBelow); while a scan runs the folder is walked.
    std::unique_ptr<CContentsWalk> ContentsBelow(const std::string& strFolder, int nFolder,
                                                 const CContentsWalk::CDone& done) const {
        return m_trees.GetUsage().ContentsBelow(strFolder, nFolder, !IsScanning(), done);
    }
    // What lies below the folder strFolder as the last scan found it; nothing while a scan
    // runs or when the folder was not kept.
    std::optional<CFolderContents> KeptContents(const std::string& strFolder) const {
        return IsScanning() ? std::nullopt : m_trees.GetUsage().KeptContents(strFolder);
    }
    // The kept folder strFolder as the last scan left it, or nullptr when it is not kept or
    // a scan runs. Valid until the next change of the tree; a reader off the window's thread
    // holds a lease meanwhile, and is stopped before the tree changes.
    const CKeptFolder* KeptFolder(const std::string& strFolder) const;
    // Nothing while a scan runs or anything else changes the tree (its end updates the views
    // again), or while another reader holds the lease.
    std::optional<CKeptTreeLeases::CLease> LeaseKeptTree(CKeptTreeReader& reader) {
        return IsScanning() ? std::nullopt : m_trees.Lease(reader);
    }
    // The tree the rows were read from: the export's, or the kept one between scans; nullptr
    // when there is none. Its root's name and identity are what the item commands resolve
    // the rows' items from (an export's only when AreItemsOnDisk).
    const CKeptTree* GetRowsTree() const {
        const CShownExport* pExport = m_trees.GetExport();
        return pExport ? pExport->m_export.m_pTree.get()
                       : (IsScanning() ? nullptr : m_trees.GetUsage().GetKeptTree());
    }
    bool IsScanning() const { return m_eScanState == EScanState::kScanning; }
    // The counts of the scan under way and its stop request.
    CScanProgress& GetScanProgress() { return m_trees.GetProgress(); }
    // Scans go through listing from now on (tests hand in a fake).
    // What was kept goes with the old listing.
    void SetListing(CFolderListing& listing) {
        const CShownTrees::CChange change(m_trees);
        change.Usage().SetListing(listing);
    }
    // Whether scan rules are in force: the figures leave out what they exclude.
    bool HasScanRules() const { return !m_trees.GetUsage().GetScanRules().IsEmpty(); }
    // Who waits for the scans from now on (the window showing this document), or nobody.
    void SetScanWaiter(CScanWaiter* pWaiter) { m_pScanWaiter = pWaiter; }

    // What an update of the views is for:
    enum EUpdateHint : long {
        // A folder newly shown: the rows start in the scan's order.
        kHintNewFolder = 0,
        // A Save ended a comparison: the rows stay, the gone ones and the change column go.
        kHintComparisonEnded = 1,
        // The same folder brought up to date, from what was kept or walked in full, keeping
        // the sort, the selection, the focused row and the scroll position.
        kHintFollowDisk = 2,
        kHintRescan = 3,
        // The same figures shown another way: by the other measure, or in other units.
        kHintFiguresShown = 4,
    };
    // What changed since the result file opened last, while this shows its folder; New, a
    // change of folder and Save end it.
    const CResultComparison& GetComparison() const { return m_comparison; }

    void Serialize(CArchive& ar) override;
    // Remembers which file the comparison is with, and when that file was saved.
    bool OnOpenDocument(const std::string& strPathName) override;
    bool OnSaveDocument(const std::string& strPathName) override;
    // Only while the folder shown is the one the file holds (or the file holds none): a
    // result of another folder never replaces the one the user opened.
    bool CanSaveInPlace() const override;
    // Asks for a folder; true when one was chosen. The views' first update scans it.
    bool OnNewDocument() override;
    // The scanned folder's last name ("root" for "/").
    std::string GetDefaultSaveName() const override;

    // Every change of the folder shown by the user's move goes through here, so that Back
    // knows them all: strFolder is shown by the next update, and left, where the user was,
    // is where Back comes to.
    void ShowFolder(std::string strFolder, CHistoryPlace left);
    // One step back or forward from current, past the folders gone since (said by the caller):
    // the place's folder is shown by the next update; with no place, nothing changes.
    CFolderHistory::CStep GoBack(CHistoryPlace current);
    CFolderHistory::CStep GoForward(CHistoryPlace current);
    bool CanGoBack() const { return m_history.CanGoBack(); }
    bool CanGoForward() const { return m_history.CanGoForward(); }
    // Whether strFolder is there to be shown: on the disk, or in the export shown.
    bool IsFolderThere(const std::string& strFolder) const;

    // Cuts the last component off the folder: /home/alice -> /home -> /.
    void GoUp(CHistoryPlace left);
    // Whether the folder has a parent (within the export, when one is shown).
    bool CanGoUp() const;

    // The next New takes strFolder instead of asking (a folder named on the command line).
    void SetStartFolder(const std::string& strFolder) { m_strStartFolder = strFolder; }
    // An absolute path without "." or ".." components and without trailing slashes.
    static std::string NormalizeFolder(const std::string& strFolder);

private:
    // Shows exported, read from strPathName, instead of what was shown; a file that is not a
    // whole export (nothing, and failure why) is said with why, and what was shown stays.
    bool OpenExport(std::optional<CNcduImport::CExport>&& exported, const CImportFailure& failure,
                    const std::string& strPathName);
    // Back to the disk.
    void CloseExport();
    // The rows of the folder m_strFolder of shown, the export shown, in place of a scan.
    void ListExportFolder(CShownExport& shown, CScanResult& result);
    // File > Export: the whole tree shown, in the terminal viewers' format.
    void OnFileExport();
    // View > 走査の設定: the rules changed are kept, and the folder is walked again with them.
    void OnViewScanRules();
    // The rules of the settings store from now on; a pattern file that cannot be read is
    // said, and the other rules hold.
    void ApplyScanRules();
    // Takes the figures of fresh, a scan of m_strFolder just made.
    void TakeScan(CScanResult&& fresh, qint64 nTookMs);

    // The folder that the document's file holds, if any, by its length and hash: a folder
    // path can be megabytes long, and a copy would stay for the document's life.
    using CFolderKey = std::pair<std::size_t, std::size_t>;
    static CFolderKey KeyOf(const std::string& strFolder);
    CBraskSettings& m_settings;
    std::string m_strFolder;
    CScanResult m_result;
    CResultComparison m_comparison;
    EMeasure m_eMeasure = EMeasure::kApparent;
    bool m_bScanStopped = false;
    CFolderUsage::CUnfollowed m_unfollowed;
    int m_nRecheckMs = 0;
    std::optional<CFolderKey> m_fileFolder;
    bool m_bFileIsExport = false;  // never overwritten with a result file
    CScanWaiter* m_pScanWaiter = nullptr;
    EScanState m_eScanState = EScanState::kIdle;
    std::string m_strStartFolder;
    // Of one source only: New and Open clear it, as its paths would name another tree.
    CFolderHistory m_history;
    // The engine and the export shown, changed only through a change of them. Last, so that
    // their reader stops before anything of the document goes.
    CShownTrees m_trees;
};

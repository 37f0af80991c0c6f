// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/bytecount.h"
#include "base/scanprogress.h"
#include "engine/contentswalk.h"
#include "model/scanresult.h"
#include "scan/foldercontents.h"
#include "scan/folderlisting.h"
#include "scan/scanrules.h"

class CFolderScanner;
struct CKeptFolder;
class CKeptTree;
class CPosixFolderListing;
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
    // As Scan, but whatever was kept of the folder is dropped and it is walked in full: the
    // way out when its changes could not be followed.
    void Rescan(CScanResult& result, CScanWaiter* pWaiter = nullptr);

    // Whether scans work out the disk-usage figures too (the default); without them the
    // entries' disk figures are 0.
    void SetDiskUsageWanted(bool bWanted);
    // Scans from now on leave out what rules say (see CScanRules; by default nothing): such
    // an entry is a row marked m_bExcluded without figures, and a result counts them all below
    // its folder in m_nExcludedItems. Rules other than those before drop what was kept, so
    // that the next scan walks afresh. Only between scans.
    void SetScanRules(const CScanRules& rules);
    const CScanRules& GetScanRules() const { return m_rules; }
    // Scans through the real file system leave nDescriptors descriptors to the rest of the
    // program (see CPosixFolderListing::SetDescriptorReserve), and one that finds no room
    // below them for the few it needs throws std::system_error (EMFILE) rather than take
    // every folder for unreadable.
    void SetDescriptorReserve(int nDescriptors);
    // From now on every folder scanned is kept and watched, and a later Scan of a folder in
    // the kept tree reads again only what changed (see CKeptTreeUpdater): the figures are
    // still those of a full walk. Off by default: the report keeps nothing. Beyond
    // maxWatches watches (or the system's limit) folders are kept unwatched, and walked at
    // each update; without a number, a tree takes half of what the user's programs leave
    // when it is first walked (see CWatchBudget).
    void KeepScannedTree(std::optional<std::size_t> maxWatches = std::nullopt);
    // The descriptor that becomes readable when a kept folder changes (see
    // CFolderWatcher), or -1 when nothing is kept.
    int GetChangeDescriptor() const;
    // Reads the changes waiting; true when a kept folder at or below strFolder changed, or
    // one above it (which may have been renamed), or changes were lost, so that its figures
    // are worth scanning again.
    bool ReadChanges(const std::string& strFolder);

    // What lies at any depth below the kept folder strFolder as the kept tree had it after
    // the last scan, or nothing when it is not kept. Only between scans: while one runs, its
    // workers change the tree.
    std::optional<CFolderContents> KeptContents(const std::string& strFolder) const;
    // What lies at any depth below the folder strFolder under the scan rules in force, as its
    // row counts it. The kept tree's figures when the folder is kept and bTreeSettled (no scan
    // runs): done has them before this returns, and there is no walk. Otherwise a walk by the
    // same rules on threads of its own (see CContentsWalk), returned: done has its figures on
    // its thread once it ends, unless the walk goes first. nFolder, when >= 0, is the folder
    // open (O_PATH will do), walked in place of whatever its path leads to now. The listing
    // must outlive the walk.
    std::unique_ptr<CContentsWalk> ContentsBelow(const std::string& strFolder, int nFolder,
                                                 bool bTreeSettled,
                                                 const CContentsWalk::CDone& done) const;
    // The kept folders at or below strFolder that no change reaches: those that the watches'
    // budget or the system's limit left out, and all of them, those on network and FUSE file
    // systems included (not those that could not be opened). They are read again at each
    // update. Only between scans.
    struct CUnfollowed {
        std::uint64_t m_nBeyondLimit = 0;
        std::uint64_t m_nAll = 0;
    };
    CUnfollowed KeptUnfollowed(const std::string& strFolder) const;

    // Whether the kept folder strFolder is the very folder at that path now, by device and
    // inode: false when it is not kept, was never opened, or the path leads elsewhere or
    // nowhere. For commands about to act on what the tree shows. Only between scans.
    bool IsKeptAtPath(const std::string& strFolder);

    // Whether the last scan walked folders new to what was kept (or all of it): they were
    // filled unwatched, so changes may have gone on in them unseen by the scan.
    bool WalkedLastScan() const { return m_bWalkedLastScan; }
    // What is kept, or nullptr when nothing is. Only between scans, as KeptContents.
    const CKeptTree* GetKeptTree() const;

    // The counts of the scan under way and its stop request; readable from any thread.
    CScanProgress& GetProgress();
    // Uses listing from now on (tests hand in a fake); it must outlive this object.
    void SetListing(CFolderListing& listing);

private:
    struct CKeeping;

    CFolderScanner& Scanner();
    const CScanRules* RulesInForce() const { return m_rules.IsEmpty() ? nullptr : &m_rules; }
    void ScanInFull(CScanResult& result, CScanWaiter* pWaiter);
    void RecheckFormerRoot(CKeptFolder& folder);
    // Has the watcher pass by changes to what the rules leave out.
    void FollowRules();
    void ScanKept(CScanResult& result, CScanWaiter* pWaiter);
    // The mount points that came or went since the last scan, among those that concern the
    // kept tree or strFolder; the table read becomes the one to compare with.
    std::vector<std::string> TakeMountChanges(const std::string& strFolder);
    std::string RealPathOf(const std::string& strPath) const;
    CKeptFolder* Untrust(const std::vector<std::string>& mountPoints, const std::string& strFolder,
                         CScanWaiter* pWaiter);
    CKeptFolder* KeptAtOrAbove(const std::string& strRealRoot, const std::string& strPath) const;
    // Takes whether the root's place changed; true when it did since the last call.
    bool NotePlaceChanges();
    bool FollowPlace();
    // Whether the kept root (if it was ever opened) is still the folder at its path.
    bool IsRootAtItsPath();
    void CheckDescriptorRoom() const;
    bool LeadsToKeptFolder(CKeptFolder& folder, CScanResult& result);
    // Whether result.m_strFolder leads to a folder; if not, result says why it has no rows.
    bool LeadsToFolder(CScanResult& result);
    static void ShowNoFolder(CScanResult& result, int nError);

    std::unique_ptr<CPosixFolderListing> m_pOwnListing;
    CFolderListing* m_pListing;
    std::unique_ptr<CFolderScanner> m_pScanner;
    std::unique_ptr<CKeeping> m_pKeeping;  // after the scanner: it goes first
    CScanRules m_rules;
    bool m_bDiskUsage = true;
    bool m_bReserve = false;  // the own listing leaves descriptors to the program
    bool m_bWalkedLastScan = false;
};

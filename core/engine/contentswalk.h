// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "base/filedescriptor.h"
#include "scan/foldercontents.h"
#include "scan/scanrules.h"

class CFolderListing;
class CFolderScanner;
class CScanProgress;

// What lies below one folder, walked by the scanner and rules of a scan on threads of its own,
// for a caller that must not wait for it (a dialog on the window's thread). It has a scanner of
// its own, so it may run while the program scans. Going, it stops the walk and waits for its
// threads: a caller gives it up by letting it go.
class CContentsWalk {
public:
    // Called once, on the walk's own thread, with the figures of a walk that ran to its end;
    // never for one given up.
    using CDone = std::function<void(const CFolderContents&)>;

    // Starts walking strFolder or, with nFolder >= 0, the folder open as nFolder (O_PATH will
    // do; it stays the caller's), whose path strFolder then is for the rules and the mounts.
    // listing must outlive the walk. Throws std::system_error when no thread can be started.
    CContentsWalk(CFolderListing& listing, const CScanRules& rules, bool bDiskUsage,
                  std::string strFolder, int nFolder, CDone done);
    ~CContentsWalk();
    CContentsWalk(const CContentsWalk&) = delete;
    CContentsWalk& operator=(const CContentsWalk&) = delete;

    // The counts so far, readable from any thread.
    const CScanProgress& GetProgress();

private:
    void Run();

    const CScanRules m_rules;  // its own: the scan's may change while it walks
    const std::string m_strFolder;
    const bool m_bOpened;            // walked from a descriptor, not from the path
    const CFileDescriptor m_folder;  // a copy of the caller's, when it could be made
    const CDone m_done;
    std::atomic<bool> m_bGivenUp{false};
    std::mutex m_mutex;
    std::condition_variable m_cvEnded;
    bool m_bEnded = false;  // guarded by m_mutex
    std::unique_ptr<CFolderScanner> m_pScanner;
    std::thread m_thread;  // last: it uses everything above
};

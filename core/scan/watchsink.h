// SPDX-License-Identifier: MIT
#pragma once

#include "model/entrystat.h"
#include "scan/folderlisting.h"

struct CKeptFolder;

// Where a scan that keeps its tree puts a watch on every folder it opens and on every file
// with several names. The scan's workers call it at once, so it must be thread-safe; it
// lives behind this interface because the watcher sits above the scan and drives it.
class CFolderWatchSink {
public:
    virtual ~CFolderWatchSink() = default;
    // Watches the open folder nHandle for pFolder; false when the watch was refused.
    virtual bool WatchFolder(int nHandle, CKeptFolder* pFolder) = 0;
    // Watches the file pszName in the open folder nHandle, one of several names of its inode,
    // then takes its stat again into stat, so that a write through another name before the
    // watch was in place is not missed. False when it cannot be watched (stat as it was).
    virtual bool WatchLinkedFile(CFolderListing& listing, int nHandle, const char* pszName,
                                 CKeptFolder* pFolder, CEntryStat& stat) = 0;
};

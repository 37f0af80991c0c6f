// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <string>

#include "base/filereading.h"

class CFolderScanner;

// What waits for a scan under way, given to the engine by whoever shows it: a window keeps
// painting, shows the scanner's progress and lets the user stop it. So it does for a file
// read on a thread of its own.
class CScanWaiter {
public:
    virtual ~CScanWaiter() = default;
    // Returns once scanner.WaitFor has returned true (the scan is complete or stopped).
    virtual void WaitForScan(CFolderScanner& scanner, const std::string& strFolder) = 0;
    // Returns once reading.WaitFor has returned true (the file is read, or the reading is
    // stopped). Without a window to show it, it only waits.
    virtual void WaitForReading(CFileReading& reading, const std::string& /*strFile*/) {
        while (!reading.WaitFor(std::chrono::hours(1))) {
        }
    }
};

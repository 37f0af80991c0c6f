// SPDX-License-Identifier: MIT
#pragma once

#include <string>

class CFolderScanner;

// What waits for a scan under way, given to the engine by whoever shows it: a window keeps
// painting, shows the scanner's progress and lets the user stop it.
class CScanWaiter {
public:
    virtual ~CScanWaiter() = default;
    // Returns once scanner.WaitFor has returned true (the scan is complete or stopped).
    virtual void WaitForScan(CFolderScanner& scanner, const std::string& strFolder) = 0;
};

// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <string>

#include "usageentry.h"

class CFolderScanner;
class CStatusBar;

// Waits for a scan while the window keeps painting: after 300 ms the status bar shows the
// folder, files and bytes counted so far (by the measure shown), about ten times a second. Until
// the scan ends the user's input is held back, but Esc stops the scan and closing the window stops
// it and closes the window as soon as the scan has ended.
class CScanWatch : public QObject {
public:
    CScanWatch(CFolderScanner& scanner, const std::string& strFolder, CStatusBar* pStatusBar,
               EMeasure eMeasure = EMeasure::kApparent);
    // Returns when the scan has ended; true when the user stopped it.
    bool Run();

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void ShowProgress();

    CFolderScanner& m_scanner;
    std::string m_strShownFolder;  // elided: the status bar never gets a megabyte
    CStatusBar* m_pStatusBar;      // nullptr when there is no window
    EMeasure m_eMeasure;
    QWidget* m_pWindowToClose = nullptr;
};

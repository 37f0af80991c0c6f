// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <cstddef>
#include <string>

#include "usageentry.h"

class CFolderScanner;
class CStatusBar;

// Waits for a scan while the window keeps painting: after 300 ms the status bar shows the
// folder, files and bytes counted so far (by the measure shown), about ten times a second. Until
// the scan ends the user's input is held back, but Esc stops the scan and closing the window stops
// it and closes the window as soon as the scan has ended. Should the scan leave too little address
// space for the window to paint in (under ulimit -v), it is stopped, and Run throws
// std::bad_alloc once it has ended.
class CScanWatch : public QObject {
public:
    CScanWatch(CFolderScanner& scanner, const std::string& strFolder, CStatusBar* pStatusBar,
               EMeasure eMeasure = EMeasure::kApparent);
    // Returns when the scan has ended; true when the user stopped it.
    bool Run();

    // Address space the window keeps for painting while a scan fills memory (its backing
    // store, glyph caches), in bytes: Qt crashes when an image for them cannot be had.
    static constexpr std::size_t kPaintingBytes = std::size_t{16} << 20;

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

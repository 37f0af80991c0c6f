// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <cstddef>
#include <string>

#include "model/usageentry.h"

class CDescriptorWait;
class CFileReading;
class CFolderScanner;
class CScanProgress;
class CStatusBar;

// Waits for a scan while the window keeps painting: the window's event loop runs until the
// scanner's done descriptor wakes it (see CDescriptorWait), and a timer of its own paints the
// status bar: after 300 ms the folder, files and bytes counted so far (by the measure shown),
// about ten times a second. Until the scan ends the user's input is held back, but Esc stops
// the scan and closing the window stops it and closes the window as soon as the scan has
// ended. Should the scan leave too little address space for the window to paint in (under
// ulimit -v), it is stopped, and Run throws std::bad_alloc once it has ended. A file read on a
// thread of its own is waited for the same way, with the bytes read of it in the status bar
// until it ends, when the idle text before comes back.
class CScanWatch : public QObject {
public:
    CScanWatch(CFolderScanner& scanner, const std::string& strFolder, CStatusBar* pStatusBar,
               EMeasure eMeasure = EMeasure::kApparent);
    CScanWatch(CFileReading& reading, const std::string& strFile, CStatusBar* pStatusBar);
    // Returns when the scan or the reading has ended; true when the user stopped it.
    bool Run();

    // Address space the window keeps for painting while a scan fills memory (its backing
    // store, glyph caches), in bytes: Qt crashes when an image for them cannot be had.
    static constexpr std::size_t kPaintingBytes = std::size_t{16} << 20;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    bool WaitFor(std::chrono::milliseconds timeout);
    int GetDoneDescriptor();
    // False when the wait ended before the work did.
    bool WaitInEventLoop();
    // Stops the work and waits for it on this thread, painting nothing meanwhile.
    void StopAndWait();
    // Whether the window may handle another event: false, from then on, once it has too
    // little address space to paint in; the wait then ends, for the work to be stopped.
    bool HasRoomToPaint();
    void RequestStop();
    CScanProgress& GetProgress();
    void ShowProgress();
    QString ReadingProgressText();
    // What the status bar says once it ended.
    void ShowEnd(bool bStopped);

    CFolderScanner* m_pScanner = nullptr;  // one of the two is waited for
    CFileReading* m_pReading = nullptr;
    QString m_strShown;        // the folder or file, elided: the status bar never gets a megabyte
    CStatusBar* m_pStatusBar;  // nullptr when there is no window
    EMeasure m_eMeasure;
    QWidget* m_pWindowToClose = nullptr;
    CDescriptorWait* m_pWait = nullptr;  // while Run waits
    bool m_bShort = false;               // of address space: nothing more is handled
};

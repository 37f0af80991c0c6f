// SPDX-License-Identifier: MIT
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <functional>

#include "follow/mounttablewatch.h"

// Brings the window up to date by itself when the disk changes under the folder shown. The
// changes of a burst come as one refresh, at most two a second (but one more at once after a
// refresh that walked new folders), and none while the window
// is busy (a scan, a dialog or a menu): it is made once the window is free again. What no
// event tells of starts a refresh too: a mount or an unmount anywhere, and, while folders
// that no change reaches are shown, a slow timer.
class CDiskFollower : public QObject {
public:
    // What the follower asks of the window, and the refresh it tells it to make.
    struct CEvents {
        // Reads the changes waiting; true when the folder shown is concerned.
        std::function<bool()> m_readChanges;
        // Whether the window is in the middle of something that a refresh must not cut into.
        std::function<bool()> m_isBusy;
        std::function<void()> m_refresh;
        // Whether the last refresh walked new folders: what went on being made in them while
        // they were walked unwatched (an archive unpacked) is shown by one more refresh,
        // without the wait between refreshes.
        std::function<bool()> m_walkedNewFolders;
    };

    // nDescriptor becomes readable when changes wait (see CFolderWatcher).
    CDiskFollower(int nDescriptor, CEvents events, QObject* pParent = nullptr);

    // Off, changes are still read, so that none is lost, but the window waits for the
    // user's next update.
    void SetEnabled(bool bEnabled);
    bool IsEnabled() const { return m_bEnabled; }
    // Refreshes every nMs while folders that no change reaches are shown (0: none are).
    void SetRecheckInterval(int nMs);
    // How often to read such folders again when an update takes nUpdateMs: at most a tenth
    // of the time, and never more often than every kMinRecheckMs.
    static int RecheckIntervalMs(qint64 nUpdateMs);

    static constexpr int kSettleMs = 100;     // lets a burst of changes end first
    static constexpr int kMaxWaitMs = 1000;   // but shows a change that long after at last
    static constexpr int kIntervalMs = 500;   // at most two refreshes a second
    static constexpr int kBusyRetryMs = 200;  // how soon to try again while busy
    static constexpr int kMinRecheckMs = 1000;

private:
    void OnChanges();
    void OnMountsChanged();
    void ScheduleRefresh();
    void OnRefreshDue();
    bool IsBusy() const;

    const CEvents m_events;
    QSocketNotifier m_notifier;
    QTimer m_refreshTimer;
    QTimer m_resumeTimer;  // turns the notifier on again after a busy spell
    CMountTableWatch m_mounts;
    QSocketNotifier m_mountNotifier;
    QTimer m_recheckTimer;
    QElapsedTimer m_sinceRefresh;
    QElapsedTimer m_sinceFirstChange;  // of those the refresh due will show
    bool m_bFollowingUp = false;       // the refresh due comes early after a walk
    bool m_bFollowedUp = false;        // the last refresh was such a one
    bool m_bEnabled = true;
};

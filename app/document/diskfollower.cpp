// SPDX-License-Identifier: MIT
#include "document/diskfollower.h"

#include <QApplication>
#include <algorithm>
#include <utility>

CDiskFollower::CDiskFollower(int nDescriptor, CEvents events, QObject* pParent)
    : QObject(pParent),
      m_events(std::move(events)),
      m_notifier(nDescriptor, QSocketNotifier::Read),
      m_mountNotifier(m_mounts.GetDescriptor(), QSocketNotifier::Exception) {
    m_refreshTimer.setSingleShot(true);
    m_resumeTimer.setSingleShot(true);
    m_mountNotifier.setEnabled(m_mounts.GetDescriptor() >= 0);
    connect(&m_notifier, &QSocketNotifier::activated, this, [this] { OnChanges(); });
    connect(&m_mountNotifier, &QSocketNotifier::activated, this, [this] { OnMountsChanged(); });
    connect(&m_recheckTimer, &QTimer::timeout, this, [this] { ScheduleRefresh(); });
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] { OnRefreshDue(); });
    connect(&m_resumeTimer, &QTimer::timeout, this, [this] { m_notifier.setEnabled(true); });
}

void CDiskFollower::SetEnabled(bool bEnabled) {
    m_bEnabled = bEnabled;
    if (!bEnabled) {
        m_refreshTimer.stop();
    }
}

// A scan fills the kept tree that reading the changes walks: while it runs, the notifier
// rests, or it would fire without end.
void CDiskFollower::OnChanges() {
    if (IsBusy()) {
        m_notifier.setEnabled(false);
        m_resumeTimer.start(kBusyRetryMs);
        return;
    }
    if (m_events.m_readChanges()) {
        ScheduleRefresh();
    }
}

// The update compares the mount points that concern the tree and reads again what they
// change; mounts elsewhere cost it nothing.
void CDiskFollower::OnMountsChanged() {
    m_mounts.ReadToEnd();
    ScheduleRefresh();
}

void CDiskFollower::SetRecheckInterval(int nMs) {
    if (nMs <= 0) {
        m_recheckTimer.stop();
    } else if (!m_recheckTimer.isActive() || m_recheckTimer.interval() != nMs) {
        m_recheckTimer.start(nMs);
    }
}

int CDiskFollower::RecheckIntervalMs(qint64 nUpdateMs) {
    return static_cast<int>(std::clamp<qint64>(10 * nUpdateMs, kMinRecheckMs, 3'600'000));
}

// While changes keep coming (an archive unpacked, a build), the refresh waits for them to
// settle, so that a burst is one refresh; but never longer than kMaxWaitMs after its first.
void CDiskFollower::ScheduleRefresh() {
    if (!m_bEnabled) {
        return;
    }
    const bool bFollowUp =
        m_bFollowingUp || (!m_refreshTimer.isActive() && m_events.m_walkedNewFolders &&
                           m_events.m_walkedNewFolders());
    const qint64 nSince =
        m_sinceRefresh.isValid() && !bFollowUp ? m_sinceRefresh.elapsed() : kIntervalMs;
    const int nDue = static_cast<int>(std::max<qint64>(kSettleMs, kIntervalMs - nSince));
    if (!m_refreshTimer.isActive()) {
        m_bFollowingUp = bFollowUp;
        m_sinceFirstChange.start();
        m_refreshTimer.start(nDue);
    } else if (m_sinceFirstChange.elapsed() + nDue <= kMaxWaitMs) {
        m_refreshTimer.start(nDue);
    }
}

void CDiskFollower::OnRefreshDue() {
    if (IsBusy()) {
        m_refreshTimer.start(kBusyRetryMs);
        return;
    }
    // A follow-up counts for nothing, and has none of its own: the refresh after it waits as
    // after the one before it.
    m_bFollowedUp = std::exchange(m_bFollowingUp, false);
    if (!m_bFollowedUp) {
        m_sinceRefresh.start();
    }
    m_events.m_refresh();
}

bool CDiskFollower::IsBusy() const {
    return m_events.m_isBusy() || QApplication::activeModalWidget() != nullptr ||
           QApplication::activePopupWidget() != nullptr;
}

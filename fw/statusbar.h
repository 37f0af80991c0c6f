// SPDX-License-Identifier: MIT
#pragma once

#include <QStatusBar>
#include <functional>
#include <vector>

#include "fw/menudefs.h"

class QLabel;
class CFrameWnd;
class QTimer;

// The status bar: a message pane showing the idle text (or the prompt of the menu item or
// button under the pointer), then panes whose texts the program sets (hidden while empty),
// then the lock-key indicators, each showing its text while its lock is on, where the window
// system tells it.
class CStatusBar : public QStatusBar {
public:
    struct CEvents {
        // A click on the program's pane nIndicator (never on the message or a lock's pane).
        std::function<void(UINT nIndicator)> m_paneClicked;
    };

    bool Create(CFrameWnd* pParent, UINT nID);
    // The panes in order, each with the string that names it (see CIndicatorDef).
    bool SetIndicators(const std::vector<CIndicatorDef>& indicators);
    // The text of the message pane while no prompt is shown.
    void SetIdleText(const QString& strText);
    // A text that takes the idle text's place while a mode lasts (empty: the mode ended and
    // the idle text is back).
    void SetModeText(const QString& strText);
    // The text (and tooltip) of the program's pane nIndicator; an empty text hides the pane.
    void SetPaneText(UINT nIndicator, const QString& strText, const QString& strTip = {});
    QString GetPaneText(int nIndex) const;
    int GetPaneCount() const { return static_cast<int>(m_panes.size()); }
    void SetEvents(CEvents events) { m_events = std::move(events); }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void UpdateIndicators();

    void ShowMessagePaneText();

    std::vector<QLabel*> m_panes;
    QString m_strIdleText;
    QString m_strModeText;
    std::vector<UINT> m_indicators;
    QTimer* m_pTimer = nullptr;
    CEvents m_events;
};

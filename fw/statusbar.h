// SPDX-License-Identifier: MIT
#pragma once

#include <QStatusBar>
#include <vector>

#include "resource.h"

class QLabel;
class CFrameWnd;
class QTimer;

// The status bar: a message pane showing the idle text (or the prompt of the menu item or
// button under the pointer), then the lock-key indicators, each showing its text while its
// lock is on, where the window system tells it.
class CStatusBar : public QStatusBar {
public:
    bool Create(CFrameWnd* pParent, UINT nID);
    bool SetIndicators(const std::vector<UINT>& indicators);
    // The text of the message pane while no prompt is shown.
    void SetIdleText(const QString& strText);
    // A text that takes the idle text's place while a mode lasts (empty: the mode ended and
    // the idle text is back).
    void SetModeText(const QString& strText);
    QString GetPaneText(int nIndex) const;
    int GetPaneCount() const { return static_cast<int>(m_panes.size()); }

private:
    void UpdateIndicators();

    void ShowMessagePaneText();

    std::vector<QLabel*> m_panes;
    QString m_strIdleText;
    QString m_strModeText;
    std::vector<UINT> m_indicators;
    QTimer* m_pTimer = nullptr;
};

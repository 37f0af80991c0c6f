// SPDX-License-Identifier: MIT
#pragma once

#include <QToolBar>

#include "resource.h"

class CFrameWnd;

// The tool bar: one button per command of the tool bar resource, sharing the frame's
// actions. A button's tooltip is its command's tooltip text, and a command without one
// shows none. The bar and its buttons are named for assistive technologies.
class CToolBar : public QToolBar {
public:
    // Makes the bar in pFrame, docked on top.
    bool CreateEx(CFrameWnd* pFrame, UINT nID);
    // Adds the buttons of resource nIDResource with their images from the tool bar bitmap.
    bool LoadToolBar(UINT nIDResource);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    CFrameWnd* m_pFrame = nullptr;
};

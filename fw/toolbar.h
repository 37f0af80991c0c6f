// SPDX-License-Identifier: MIT
#pragma once

#include <QPixmap>
#include <QToolBar>
#include <utility>
#include <vector>

#include "fw/fwids.h"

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

    // The images have dark outlines drawn for a light bar. Where a bar of clrBar would hide
    // one of bitmap's (an outline 3:1 or more from white but less than 3:1 from the bar),
    // every image sits on a light tile of its own size: the bar it was drawn for.
    static bool NeedsTiles(const QImage& bitmap, const QColor& clrBar);
    static QPixmap OnTile(const QPixmap& image);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void changeEvent(QEvent* pEvent) override;

private:
    // Gives every button its image as the bar's present colour wants it.
    void ShowImages();

    CFrameWnd* m_pFrame = nullptr;
    QImage m_bitmap;                                     // every image, as drawn
    std::vector<std::pair<QAction*, QPixmap>> m_images;  // each button's image as drawn
};

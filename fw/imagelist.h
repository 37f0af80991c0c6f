// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QPixmap>

#include "resource.h"

class CDC;

constexpr UINT ILD_TRANSPARENT = 0x0001;
constexpr UINT ILD_BLEND50 = 0x0004;

// Images of one size, drawn by index.
class CImageList {
public:
    CImageList(int cx, int cy) : m_size(cx, cy) {}
    int Add(const QPixmap& image);
    int GetImageCount() const { return static_cast<int>(m_images.size()); }
    QSize GetImageSize() const { return m_size; }
    // Draws image nImage at point; ILD_BLEND50 mixes it half with colorBlend.
    void Draw(CDC& dc, int nImage, const QPoint& point, UINT nStyle,
              const QColor& colorBlend) const;

private:
    QList<QPixmap> m_images;
    QSize m_size;
};

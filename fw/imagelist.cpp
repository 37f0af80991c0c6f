// SPDX-License-Identifier: MIT
#include "imagelist.h"

#include <QPainter>

#include "dc.h"

int CImageList::Add(const QPixmap& image) {
    m_images.append(image.scaled(m_size));
    return static_cast<int>(m_images.size()) - 1;
}

void CImageList::Draw(CDC& dc, int nImage, const QPoint& point, UINT nStyle,
                      const QColor& colorBlend) const {
    if (nImage < 0 || nImage >= GetImageCount()) {
        return;
    }
    QPainter& painter = dc.GetPainter();
    painter.drawPixmap(point, m_images[nImage]);
    if (nStyle & ILD_BLEND50) {
        QColor blend = colorBlend;
        blend.setAlphaF(0.5);
        painter.fillRect(QRect(point, m_size), blend);
    }
}

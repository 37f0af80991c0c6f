// SPDX-License-Identifier: MIT
#include "fw/dc.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <utility>

QColor ToQColor(COLORREF color) {
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

COLORREF ToColorRef(const QColor& color) {
    return RGB(color.red(), color.green(), color.blue());
}

COLORREF GetSysColor(int nIndex) {
    const QPalette palette = QApplication::palette();
    switch (nIndex) {
        case COLOR_WINDOW:
            return ToColorRef(palette.color(QPalette::Active, QPalette::Base));
        case COLOR_WINDOWTEXT:
            return ToColorRef(palette.color(QPalette::Active, QPalette::Text));
        case COLOR_HIGHLIGHT:
            return ToColorRef(palette.color(QPalette::Active, QPalette::Highlight));
        case COLOR_HIGHLIGHTTEXT:
            return ToColorRef(palette.color(QPalette::Active, QPalette::HighlightedText));
        case COLOR_3DDKSHADOW:
            return ToColorRef(palette.color(QPalette::Active, QPalette::Shadow));
        case COLOR_3DLIGHT:
            return ToColorRef(palette.color(QPalette::Active, QPalette::Light));
        default:
            return 0;
    }
}

CDC::CDC(QPainter& painter)
    : m_painter(painter),
      m_textColor(ToColorRef(painter.pen().color())),
      m_bkColor(GetSysColor(COLOR_WINDOW)),
      m_font(painter.font()) {}

COLORREF CDC::SetTextColor(COLORREF color) {
    return std::exchange(m_textColor, color);
}

COLORREF CDC::SetBkColor(COLORREF color) {
    return std::exchange(m_bkColor, color);
}

void CDC::FillSolidRect(const QRect& rect, COLORREF color) {
    m_painter.fillRect(rect, ToQColor(color));
}

// Measured on the device drawn on: a printer's pixels are not the screen's.
int CDC::GetTextExtent(const QString& strText, int nLength) const {
    return QFontMetrics(m_font, m_painter.device())
        .horizontalAdvance(nLength < 0 ? strText : strText.left(nLength));
}

QFont CDC::SelectObject(const QFont& font) {
    QFont previous = std::exchange(m_font, font);
    m_painter.setFont(m_font);
    return previous;
}

void CDC::DrawText(const QString& strText, const QRect& rect, UINT nFormat) {
    int nFlags = Qt::TextSingleLine;
    nFlags |= (nFormat & DT_RIGHT)    ? Qt::AlignRight
              : (nFormat & DT_CENTER) ? Qt::AlignHCenter
                                      : Qt::AlignLeft;
    nFlags |= (nFormat & DT_VCENTER) ? Qt::AlignVCenter : Qt::AlignTop;
    if (nFormat & DT_NOCLIP) {
        nFlags |= Qt::TextDontClip;
    }
    m_painter.save();
    m_painter.setFont(m_font);
    m_painter.setPen(ToQColor(m_textColor));
    // Without DT_NOCLIP a right-aligned text that is too wide still starts in the rectangle.
    m_painter.drawText(rect, nFlags, strText);
    m_painter.restore();
}

void CDC::DrawFocusRect(const QRect& rect) {
    m_painter.save();
    // Dots in the inverse of the fill behind them, as an XOR would draw them.
    QPen pen(ToQColor(m_bkColor ^ 0x00FFFFFF), 1, Qt::DotLine);
    m_painter.setPen(pen);
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(rect.adjusted(0, 0, -1, -1));
    m_painter.restore();
}

void CDC::DrawEdge(const QRect& rect, UINT nEdge, UINT nFlags) {
    DrawEdge(rect, nEdge, nFlags, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
}

void CDC::DrawEdge(const QRect& rect, UINT nEdge, UINT nFlags, COLORREF clrLight,
                   COLORREF clrDark) {
    if ((nEdge & BDR_RAISEDOUTER) == 0) {
        return;
    }
    const QColor light = ToQColor(clrLight);
    const QColor dark = ToQColor(clrDark);
    const int nLeft = rect.left();
    const int nTop = rect.top();
    const int nRight = rect.left() + rect.width();  // one past the last column
    const int nBottom = rect.top() + rect.height();
    if (nFlags & BF_TOP) {
        m_painter.fillRect(QRect(nLeft, nTop, nRight - nLeft, 1), light);
    }
    if (nFlags & BF_LEFT) {
        m_painter.fillRect(QRect(nLeft, nTop, 1, nBottom - nTop), light);
    }
    if (nFlags & BF_BOTTOM) {
        m_painter.fillRect(QRect(nLeft, nBottom - 1, nRight - nLeft, 1), dark);
    }
    // An empty rectangle still shows its left edge: the right one would fall outside it.
    if ((nFlags & BF_RIGHT) && nRight > nLeft) {
        m_painter.fillRect(QRect(nRight - 1, nTop, 1, nBottom - nTop), dark);
    }
}

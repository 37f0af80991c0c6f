// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <cstdint>

#include "fw/fwids.h"

class QPainter;

// A colour as 0x00BBGGRR.
using COLORREF = std::uint32_t;

constexpr COLORREF RGB(int nRed, int nGreen, int nBlue) {
    return static_cast<COLORREF>(nRed & 0xFF) | (static_cast<COLORREF>(nGreen & 0xFF) << 8) |
           (static_cast<COLORREF>(nBlue & 0xFF) << 16);
}
QColor ToQColor(COLORREF color);
COLORREF ToColorRef(const QColor& color);

// System colours, read from the application's palette at each call.
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
COLORREF GetSysColor(int nIndex);

// DrawText formats.
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_NOPREFIX = 0x0800;

// DrawEdge kinds and sides.
constexpr UINT BDR_RAISEDOUTER = 0x0001;
constexpr UINT BF_LEFT = 0x0001;
constexpr UINT BF_TOP = 0x0002;
constexpr UINT BF_RIGHT = 0x0004;
constexpr UINT BF_BOTTOM = 0x0008;
constexpr UINT BF_RECT = 0x000F;

// A drawing context over a QPainter: text and background colours that return the previous
// value, solid fills, text extents in the selected font, text drawing, focus rectangles and
// 3-D edges. Rectangles are pixel areas: a width of 0 covers nothing.
class CDC {
public:
    explicit CDC(QPainter& painter);

    COLORREF SetTextColor(COLORREF color);
    COLORREF SetBkColor(COLORREF color);

    void FillSolidRect(const QRect& rect, COLORREF color);
    // Width in the device's pixels of the first nLength characters of strText (-1: all) in the
    // selected font.
    int GetTextExtent(const QString& strText, int nLength = -1) const;
    // Selects font; returns the one selected before.
    QFont SelectObject(const QFont& font);
    // Draws one line of text in rect with DT_ flags; without DT_NOCLIP it is clipped to rect.
    void DrawText(const QString& strText, const QRect& rect, UINT nFormat);
    void DrawFocusRect(const QRect& rect);
    // The raised outer edge: light on the top and left, dark on the bottom and right, in the
    // system's 3-D colours or in the two given.
    void DrawEdge(const QRect& rect, UINT nEdge, UINT nFlags);
    void DrawEdge(const QRect& rect, UINT nEdge, UINT nFlags, COLORREF clrLight, COLORREF clrDark);

private:
    QPainter& m_painter;
    COLORREF m_textColor;
    COLORREF m_bkColor;
    QFont m_font;
};

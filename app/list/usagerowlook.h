// SPDX-License-Identifier: MIT
#pragma once

#include <QPalette>
#include <QRect>
#include <QString>

#include "fw/dc.h"

struct CUsageEntry;

// How a row of the usage list looks, on the screen and on paper alike: the colour of its
// texts, where and how a column's text sits in its cell, and the usage bar. The view and the
// list printer draw every row through these, so that the two cannot drift apart. A cell is
// one column of one row, in the painter's coordinates.
class CUsageRowLook {
public:
    // The colours of a row, for the fill it is drawn on.
    struct CColors {
        COLORREF m_clrFill;
        COLORREF m_clrFolder;     // a folder's texts
        COLORREF m_clrFile;       // a file's texts
        COLORREF m_clrGone;       // the texts of a child that the result file had, now gone
        COLORREF m_clrEdgeLight;  // the bar's top and left edges
        COLORREF m_clrEdgeDark;   // the bar's bottom and right edges: its outline on the row
    };
    // Folders in the palette's text colour, files in blue and gone children in its disabled
    // text colour, on the palette's base or, when bHighlight, on its highlight; each text
    // kept at 4.5:1 or more from the fill and the bar's outline at 3:1 or more, so that a
    // dark theme reads as well as a light one.
    static CColors Colors(const QPalette& palette, bool bHighlight);
    // The colours on paper: as on a white base with black text, whatever the screen's theme.
    static CColors PaperColors(const QPalette& palette);
    static COLORREF TextColor(const CUsageEntry& entry, const CColors& colors);
    // Pixels kept free left and right of a column's text: 2 in the first column, else 6.
    static int ColumnMargin(int nColumn);
    // Draws strText in column nColumn's cell rcCell with the selected font and text colour,
    // between the column's margins, centred vertically and aligned as the column's LVCFMT_
    // format nFormat says; a text too wide is cut with "..." and then always left-aligned.
    static void DrawColumnText(CDC& dc, const QString& strText, const QRect& rcCell, int nColumn,
                               int nFormat);
    // The same with margins of cxMargin device pixels, whatever the column: a printer's
    // pixels are smaller than the screen's.
    static void DrawCellText(CDC& dc, const QString& strText, const QRect& rcCell, int nFormat,
                             int cxMargin);
    // Draws the usage bar at the left of the bar column's cell rcCell, over its full height:
    // yellow with a raised edge in colors' edge colours, UsageBarWidth pixels wide for the
    // cell's width. An empty bar still shows its left edge.
    static void DrawUsageBar(CDC& dc, const QRect& rcCell, double dPermille, double dMaxPermille,
                             const CColors& colors);

    // strText when it fits in cxAvailable less cxMargin, else the longest prefix that fits
    // followed by "..." (at least one character always stays). The shortened text lives in
    // a class-wide buffer until the next call; compare addresses to tell the cases apart.
    static const QString& FitTextWithEllipsis(CDC& dc, const QString& strText, int cxAvailable,
                                              int cxMargin);

private:
    static QString s_strFitBuffer;  // the result of FitTextWithEllipsis when shortened
};

// SPDX-License-Identifier: MIT
#pragma once

#include <QRect>
#include <QString>

#include "dc.h"

struct CUsageEntry;

// How a row of the usage list looks, on the screen and on paper alike: the colour of its
// texts, where and how a column's text sits in its cell, and the usage bar. The view and the
// list printer draw every row through these, so that the two cannot drift apart. A cell is
// one column of one row, in the painter's coordinates.
class CUsageRowLook {
public:
    // Folders in black, files in blue.
    static COLORREF TextColor(const CUsageEntry& entry);
    // Pixels kept free left and right of a column's text: 2 in the first column, else 6.
    static int ColumnMargin(int nColumn);
    // Draws strText in column nColumn's cell rcCell with the selected font and text colour,
    // between the column's margins, centred vertically and aligned as the column's LVCFMT_
    // format nFormat says; a text too wide is cut with "..." and then always left-aligned.
    static void DrawColumnText(CDC& dc, const QString& strText, const QRect& rcCell, int nColumn,
                               int nFormat);
    // Draws the usage bar at the left of the bar column's cell rcCell, over its full height:
    // yellow with a raised edge, UsageBarWidth pixels wide for the cell's width. An empty bar
    // still shows its left edge.
    static void DrawUsageBar(CDC& dc, const QRect& rcCell, double dPermille, double dMaxPermille);

    // strText when it fits in cxAvailable less cxMargin, else the longest prefix that fits
    // followed by "..." (at least one character always stays). The shortened text lives in
    // a class-wide buffer until the next call; compare addresses to tell the cases apart.
    static const QString& FitTextWithEllipsis(CDC& dc, const QString& strText, int cxAvailable,
                                              int cxMargin);

private:
    static QString s_strFitBuffer;  // the result of FitTextWithEllipsis when shortened
};

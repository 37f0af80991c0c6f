// SPDX-License-Identifier: MIT
#include "list/usagerowlook.h"

#include <algorithm>

#include "fw/contrast.h"
#include "fw/listctrl.h"
#include "model/usageentry.h"
#include "text/usagebar.h"

// Works out the colours of a usage row and draws its texts and its bar. A colour set is derived
// from a palette for one fill, and the paper set goes through the same derivation with a changed
// palette. Column text passes from the margin choice to the cell drawing, which first has the text
// fitted to the width. A shortened text is held in this one shared buffer, so it must be drawn or
// copied before the next text is fitted, and two threads must not fit texts at once.
QString CUsageRowLook::s_strFitBuffer;

namespace {

// A text needs 4.5:1 against the row's fill, the bar's outline 3:1. Smoothing blends even a
// glyph's stems a little with the fill, so texts aim a tenth higher.
constexpr double kTextContrast = 4.5 * 1.1;
constexpr double kEdgeContrast = 3.0;

const QColor kFileBlue(0, 0, 255);

}  // namespace

// The wanted colours stay as they are wherever they read well (black and pure blue on a
// light base); only a theme that would hide them moves them, toward black or white.
CUsageRowLook::CColors CUsageRowLook::Colors(const QPalette& palette, bool bHighlight) {
    const QColor fill =
        palette.color(QPalette::Active, bHighlight ? QPalette::Highlight : QPalette::Base);
    const auto readable = [&fill](const QColor& wanted, double dMinRatio) {
        return ToColorRef(CContrast::Readable(wanted, fill, dMinRatio));
    };
    // The values are matched to the fields of CColors by position. The light edge is taken from
    // the palette unadjusted; the dark edge is the one held to the outline's contrast.
    return {ToColorRef(fill),
            readable(palette.color(QPalette::Active, QPalette::Text), kTextContrast),
            readable(kFileBlue, kTextContrast),
            readable(palette.color(QPalette::Disabled, QPalette::Text), kTextContrast),
            ToColorRef(palette.color(QPalette::Active, QPalette::Light)),
            readable(palette.color(QPalette::Active, QPalette::Shadow), kEdgeContrast)};
}

CUsageRowLook::CColors CUsageRowLook::PaperColors(const QPalette& palette) {
    // Only a copy is changed, and only in the roles that decide fill and texts. The bar's edge
    // colours still come from the given palette, the dark one then adjusted against white.
    QPalette paper = palette;
    paper.setColor(QPalette::Active, QPalette::Base, Qt::white);
    paper.setColor(QPalette::Active, QPalette::Text, Qt::black);
    paper.setColor(QPalette::Disabled, QPalette::Text, Qt::gray);
    return Colors(paper, false);
}

COLORREF CUsageRowLook::TextColor(const CUsageEntry& entry, const CColors& colors) {
    return entry.m_bFolder ? colors.m_clrFolder : colors.m_clrFile;
}

int CUsageRowLook::ColumnMargin(int nColumn) {
    return nColumn == 0 ? 2 : 6;
}

void CUsageRowLook::DrawColumnText(CDC& dc, const QString& strText, const QRect& rcCell,
                                   int nColumn, int nFormat) {
    DrawCellText(dc, strText, rcCell, nFormat, ColumnMargin(nColumn));
}

void CUsageRowLook::DrawCellText(CDC& dc, const QString& strText, const QRect& rcCell, int nFormat,
                                 int cxMargin) {
    // The margin counts twice, once for each side: a cell 100 wide with a margin of 6 holds a text
    // of up to 88.
    const QString& strShown = FitTextWithEllipsis(dc, strText, rcCell.width(), 2 * cxMargin);
    UINT nJustify = DT_LEFT;
    // Equal addresses mean that the text came back uncut. A cut text keeps DT_LEFT, whatever the
    // column's format.
    if (&strShown == &strText) {
        const int nAlign = nFormat & LVCFMT_JUSTIFYMASK;
        nJustify = nAlign == LVCFMT_RIGHT    ? DT_RIGHT
                   : nAlign == LVCFMT_CENTER ? DT_CENTER
                                             : DT_LEFT;
    }
    // DT_NOPREFIX keeps an "&" in a name from being taken as a mnemonic mark.
    dc.DrawText(strShown, rcCell.adjusted(cxMargin, 0, -cxMargin, 0),
                nJustify | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
}

void CUsageRowLook::DrawUsageBar(CDC& dc, const QRect& rcCell, double dPermille,
                                 double dMaxPermille, const CColors& colors) {
    const QRect rcBar(rcCell.left(), rcCell.top(),
                      UsageBarWidth(rcCell.width(), dPermille, dMaxPermille), rcCell.height());
    dc.FillSolidRect(rcBar, RGB(255, 255, 0));
    dc.DrawEdge(rcBar, BDR_RAISEDOUTER, BF_RECT, colors.m_clrEdgeLight, colors.m_clrEdgeDark);
}

const QString& CUsageRowLook::FitTextWithEllipsis(CDC& dc, const QString& strText, int cxAvailable,
                                                  int cxMargin) {
    static const QString s_strDots = QStringLiteral("...");
    const int nLength = static_cast<int>(strText.size());
    if (nLength == 0 || dc.GetTextExtent(strText) + cxMargin <= cxAvailable) {
        return strText;
    }
    const int cxDots = dc.GetTextExtent(s_strDots);
    // The full length is already known not to fit, so the search starts one below it. At 10 pixels
    // a character, dots of 12, a margin of 12 and 50 available, "abcdef" needs 74, 64, 54, then 44
    // pixels, giving "ab...". A length of 1 is accepted unmeasured, so a very narrow cell still
    // gets some text.
    int nKeep = std::max(nLength - 1, 1);
    for (; nKeep > 1; --nKeep) {
        // Never cut a character in half.
        if (strText[nKeep - 1].isHighSurrogate()) {
            continue;
        }
        if (dc.GetTextExtent(strText, nKeep) + cxMargin + cxDots <= cxAvailable) {
            break;
        }
    }
    if (nKeep == 1 && strText[0].isHighSurrogate() && nLength > 2) {
        nKeep = 2;
    }
    s_strFitBuffer = strText.left(nKeep);
    s_strFitBuffer += s_strDots;
    return s_strFitBuffer;
}

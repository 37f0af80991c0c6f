// SPDX-License-Identifier: MIT
#include "usagerowlook.h"

#include <algorithm>

#include "listctrl.h"
#include "usagebar.h"
#include "usageentry.h"

QString CUsageRowLook::s_strFitBuffer;

COLORREF CUsageRowLook::TextColor(const CUsageEntry& entry) {
    return entry.m_bFolder ? RGB(0, 0, 0) : RGB(0, 0, 255);
}

int CUsageRowLook::ColumnMargin(int nColumn) {
    return nColumn == 0 ? 2 : 6;
}

void CUsageRowLook::DrawColumnText(CDC& dc, const QString& strText, const QRect& rcCell,
                                   int nColumn, int nFormat) {
    const int cxMargin = ColumnMargin(nColumn);
    const QString& strShown = FitTextWithEllipsis(dc, strText, rcCell.width(), 2 * cxMargin);
    UINT nJustify = DT_LEFT;
    if (&strShown == &strText) {
        const int nAlign = nFormat & LVCFMT_JUSTIFYMASK;
        nJustify = nAlign == LVCFMT_RIGHT    ? DT_RIGHT
                   : nAlign == LVCFMT_CENTER ? DT_CENTER
                                             : DT_LEFT;
    }
    dc.DrawText(strShown, rcCell.adjusted(cxMargin, 0, -cxMargin, 0),
                nJustify | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
}

void CUsageRowLook::DrawUsageBar(CDC& dc, const QRect& rcCell, double dPermille,
                                 double dMaxPermille) {
    const QRect rcBar(rcCell.left(), rcCell.top(),
                      UsageBarWidth(rcCell.width(), dPermille, dMaxPermille), rcCell.height());
    dc.FillSolidRect(rcBar, RGB(255, 255, 0));
    dc.DrawEdge(rcBar, BDR_RAISEDOUTER, BF_RECT);
}

const QString& CUsageRowLook::FitTextWithEllipsis(CDC& dc, const QString& strText, int cxAvailable,
                                                  int cxMargin) {
    static const QString s_strDots = QStringLiteral("...");
    const int nLength = static_cast<int>(strText.size());
    if (nLength == 0 || dc.GetTextExtent(strText) + cxMargin <= cxAvailable) {
        return strText;
    }
    const int cxDots = dc.GetTextExtent(s_strDots);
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

// SPDX-License-Identifier: MIT
#include "listprinter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

#include "dc.h"
#include "listvwex.h"
#include "usagebar.h"

namespace {

constexpr UINT kTextFormat = DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;

}  // namespace

CListPrinter::CListPrinter(const CListCtrl& list, const CUsageEntryList& entries,
                           double dMaxPermille, QString strTitle)
    : m_list(list),
      m_entries(entries),
      m_dMaxPermille(dMaxPermille),
      m_strTitle(std::move(strTitle)) {}

std::vector<CListPrinter::CColumn> CListPrinter::LayOutColumns(int cxPage) const {
    std::vector<CColumn> columns;
    int nFormat = 0;
    int nWidth = 0;
    int cxTotal = 0;
    for (int nColumn = 0; m_list.GetColumn(nColumn, &nFormat, &nWidth); ++nColumn) {
        columns.push_back({cxTotal, nWidth, nFormat});
        cxTotal += nWidth;
    }
    for (CColumn& column : columns) {
        column.m_nLeft =
            cxTotal > 0
                ? static_cast<int>(static_cast<long long>(column.m_nLeft) * cxPage / cxTotal)
                : 0;
        column.m_nWidth =
            cxTotal > 0
                ? static_cast<int>(static_cast<long long>(column.m_nWidth) * cxPage / cxTotal)
                : 0;
    }
    return columns;
}

bool CListPrinter::Print(QPrinter& printer) const {
    QPainter painter;
    if (!painter.begin(&printer)) {
        return false;
    }
    painter.setFont(m_list.font());
    CDC dc(painter);
    dc.SelectObject(m_list.font());
    const QRect page = painter.viewport();
    const int cyRow = QFontMetrics(m_list.font(), painter.device()).height() * 3 / 2;
    const std::vector<CColumn> columns = LayOutColumns(page.width());
    const int nRowsPerPage = std::max(1, page.height() / cyRow - 3);

    const int nItems = m_list.GetItemCount();
    for (int nFirst = 0; nFirst == 0 || nFirst < nItems; nFirst += nRowsPerPage) {
        if (nFirst > 0) {
            printer.newPage();
        }
        int y = PrintHeading(dc, columns, page.width(), cyRow);
        for (int nItem = nFirst; nItem < std::min(nItems, nFirst + nRowsPerPage);
             ++nItem, y += cyRow) {
            PrintRow(dc, nItem, columns, y, cyRow);
        }
    }
    return painter.end();
}

int CListPrinter::PrintHeading(CDC& dc, const std::vector<CColumn>& columns, int cxPage,
                               int cyRow) const {
    QFont bold = m_list.font();
    bold.setBold(true);
    const QFont normal = dc.SelectObject(bold);
    dc.SetTextColor(RGB(0, 0, 0));
    dc.DrawText(m_strTitle, QRect(0, 0, cxPage, cyRow), DT_LEFT | kTextFormat);
    const QAbstractItemModel* pModel = m_list.model();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const QString strTitle =
            pModel->headerData(static_cast<int>(i), Qt::Horizontal, Qt::DisplayRole).toString();
        const UINT nAlign =
            (columns[i].m_nFormat & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT ? DT_RIGHT : DT_LEFT;
        dc.DrawText(strTitle, QRect(columns[i].m_nLeft + 6, cyRow, columns[i].m_nWidth - 12, cyRow),
                    nAlign | kTextFormat);
    }
    dc.FillSolidRect(QRect(0, 2 * cyRow - 2, cxPage, 1), RGB(0, 0, 0));
    dc.SelectObject(normal);
    return 2 * cyRow;
}

void CListPrinter::PrintRow(CDC& dc, int nItem, const std::vector<CColumn>& columns, int y,
                            int cyRow) const {
    const CUsageEntry* pEntry = m_entries.Find(m_list.GetItemData(nItem));
    dc.SetTextColor(pEntry && !pEntry->m_bFolder ? RGB(0, 0, 255) : RGB(0, 0, 0));
    for (std::size_t i = 0; i < columns.size() && i < 3; ++i) {
        const QString strColumn = m_list.GetItemText(nItem, static_cast<int>(i));
        const QString& strText =
            CListViewEx::FitTextWithEllipsis(dc, strColumn, columns[i].m_nWidth, 12);
        const bool bRight =
            &strText == &strColumn && (columns[i].m_nFormat & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT;
        dc.DrawText(strText, QRect(columns[i].m_nLeft + 6, y, columns[i].m_nWidth - 12, cyRow),
                    (bRight ? DT_RIGHT : DT_LEFT) | kTextFormat);
    }
    if (pEntry == nullptr || columns.size() < 4) {
        return;
    }
    const int cxBar = UsageBarWidth(columns[3].m_nWidth, pEntry->m_dPermille, m_dMaxPermille);
    const QRect bar(columns[3].m_nLeft, y + cyRow / 6, cxBar, cyRow * 2 / 3);
    dc.FillSolidRect(bar, RGB(255, 255, 0));
    dc.DrawEdge(bar, BDR_RAISEDOUTER, BF_RECT);
}

// SPDX-License-Identifier: MIT
#include "listprinter.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

#include "dc.h"
#include "usagerowlook.h"

namespace {

constexpr COLORREF kPaperText = RGB(0, 0, 0);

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
    dc.SetTextColor(kPaperText);
    dc.DrawText(m_strTitle, QRect(0, 0, cxPage, cyRow),
                DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    const QAbstractItemModel* pModel = m_list.model();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const int nColumn = static_cast<int>(i);
        CUsageRowLook::DrawColumnText(
            dc, pModel->headerData(nColumn, Qt::Horizontal, Qt::DisplayRole).toString(),
            QRect(columns[i].m_nLeft, cyRow, columns[i].m_nWidth, cyRow), nColumn,
            columns[i].m_nFormat);
    }
    dc.FillSolidRect(QRect(0, 2 * cyRow - 2, cxPage, 1), RGB(0, 0, 0));
    dc.SelectObject(normal);
    return 2 * cyRow;
}

// A printed row is a line of text height between gaps of a sixth of the line pitch cyRow;
// inside it every column is drawn as on the screen.
void CListPrinter::PrintRow(CDC& dc, int nItem, const std::vector<CColumn>& columns, int y,
                            int cyRow) const {
    const CUsageEntry* pEntry = m_entries.Find(m_list.GetItemData(nItem));
    const CUsageRowLook::CColors paper = CUsageRowLook::PaperColors(QApplication::palette());
    dc.SetTextColor(pEntry ? CUsageRowLook::TextColor(*pEntry, paper) : kPaperText);
    const int yCell = y + cyRow / 6;
    const int cyCell = cyRow * 2 / 3;
    for (std::size_t i = 0; i < columns.size() && i < 3; ++i) {
        const int nColumn = static_cast<int>(i);
        CUsageRowLook::DrawColumnText(dc, m_list.GetItemText(nItem, nColumn),
                                      QRect(columns[i].m_nLeft, yCell, columns[i].m_nWidth, cyCell),
                                      nColumn, columns[i].m_nFormat);
    }
    if (pEntry != nullptr && columns.size() >= 4) {
        CUsageRowLook::DrawUsageBar(dc,
                                    QRect(columns[3].m_nLeft, yCell, columns[3].m_nWidth, cyCell),
                                    pEntry->m_dPermille, m_dMaxPermille, paper);
    }
}

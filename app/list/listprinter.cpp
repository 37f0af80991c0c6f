// SPDX-License-Identifier: MIT
#include "list/listprinter.h"

#include <QApplication>
#include <QDate>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <cmath>

#include "fw/dc.h"
#include "fw/resstring.h"
#include "list/usagerowlook.h"
#include "res/resource.h"

namespace {

// Prints the list page by page from the texts, order and column widths that the list control has
// at that moment. Print sets up the painter, the fonts and the scale from screen to paper, has
// LayOutColumns fit the columns to the page once, then draws heading, rows and footer for each
// page with that same layout. The drawing methods share one CDC whose font and text colour carry
// over from call to call, so each sets the colour it needs and gives back a font it changed.
constexpr COLORREF kPaperText = RGB(0, 0, 0);
constexpr std::size_t kBarColumn = 3;  // the bar instead of a text

int Scaled(int n, double dScale) {
    return static_cast<int>(std::lround(n * dScale));
}

}  // namespace

// The list is held by reference and rowLookup is called during Print, so the list and whatever the
// lookup reads must still be there then.
CListPrinter::CListPrinter(const CListCtrl& list, CRowLookup rowLookup, EMeasure eMeasure,
                           double dMaxPermille, QString strTitle)
    : m_list(list),
      m_rowLookup(std::move(rowLookup)),
      m_eMeasure(eMeasure),
      m_dMaxPermille(dMaxPermille),
      m_strTitle(std::move(strTitle)) {}

QString CListPrinter::HeaderText(int nColumn) const {
    return m_list.model()->headerData(nColumn, Qt::Horizontal, Qt::DisplayRole).toString();
}

QString CListPrinter::MeasureText() const {
    return CResString::Tooltip(m_eMeasure == EMeasure::kDiskUsage ? ID_VIEW_DISK_USAGE
                                                                  : ID_VIEW_APPARENT_SIZE);
}

// Figures are digits and commas: of equal length they are of equal width in nearly every
// font, so only the longest texts are measured.
int CListPrinter::WidestText(CDC& dc, const QFont& bold, int nColumn) const {
    const int nItems = m_list.GetItemCount();
    qsizetype nLongest = 0;
    for (int nItem = 0; nItem < nItems; ++nItem) {
        nLongest = std::max(nLongest, m_list.GetItemText(nItem, nColumn).size());
    }
    int cxWidest = 0;
    for (int nItem = 0; nItem < nItems; ++nItem) {
        const QString strText = m_list.GetItemText(nItem, nColumn);
        if (strText.size() == nLongest) {
            cxWidest = std::max(cxWidest, dc.GetTextExtent(strText));
        }
    }
    // The title is measured in bold because PrintHeading draws it so. The texts above rely on the
    // normal font being selected on entry, which is why it is put back for the next column.
    const QFont normal = dc.SelectObject(bold);
    cxWidest = std::max(cxWidest, dc.GetTextExtent(HeaderText(nColumn)));
    dc.SelectObject(normal);
    return cxWidest;
}

std::vector<CListPrinter::CColumn> CListPrinter::LayOutColumns(CDC& dc, const QFont& bold,
                                                               int cxPage, double dScale) const {
    std::vector<CColumn> columns;
    int nFormat = 0;
    int nWidth = 0;
    long long cxTotal = 0;
    // GetColumn fails past the last column and so ends the loop; a change column after the graph
    // is therefore printed too.
    for (int nColumn = 0; m_list.GetColumn(nColumn, &nFormat, &nWidth); ++nColumn) {
        columns.push_back(
            {0, nWidth, nFormat, Scaled(CUsageRowLook::ColumnMargin(nColumn), dScale)});
        cxTotal += nWidth;
    }
    // Shares the page in proportion to the screen widths: 250, 120, 60 and 400 on a page 9960 wide
    // become 3000, 1440, 720 and 4800.
    for (CColumn& column : columns) {
        column.m_nWidth = cxTotal > 0 ? static_cast<int>(column.m_nWidth * cxPage / cxTotal) : 0;
    }
    for (std::size_t i = 1; i < columns.size(); ++i) {
        if (i == kBarColumn) {
            continue;
        }
        // A figure column short of room takes it from the Name column, as a cut figure would
        // mislead. If Bytes needs 1600 but has 1440, Name goes from 3000 to 2840. Left edges are
        // set only afterwards, since these widths still move.
        const int cxNeeded = WidestText(dc, bold, static_cast<int>(i)) + 2 * columns[i].m_cxMargin;
        if (columns[i].m_nWidth < cxNeeded) {
            columns[0].m_nWidth =
                std::max(0, columns[0].m_nWidth - (cxNeeded - columns[i].m_nWidth));
            columns[i].m_nWidth = cxNeeded;
        }
    }
    int nLeft = 0;
    for (CColumn& column : columns) {
        column.m_nLeft = nLeft;
        nLeft += column.m_nWidth;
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
    QFont bold = m_list.font();
    bold.setBold(true);
    const QRect page = painter.viewport();
    // Metrics for the printer's device, not the screen, so that the row height matches the text as
    // printed.
    const int cyRow = QFontMetrics(m_list.font(), painter.device()).height() * 3 / 2;
    const double dScale =
        static_cast<double>(painter.device()->logicalDpiX()) / std::max(1, m_list.logicalDpiX());
    const std::vector<CColumn> columns = LayOutColumns(dc, bold, page.width(), dScale);
    // The title and header lines above the rows, the footer line below them.
    const int nRowsPerPage = std::max(1, page.height() / cyRow - 3);
    const int nItems = m_list.GetItemCount();
    const int nPages = std::max(1, (nItems + nRowsPerPage - 1) / nRowsPerPage);
    const QString strDate = QDate::currentDate().toString(Qt::ISODate);
    const CUsageRowLook::CColors paper = CUsageRowLook::PaperColors(QApplication::palette());

    for (int nPage = 0; nPage < nPages; ++nPage) {
        // The painter starts on the first page, so a new one is asked for only between pages.
        if (nPage > 0) {
            printer.newPage();
        }
        int y = PrintHeading(dc, columns, page.width(), cyRow);
        const int nFirst = nPage * nRowsPerPage;
        for (int nItem = nFirst; nItem < std::min(nItems, nFirst + nRowsPerPage);
             ++nItem, y += cyRow) {
            PrintRow(dc, nItem, columns, paper, y, cyRow);
        }
        PrintFooter(dc, QRect(0, page.height() - cyRow, page.width(), cyRow), strDate, nPage + 1,
                    nPages);
    }
    return painter.end();
}

int CListPrinter::PrintHeading(CDC& dc, const std::vector<CColumn>& columns, int cxPage,
                               int cyRow) const {
    QFont bold = m_list.font();
    bold.setBold(true);
    const QFont normal = dc.SelectObject(bold);
    dc.SetTextColor(kPaperText);
    // The measure at the right; a title too long for the rest is cut, not overprinted.
    const QString strMeasure = MeasureText();
    // Measured after bold is selected, since the text is drawn in bold; one row height is kept
    // free between title and measure.
    const int cxMeasure = dc.GetTextExtent(strMeasure);
    const UINT nLine = DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
    dc.DrawText(m_strTitle, QRect(0, 0, std::max(0, cxPage - cxMeasure - cyRow), cyRow),
                DT_LEFT | nLine);
    dc.DrawText(strMeasure, QRect(0, 0, cxPage, cyRow), DT_RIGHT | nLine);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        CUsageRowLook::DrawCellText(dc, HeaderText(static_cast<int>(i)),
                                    QRect(columns[i].m_nLeft, cyRow, columns[i].m_nWidth, cyRow),
                                    columns[i].m_nFormat, columns[i].m_cxMargin);
    }
    dc.FillSolidRect(QRect(0, 2 * cyRow - 2, cxPage, 1), RGB(0, 0, 0));
    dc.SelectObject(normal);
    // Where the first row starts, below the title line and the column titles.
    return 2 * cyRow;
}

// A printed row is a line of text height between gaps of a sixth of the line pitch cyRow;
// inside it every column is drawn as on the screen.
void CListPrinter::PrintRow(CDC& dc, int nItem, const std::vector<CColumn>& columns,
                            const CUsageRowLook::CColors& paper, int y, int cyRow) const {
    const CRow row = m_rowLookup(nItem);
    // Gone is tested first, so a gone child that still has an entry gets the gone colour rather
    // than that of its kind. A row without an entry prints its texts in black and leaves the bar
    // cell empty.
    dc.SetTextColor(row.m_bGone    ? paper.m_clrGone
                    : row.m_pEntry ? CUsageRowLook::TextColor(*row.m_pEntry, paper)
                                   : kPaperText);
    // For a pitch of 300 the cell is 200 high with 50 free above and below, so bars of
    // neighbouring rows do not touch.
    const int yCell = y + cyRow / 6;
    const int cyCell = cyRow * 2 / 3;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const QRect rcCell(columns[i].m_nLeft, yCell, columns[i].m_nWidth, cyCell);
        if (i != kBarColumn) {
            CUsageRowLook::DrawCellText(dc, m_list.GetItemText(nItem, static_cast<int>(i)), rcCell,
                                        columns[i].m_nFormat, columns[i].m_cxMargin);
        } else if (row.m_pEntry != nullptr) {
            // The same maximum serves all rows, so bars can be compared across pages.
            CUsageRowLook::DrawUsageBar(dc, rcCell, row.m_pEntry->GetPermille(m_eMeasure),
                                        m_dMaxPermille, paper);
        }
    }
}

void CListPrinter::PrintFooter(CDC& dc, const QRect& rcLine, const QString& strDate, int nPage,
                               int nPages) const {
    // The last row may have left its own colour in dc.
    dc.SetTextColor(kPaperText);
    const UINT nFormat = DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
    dc.DrawText(strDate, rcLine, DT_LEFT | nFormat);
    dc.DrawText(QStringLiteral("%1 / %2").arg(nPage).arg(nPages), rcLine, DT_RIGHT | nFormat);
}

// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>
#include <QString>
#include <functional>
#include <vector>

#include "fw/listctrl.h"
#include "list/usagerowlook.h"
#include "model/usageentry.h"

class CDC;
class QPrinter;

// Prints a usage list as it stands on screen, sorted or not: the window title beside the
// measure that the figures are by, the column headers, then every row with its texts
// (the change since a result file among them while the list shows it) and its bar, over as
// many pages as it takes, each page closed by the date and its number out of the count
// ("2 / 5"). A gone child's row keeps its own colour and its "削除". The columns keep the
// window's proportions across the page's width and its spacing around their texts; a
// figure column is widened, at the Name column's cost, where its texts or its header would
// not fit at the printer's size of the font.
class CListPrinter {
public:
    // What a row stands for beyond its texts.
    struct CRow {
        const CUsageEntry* m_pEntry = nullptr;  // nullptr: none, the row gets no bar
        bool m_bGone = false;                   // a child that the result file had and that is gone
    };
    // The row of the list at an index; the entries must outlive the printer.
    using CRowLookup = std::function<CRow(int nItem)>;

    // The bars show the entries' shares by eMeasure, as the list's figures do.
    CListPrinter(const CListCtrl& list, CRowLookup rowLookup, EMeasure eMeasure,
                 double dMaxPermille, QString strTitle);

    // false when the printer could not be started.
    bool Print(QPrinter& printer) const;

private:
    struct CColumn {
        int m_nLeft;
        int m_nWidth;
        int m_nFormat;
        int m_cxMargin;  // left and right of the text, in device pixels
    };
    // dScale: device pixels to a pixel of the screen.
    std::vector<CColumn> LayOutColumns(CDC& dc, const QFont& bold, int cxPage, double dScale) const;
    // The widest text of column nColumn, its header in bold included, in device pixels.
    int WidestText(CDC& dc, const QFont& bold, int nColumn) const;
    QString HeaderText(int nColumn) const;
    // The View menu's words for the measure: "見かけのサイズ" or "ディスク使用量".
    QString MeasureText() const;
    int PrintHeading(CDC& dc, const std::vector<CColumn>& columns, int cxPage, int cyRow) const;
    void PrintRow(CDC& dc, int nItem, const std::vector<CColumn>& columns,
                  const CUsageRowLook::CColors& paper, int y, int cyRow) const;
    void PrintFooter(CDC& dc, const QRect& rcLine, const QString& strDate, int nPage,
                     int nPages) const;

    const CListCtrl& m_list;
    CRowLookup m_rowLookup;
    EMeasure m_eMeasure;
    double m_dMaxPermille;
    QString m_strTitle;
};

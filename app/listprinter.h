// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>
#include <QString>
#include <vector>

#include "listctrl.h"
#include "usageentrylist.h"
#include "usagerowlook.h"

class CDC;
class QPrinter;

// Prints a usage list as it stands on screen, sorted or not: the window title, the column
// headers, then every row with its texts and its bar, over as many pages as it takes, each
// page closed by the date and its number out of the count ("2 / 5"). The columns keep the
// window's proportions across the page's width and its spacing around their texts; a
// figure column is widened, at the Name column's cost, where its texts or its header would
// not fit at the printer's size of the font.
class CListPrinter {
public:
    // The bars show the entries' shares by eMeasure, as the list's figures do.
    CListPrinter(const CListCtrl& list, const CUsageEntryList& entries, EMeasure eMeasure,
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
    int PrintHeading(CDC& dc, const std::vector<CColumn>& columns, int cxPage, int cyRow) const;
    void PrintRow(CDC& dc, int nItem, const std::vector<CColumn>& columns,
                  const CUsageRowLook::CColors& paper, int y, int cyRow) const;
    void PrintFooter(CDC& dc, const QRect& rcLine, const QString& strDate, int nPage,
                     int nPages) const;

    const CListCtrl& m_list;
    const CUsageEntryList& m_entries;
    EMeasure m_eMeasure;
    double m_dMaxPermille;
    QString m_strTitle;
};

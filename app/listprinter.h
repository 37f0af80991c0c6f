// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <vector>

#include "listctrl.h"
#include "usageentrylist.h"

class CDC;
class QPrinter;

// Prints a usage list as it stands on screen, sorted or not: the window title, the column
// headers, then every row with its texts and its bar, over as many pages as it takes. The
// columns keep their proportions across the page's width.
class CListPrinter {
public:
    CListPrinter(const CListCtrl& list, const CUsageEntryList& entries, double dMaxPermille,
                 QString strTitle);

    // false when the printer could not be started.
    bool Print(QPrinter& printer) const;

private:
    struct CColumn {
        int m_nLeft;
        int m_nWidth;
        int m_nFormat;
    };
    std::vector<CColumn> LayOutColumns(int cxPage) const;
    int PrintHeading(CDC& dc, const std::vector<CColumn>& columns, int cxPage, int cyRow) const;
    void PrintRow(CDC& dc, int nItem, const std::vector<CColumn>& columns, int y, int cyRow) const;

    const CListCtrl& m_list;
    const CUsageEntryList& m_entries;
    double m_dMaxPermille;
    QString m_strTitle;
};

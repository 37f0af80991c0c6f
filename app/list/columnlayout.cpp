// SPDX-License-Identifier: MIT
#include "list/columnlayout.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <algorithm>
#include <vector>

#include "fw/listctrl.h"
#include "fw/resstring.h"
#include "res/resource.h"
#include "settings/brasksettings.h"

namespace {

// Keeps an own width for the Name and graph columns apart from the width shown, and works out the
// shown ones again when the rows, the window or a column change. Such an event first updates its
// part of the state (a minimum, the viewport or an own width), then ends in FitNameAndGraph, which
// shares out what the figure columns leave. The header also reports resizes made here, so
// m_bAdjusting is up while the code sets widths, and OnSectionResized ignores what arrives then.
const char* const s_pszTitles[CColumnLayout::kColumns] = {"Name", "Bytes", "ﾊﾟｰｾﾝﾄ", "ｸﾞﾗﾌ"};
const int s_nFormats[CColumnLayout::kColumns] = {LVCFMT_LEFT, LVCFMT_RIGHT, LVCFMT_RIGHT,
                                                 LVCFMT_LEFT};
// The first widths; the Bytes and per-cent columns grow to what their texts need.
const int s_nFirstWidths[CColumnLayout::kColumns] = {250, 120, 60, 400};

// The widest share there is.
const char* const s_pszFullShare = "100.0 %";

}  // namespace

// The connection lasts as long as the list while its lambda uses this object, so the layout must
// be there whenever the header can report a resize.
CColumnLayout::CColumnLayout(CListCtrl& list)
    : m_list(list), m_cxName(s_nFirstWidths[0]), m_cxGraph(s_nFirstWidths[kGraphColumn]) {
    QObject::connect(list.header(), &QHeaderView::sectionResized, &list,
                     [this](int nColumn, int, int cxNew) { OnSectionResized(nColumn, cxNew); });
}

void CColumnLayout::InsertColumns(const CBraskSettings& settings) {
    const std::vector<int> remembered = settings.GetColumnWidths();
    m_bAdjusting = true;
    for (int nColumn = 0; nColumn < kColumns; ++nColumn) {
        const auto nIndex = static_cast<std::size_t>(nColumn);
        // A width that is missing or not above 0 counts as not remembered. The minimum holds
        // either way: a remembered graph width of 50 becomes at least 100, a quarter of the first
        // width 400 that m_cxGraph still has here.
        const int cxRemembered = nIndex < remembered.size() ? remembered[nIndex] : 0;
        const int cx = cxRemembered > 0 ? cxRemembered : s_nFirstWidths[nColumn];
        m_list.InsertColumn(nColumn, QString::fromUtf8(s_pszTitles[nColumn]), s_nFormats[nColumn],
                            std::max(cx, MinWidth(nColumn)), nColumn);
    }
    m_cxName = m_list.GetColumnWidth(0);
    m_cxGraph = m_list.GetColumnWidth(kGraphColumn);
    m_bAdjusting = false;
    FitNameAndGraph();
}

// Stores the own widths of Name and graph, not the shown ones, so that closing a narrow window
// does not make the squeezed widths the next run's wishes. The change column is left out.
void CColumnLayout::Save(CBraskSettings& settings) const {
    std::vector<int> widths;
    for (int nColumn = 0; nColumn < std::min(m_list.GetColumnCount(), kColumns); ++nColumn) {
        const int cxOwn = nColumn == 0              ? m_cxName
                          : nColumn == kGraphColumn ? m_cxGraph
                                                    : m_list.GetColumnWidth(nColumn);
        widths.push_back(cxOwn);
    }
    settings.SetColumnWidths(widths);
}

void CColumnLayout::ShowChangeColumn(bool bShown) {
    if (bShown == (m_list.GetColumnCount() > kChangeColumn)) {
        return;
    }
    m_bAdjusting = true;
    // Figures of an earlier comparison no longer count: the column starts at its title's width and
    // OnRowsChanged widens it.
    m_cxChangeMin = 0;
    if (bShown) {
        m_list.InsertColumn(kChangeColumn, CResString::Load(IDS_COLUMN_CHANGE), LVCFMT_RIGHT, 0,
                            kChangeColumn);
        SetWidth(kChangeColumn, MinWidth(kChangeColumn));
    } else {
        m_list.DeleteColumn(kChangeColumn);
    }
    m_bAdjusting = false;
    FitNameAndGraph();
}

void CColumnLayout::OnRowsChanged() {
    // The minimum only grows, so the column does not jump narrower when a later folder has shorter
    // figures. Rows must have their texts before this is called.
    m_cxBytesMin = std::max(m_cxBytesMin, WidestText(1, true) + TextMargin(1));
    if (m_list.GetColumnCount() > kChangeColumn) {
        m_cxChangeMin =
            std::max(m_cxChangeMin, WidestText(kChangeColumn, true) + TextMargin(kChangeColumn));
    }
    for (const int nColumn : {1, kChangeColumn}) {
        if (nColumn < m_list.GetColumnCount() &&
            m_list.GetColumnWidth(nColumn) < MinWidth(nColumn)) {
            SetWidth(nColumn, MinWidth(nColumn));
        }
    }
    FitNameAndGraph();
}

void CColumnLayout::OnResize(int cx) {
    // A repeated report of the same width keeps the user's hold on the Name column; a real change
    // of width ends it.
    m_bNameHeld = m_bNameHeld && cx == m_cxViewport;
    m_cxViewport = cx;
    FitNameAndGraph();
}

int CColumnLayout::TextWidth(const QString& strText) const {
    return QFontMetrics(m_list.font()).horizontalAdvance(strText);
}

// Figures are digits and commas: of equal length they are of equal width in nearly every
// font, so measuring the longest ones is enough after every scan, even of 100,000 rows.
int CColumnLayout::WidestText(int nColumn, bool bLongestOnly) const {
    const int nRows = m_list.GetItemCount();
    qsizetype nLongest = 0;
    if (bLongestOnly) {
        for (int nItem = 0; nItem < nRows; ++nItem) {
            nLongest = std::max(nLongest, m_list.GetItemText(nItem, nColumn).size());
        }
    }
    int cxWidest = 0;
    for (int nItem = 0; nItem < nRows; ++nItem) {
        const QString strText = m_list.GetItemText(nItem, nColumn);
        // Without bLongestOnly, nLongest stays 0 and every row is measured.
        if (strText.size() >= nLongest) {
            cxWidest = std::max(cxWidest, TextWidth(strText));
        }
    }
    return cxWidest;
}

int CColumnLayout::MinWidth(int nColumn) const {
    const int cxTitle = m_list.header()->sectionSizeHint(nColumn);
    switch (nColumn) {
        case 1:
            return std::max(
                {cxTitle, m_cxBytesMin, TextWidth(QStringLiteral("0")) + TextMargin(1)});
        case 2:
            return std::max(cxTitle,
                            TextWidth(QString::fromLatin1(s_pszFullShare)) + TextMargin(2));
        case kGraphColumn:
            return std::max(cxTitle, m_cxGraph / 4);
        case kChangeColumn:
            return std::max(cxTitle, m_cxChangeMin);
        default:
            return 0;
    }
}

// Enough for a name's first letters and the dots that say it goes on.
int CColumnLayout::NameLeast() const {
    const QFontMetrics metrics(m_list.font());
    return kNameLeastCharacters * metrics.averageCharWidth() +
           metrics.horizontalAdvance(QStringLiteral("...")) + TextMargin(0);
}

int CColumnLayout::FitWidth(int nColumn) const {
    if (nColumn == kGraphColumn) {
        return m_list.GetColumnWidth(kGraphColumn);
    }
    // Names mix wide and narrow letters, so the one with the most characters need not be the
    // widest: each row is measured here.
    return std::max(MinWidth(nColumn), WidestText(nColumn, false) + TextMargin(nColumn));
}

void CColumnLayout::OnSectionResized(int nColumn, int cxNew) {
    if (m_bAdjusting) {
        return;
    }
    if (nColumn == 0) {
        m_cxName = cxNew;
        m_bNameHeld = true;
    } else if (nColumn == kGraphColumn) {
        m_cxGraph = std::max(cxNew, m_list.header()->sectionSizeHint(kGraphColumn));
    } else if (cxNew < MinWidth(nColumn)) {
        SetWidth(nColumn, MinWidth(nColumn));
    }
    FitNameAndGraph();
}

// Before the list knows its width, nothing is short of room.
void CColumnLayout::FitNameAndGraph() {
    if (m_list.GetColumnCount() < kColumns) {
        return;
    }
    int cxFigures = 0;
    for (int nColumn = 1; nColumn < m_list.GetColumnCount(); ++nColumn) {
        cxFigures += nColumn == kGraphColumn ? 0 : m_list.GetColumnWidth(nColumn);
    }
    const int cxRoom = m_cxViewport - cxFigures;
    // The min keeps the lower bound of the clamp from passing the upper one when the title needs
    // more than the graph's own width.
    const int cxLeast = std::min(MinWidth(kGraphColumn), m_cxGraph);
    // With own widths 250 and 400 and figure columns of 180, a viewport of 800 leaves 620: the
    // graph gets 370 and Name 250. At 1000 the graph stops at 400 and Name fills up to 420. At 400
    // the graph stops at 100, if its title fits, and Name gets 120 unless its least or held width
    // is more.
    const int cxGraph =
        m_cxViewport <= 0 ? m_cxGraph : std::clamp(cxRoom - m_cxName, cxLeast, m_cxGraph);
    const int cxName =
        std::max(m_bNameHeld ? m_cxName : std::min(m_cxName, NameLeast()), cxRoom - cxGraph);
    if (m_list.GetColumnWidth(kGraphColumn) != cxGraph) {
        SetWidth(kGraphColumn, cxGraph);
    }
    if (m_list.GetColumnWidth(0) != cxName) {
        SetWidth(0, cxName);
    }
}

// Lowers the flag at its end whatever it was before, so a caller that raised it for several steps
// has to make this the last of them.
void CColumnLayout::SetWidth(int nColumn, int cx) {
    m_bAdjusting = true;
    m_list.header()->resizeSection(nColumn, cx);
    m_bAdjusting = false;
}

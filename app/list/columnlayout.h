// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

class CListCtrl;
class CBraskSettings;

// The widths of the usage list's four columns (Name, Bytes, per cent, graph), in pixels of
// the list's font: the Bytes column never narrower than the widest figure of the list, the
// per-cent column never narrower than "100.0 %", the graph as wide as its own width where
// the window has the room, and the Name column taking whatever room the others leave in
// the window. Where the window is short of room (a scale factor or a large font leaves
// fewer pixels for more text), the graph gives way first, down to a quarter of its own
// width, so that the bars stay in sight; then the Name column, down to a few characters, so
// that the figures keep their widths and stay in sight in a narrow window (a width that
// the user gave it stands until the window's width changes). The own widths are kept in
// the settings store between runs. A fifth column, the change since a result file, shows
// after the graph while there is one.
class CColumnLayout {
public:
    static constexpr int kColumns = 4;
    static constexpr int kGraphColumn = 3;
    static constexpr int kChangeColumn = kColumns;
    // The characters that a cut name keeps, besides its dots, where room is short.
    static constexpr int kNameLeastCharacters = 6;

    explicit CColumnLayout(CListCtrl& list);
    CColumnLayout(const CColumnLayout&) = delete;
    CColumnLayout& operator=(const CColumnLayout&) = delete;

    // Adds the four columns: the widths remembered in settings (or the first widths), at
    // least their minimums.
    void InsertColumns(const CBraskSettings& settings);
    // Adds or removes the change column, as wide as its title.
    void ShowChangeColumn(bool bShown);
    // The rows changed: widens the Bytes and change columns to the widest figure they show.
    void OnRowsChanged();
    // The list's viewport is cx pixels wide now.
    void OnResize(int cx);
    void Save(CBraskSettings& settings) const;

    // The width that shows every row's text of nColumn whole: what a double-click on its
    // divider sets. The graph has no text and keeps its width.
    int FitWidth(int nColumn) const;
    // Pixels that a column's text keeps free beside it: 4 in the Name column, 12 elsewhere.
    static int TextMargin(int nColumn) { return nColumn == 0 ? 4 : 12; }

private:
    int MinWidth(int nColumn) const;
    int NameLeast() const;
    int TextWidth(const QString& strText) const;
    // The widest text of nColumn, measuring only the longest texts when bLongestOnly.
    int WidestText(int nColumn, bool bLongestOnly) const;
    void OnSectionResized(int nColumn, int cxNew);
    // Shares the room that the figure columns leave between the graph and the Name column.
    void FitNameAndGraph();
    void SetWidth(int nColumn, int cx);

    CListCtrl& m_list;
    int m_cxName;           // the Name column's own width; it is wider only to fill the window
    int m_cxGraph;          // the graph's own width; it is narrower only when room is short
    int m_cxBytesMin = 0;   // what the widest figure so far needs
    int m_cxChangeMin = 0;  // the same in the change column while it shows
    int m_cxViewport = 0;
    // The user set the Name column's width in this window width: it gives way no more.
    bool m_bNameHeld = false;
    bool m_bAdjusting = false;  // the widths change by our hand, not the user's
};

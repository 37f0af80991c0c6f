// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <utility>

#include "base/bytechange.h"
#include "fw/listctrl.h"
#include "model/usageentry.h"

class CBraskSettings;

// The order of one list's rows: which column sorts them and which way. A header click on a
// column sorts by it ascending, the same column again reverses; the Name column sorts by path
// bytes, the change column by the signed change, every other column by bytes. A sort is
// stable, so rows that compare equal keep the order they had. Unless the order is kept, the
// rows of a newly shown folder start unsorted.
class CRowOrder {
public:
    enum class EKey { kNone = -1, kName = 0, kBytes = 1, kChange = 2 };

    // What the order asks its owner of the rows: a row's entry (nullptr for none) by its item
    // data, the measure bytes are compared by, and an entry's change since a result file.
    struct CEvents {
        std::function<const CUsageEntry*(LPARAM)> m_entryOf;
        std::function<EMeasure()> m_measure;
        std::function<CByteChange(const CUsageEntry&)> m_changeOf;
        // A row's full path: by name, a row whose name is a whole path sorts by it.
        std::function<std::string(const CUsageEntry&)> m_pathOf;
    };

    // nChangeColumn: the column that shows the change since a result file.
    CRowOrder(int nChangeColumn, CEvents events)
        : m_events(std::move(events)), m_nChangeColumn(nChangeColumn) {}

    // A header click on nColumn: sorts by it, ascending unless it is the column sorted by.
    void Click(int nColumn);
    // Sorts by nColumn ascending, or leaves the order as it is when it sorts by nColumn.
    void Choose(int nColumn);
    // The other direction, same column; nothing while no column sorts.
    void Reverse();
    // A newly shown folder: the rows start unsorted, unless the order is kept.
    void OnNewRows();
    // Back to unsorted, whether kept or not.
    void Clear();

    EKey GetKey() const { return m_eKey; }
    int GetColumn() const { return m_eKey == EKey::kNone ? -1 : m_nColumn; }
    bool IsAscending() const { return m_bAscending; }

    // Whether the column and direction stay across folders and updates (and runs, through
    // the settings store).
    bool IsKept() const { return m_bKept; }
    void SetKept(bool bKept) { m_bKept = bKept; }
    void Load(const CBraskSettings& settings);
    void Save(CBraskSettings& settings) const;

    // Puts the list's rows in this order and shows the arrow on its column.
    void Sort(CListCtrl& list) const;
    // Whether the row a belongs after the row b when bytes are compared by eMeasure.
    bool IsAfter(const CUsageEntry& a, const CUsageEntry& b, EMeasure eMeasure) const;

private:
    EKey KeyOf(int nColumn) const;

    const CEvents m_events;
    int m_nChangeColumn;
    EKey m_eKey = EKey::kNone;
    int m_nColumn = -1;  // the column of the last choice, kept while unsorted
    bool m_bAscending = true;
    bool m_bKept = false;
};

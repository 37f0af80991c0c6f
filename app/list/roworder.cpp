// SPDX-License-Identifier: MIT
#include "list/roworder.h"

#include <cstring>

#include "settings/brasksettings.h"

namespace {

// What SortItems hands each comparison; the measure is asked once for the whole sort.
struct CSortContext {
    const CRowOrder& m_order;
    const std::function<const CUsageEntry*(LPARAM)>& m_entryOf;
    EMeasure m_eMeasure;
};

// Gives 1 when the first row belongs after the second, else 0, and never a negative value. A row
// without an entry counts as equal to any other. lParamSort is the address of the context that
// lives on Sort's stack.
int CompareRows(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort) {
    const auto& context = *reinterpret_cast<const CSortContext*>(lParamSort);
    const CUsageEntry* pA = context.m_entryOf(lParam1);
    const CUsageEntry* pB = context.m_entryOf(lParam2);
    return pA != nullptr && pB != nullptr && context.m_order.IsAfter(*pA, *pB, context.m_eMeasure)
               ? 1
               : 0;
}

}  // namespace

CRowOrder::EKey CRowOrder::KeyOf(int nColumn) const {
    if (nColumn < 0) {
        return EKey::kNone;
    }
    return nColumn == 0 ? EKey::kName : nColumn == m_nChangeColumn ? EKey::kChange : EKey::kBytes;
}

void CRowOrder::Click(int nColumn) {
    // Worked out before the key and column are overwritten, as it compares with the previous
    // choice. From unsorted, clicks on columns 2, 2, 2, 1 give ascending, descending, ascending,
    // ascending.
    m_bAscending = m_eKey == EKey::kNone || nColumn != m_nColumn || !m_bAscending;
    m_eKey = KeyOf(nColumn);
    m_nColumn = nColumn;
}

void CRowOrder::Choose(int nColumn) {
    // The key is tested too, because m_nColumn still holds the last column after Clear.
    if (m_eKey == EKey::kNone || nColumn != m_nColumn) {
        Click(nColumn);
    }
}

void CRowOrder::Reverse() {
    if (m_eKey != EKey::kNone) {
        m_bAscending = !m_bAscending;
    }
}

void CRowOrder::OnNewRows() {
    if (!m_bKept) {
        Clear();
    }
}

void CRowOrder::Clear() {
    m_eKey = EKey::kNone;
    m_bAscending = true;
}

void CRowOrder::Load(const CBraskSettings& settings) {
    m_bKept = settings.IsSortKept();
    const int nColumn = settings.GetSortColumn();
    // A stored -1 means that no column sorted; in that case, as for the change column, the present
    // order is left alone.
    if (m_bKept && nColumn >= 0 && nColumn != m_nChangeColumn) {
        m_eKey = KeyOf(nColumn);
        m_nColumn = nColumn;
        m_bAscending = settings.IsSortAscending();
    }
}

// The change column comes and goes with a result file, so a sort by it is not carried over.
void CRowOrder::Save(CBraskSettings& settings) const {
    settings.SetSortKept(m_bKept);
    const bool bCarried = m_bKept && m_eKey != EKey::kNone && m_eKey != EKey::kChange;
    settings.SetSortColumn(bCarried ? m_nColumn : -1);
    settings.SetSortAscending(m_bAscending);
}

void CRowOrder::Sort(CListCtrl& list) const {
    // With no key the rows stay as they stand, not returned to an earlier order, and only the
    // indicator is updated, with column -1.
    if (m_eKey != EKey::kNone) {
        const CSortContext context{*this, m_events.m_entryOf, m_events.m_measure()};
        list.SortItems(CompareRows, reinterpret_cast<LPARAM>(&context));
    }
    list.SetSortIndicator(GetColumn(), m_bAscending);
}

// Only "after" moves a row, so equal rows keep their order in either direction.
bool CRowOrder::IsAfter(const CUsageEntry& a, const CUsageEntry& b, EMeasure eMeasure) const {
    // Descending swaps the operands instead of negating the result, which would put equal rows
    // after each other both ways. Descending with a = 3 and b = 7 bytes, first is b and second is
    // a; 3 < 7, so a goes after b.
    const CUsageEntry& first = m_bAscending ? a : b;
    const CUsageEntry& second = m_bAscending ? b : a;
    switch (m_eKey) {
        case EKey::kName:
            // One whole path is enough to compare both rows by path, so that like is compared with
            // like.
            if ((first.m_bWholePath || second.m_bWholePath) && m_events.m_pathOf) {
                return std::strcmp(m_events.m_pathOf(first).c_str(),
                                   m_events.m_pathOf(second).c_str()) > 0;
            }
            return std::strcmp(first.m_strName.c_str(), second.m_strName.c_str()) > 0;
        case EKey::kBytes:
            return second.GetBytes(eMeasure) < first.GetBytes(eMeasure);
        case EKey::kChange:
            return m_events.m_changeOf(second) < m_events.m_changeOf(first);
        case EKey::kNone:
            break;
    }
    return false;
}

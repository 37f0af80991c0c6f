// SPDX-License-Identifier: MIT
#include "overview/folderlevel.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string_view>

#include "model/keptfolder.h"
#include "model/keptfolderrows.h"
#include "model/kepttree.h"
#include "model/scanresult.h"

namespace {

// The kept sub-folders of folder by name, for the rows that show one.
std::map<std::string_view, const CKeptFolder*, std::less<>> KeptChildren(
    const CKeptFolder& folder) {
    // The keys are views of the folders' names, so the map must not outlive them.
    std::map<std::string_view, const CKeptFolder*, std::less<>> children;
    for (const CKeptFolder* pChild : folder.Children()) {
        children.emplace(pChild->GetName(), pChild);
    }
    return children;
}

bool HasEntries(const CKeptFolder& folder) {
    return folder.m_pRuns != nullptr || folder.m_pFirstChild != nullptr;
}

}  // namespace

CFolderLevel CFolderLevel::Of(const CKeptTree& tree, const CKeptFolder& folder, EMeasure eMeasure,
                              std::size_t nLimit) {
    // The list's own rows, so that the figures and the several-names rule are the list's.
    CScanResult rows;
    CKeptFolderRows().List(tree, folder, rows);
    // Pointers into rows spare copying the entries for the sort; rows must stay unchanged in
    // number while they are in use.
    std::vector<CUsageEntry*> order;
    order.reserve(static_cast<std::size_t>(rows.m_entries.GetCount()));
    for (POSITION pos = rows.m_entries.GetHeadPosition(); pos != 0;) {
        order.push_back(&rows.m_entries.GetNext(pos));
    }
    // With 1200 entries and a limit of 1000, 1000 become rows and 200 are only summed. A limit of
    // 0 leaves just the sums.
    const std::size_t nKept = std::min(nLimit, order.size());
    // Only the rows kept need an order: a folder of a million entries sorts a thousand.
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(nKept),
                      order.end(), [eMeasure](const CUsageEntry* pLeft, const CUsageEntry* pRight) {
                          const ByteCount nLeft = pLeft->GetBytes(eMeasure);
                          const ByteCount nRight = pRight->GetBytes(eMeasure);
                          return nLeft != nRight ? nLeft > nRight
                                                 : pLeft->m_strName < pRight->m_strName;
                      });

    CFolderLevel level;
    level.m_nTotalBytes = rows.m_nTotalBytes;
    level.m_nTotalDiskBytes = rows.m_nTotalDiskBytes;
    level.m_bIncomplete = rows.m_nUnreadableFolders != 0;
    level.m_nOpenError = rows.m_nScanError;
    const auto children = KeptChildren(folder);
    level.m_rows.reserve(nKept);
    for (std::size_t i = 0; i < nKept; ++i) {
        // Names may be moved out only now, because the sort compares them to settle ties.
        CUsageEntry& entry = *order[i];  // moved from: the copy is done with it
        CRow row{.m_strName = std::move(entry.m_strName),
                 .m_nBytes = entry.m_nBytes,
                 .m_nDiskBytes = entry.m_nDiskBytes,
                 .m_bFolder = entry.m_bFolder != 0,
                 .m_bIncomplete = entry.m_nUnreadable != 0,
                 .m_bExcluded = entry.m_bExcluded};
        // The mode is not passed on, so an executable file whose name tells nothing stays kOther
        // here.
        if (!row.m_bFolder) {
            row.m_eKind = CFileKind::Of(row.m_strName);
        } else if (!row.m_bExcluded) {
            // Looks up by the row's name, since the entry's own has been moved from. A folder that
            // is not among the kept children has no level to open.
            const auto it = children.find(row.m_strName);
            row.m_bExpandable = it != children.end() && HasEntries(*it->second);
        }
        level.m_rows.push_back(std::move(row));
    }
    // The partial sort leaves these entries in no particular order, which does not matter to sums.
    // They are added by both measures, whichever one chose the rows.
    for (std::size_t i = nKept; i < order.size(); ++i) {
        ++level.m_nMoreRows;
        level.m_nMoreBytes += order[i]->m_nBytes;
        level.m_nMoreDiskBytes += order[i]->m_nDiskBytes;
    }
    return level;
}

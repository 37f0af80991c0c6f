// SPDX-License-Identifier: MIT
#include "filekindtotals.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "kepttree.h"

// Adds up the files below a kept folder by extension and by kind. One walk over the kept entries
// fills a map keyed by lower-case extension; the kind totals are then summed from that map rather
// than file by file, and the extensions are sorted by size, largest first. The disk-usage flag
// chooses which of an entry's two sizes is counted.
CFileKindTotals::CFileKindTotals(const CKeptFolder& folder, bool bDiskUsage) {
    // Found by a view of the extension, which also keeps its group: most files share a few
    // dozen extensions, and no string is made for each file.
    struct CHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>()(text);
        }
    };
    struct CCount {
        CTotal m_total;
        EFileKind m_eKind = EFileKind::kOther;
    };
    std::unordered_map<std::string, CCount, CHash, std::equal_to<>> byExtension;
    std::string strLower;
    // strLower is one buffer refilled for each file, so the map needs a copy of it only when an
    // extension is new.
    CKeptTree::ForEachFileBelow(folder, [&](const CKeptFolder&, const CKeptEntry& entry) {
        CFileKind::LowerExtensionOf(entry.m_name, strLower);
        auto it = byExtension.find(std::string_view(strLower));
        if (it == byExtension.end()) {
            it = byExtension.emplace(strLower, CCount{{}, CFileKind::OfLowerExtension(strLower)})
                     .first;
        }
        // An unstatable file adds no bytes but still counts as a file.
        it->second.m_total.m_nBytes += entry.m_bUnstatable ? 0
                                       : bDiskUsage        ? entry.m_nAllocated
                                                           : entry.m_nBytes;
        ++it->second.m_total.m_nFiles;
    });
    m_extensions.reserve(byExtension.size());
    for (const auto& [strExtension, count] : byExtension) {
        CTotal& kind = m_kinds[static_cast<std::size_t>(count.m_eKind)];
        kind.m_nBytes += count.m_total.m_nBytes;
        kind.m_nFiles += count.m_total.m_nFiles;
        m_extensions.push_back({strExtension, count.m_total});
    }
    // The map gives its entries in no set order, so equal sizes are ordered by extension to make
    // the list the same each time.
    std::sort(m_extensions.begin(), m_extensions.end(),
              [](const CExtension& a, const CExtension& b) {
                  return a.m_total.m_nBytes != b.m_total.m_nBytes
                             ? a.m_total.m_nBytes > b.m_total.m_nBytes
                             : a.m_strExtension < b.m_strExtension;
              });
}

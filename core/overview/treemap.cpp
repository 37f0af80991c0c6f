// SPDX-License-Identifier: MIT
#include "overview/treemap.h"

#include <algorithm>
#include <unordered_map>

#include "model/kepttree.h"

namespace {

// A file or sub-folder of the folder being laid out.
struct CItem {
    double m_dWeight = 0;
    ByteCount m_nBytes = 0;                  // the same, exactly where it can be
    const CKeptFolder* m_pFolder = nullptr;  // a sub-folder; nullptr for a file
    std::string_view m_name;
    bool m_bExecutable = false;
};

struct CPending {
    const CKeptFolder* m_pFolder;
    CTreemapRect m_rect;
    std::uint32_t m_nTile;  // the folder's own tile, or kNone for the folder shown
    std::uint32_t m_nTop;
    std::uint16_t m_nDepth;
};

// By disk usage a folder's own figures leave its files of several names out: their shares
// are summed here, once, for every folder below the one shown that holds any.
class CLinkedShares {
public:
    CLinkedShares(const CKeptFolder& folder, bool bDiskUsage) {
        if (!bDiskUsage || folder.m_nLinkedFilesBelow == 0) {
            return;
        }
        const std::vector<const CKeptFolder*> order = CKeptTree::SubtreeOf(
            folder, [](const CKeptFolder& child) { return child.m_nLinkedFilesBelow != 0; });
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            double dShare = 0;
            CKeptTree::ForEachEntry(**it, [&](const CKeptEntry& entry) {
                if (!entry.IsFolder() && !entry.m_bUnstatable && entry.m_nLinks > 1) {
                    dShare += CTreemap::FileWeight(entry.m_nBytes, entry.m_nAllocated,
                                                   entry.m_nLinks, true);
                }
            });
            for (const CKeptFolder* pChild : (*it)->Children()) {
                dShare += Of(*pChild);
            }
            m_shares[*it] = dShare;
        }
    }
    double Of(const CKeptFolder& folder) const {
        const auto it = m_shares.find(&folder);
        return it != m_shares.end() ? it->second : 0;
    }

private:
    std::unordered_map<const CKeptFolder*, double> m_shares;
};

ByteCount FolderBytes(const CKeptFolder& folder, const CLinkedShares& shares, bool bDiskUsage) {
    return bDiskUsage ? folder.m_nDiskBytes + static_cast<ByteCount>(shares.Of(folder))
                      : folder.m_bytes.Get();
}

// The items of pFolder with a weight, largest first.
void GatherItems(const CKeptFolder& folder, const CLinkedShares& shares, bool bDiskUsage,
                 std::vector<CItem>& items) {
    items.clear();
    for (const CKeptFolder* pChild : folder.Children()) {
        const ByteCount nBytes = FolderBytes(*pChild, shares, bDiskUsage);
        items.push_back({static_cast<double>(nBytes), nBytes, pChild, pChild->GetName()});
    }
    CKeptTree::ForEachEntry(folder, [&](const CKeptEntry& entry) {
        if (!entry.IsFolder() && !entry.m_bUnstatable) {
            const double dWeight = CTreemap::FileWeight(entry.m_nBytes, entry.m_nAllocated,
                                                        entry.m_nLinks, bDiskUsage);
            const ByteCount nBytes =
                bDiskUsage ? static_cast<ByteCount>(dWeight) : ByteCount{entry.m_nBytes};
            items.push_back({dWeight, nBytes, nullptr, entry.m_name, entry.m_bExecutable});
        }
    });
    std::erase_if(items, [](const CItem& item) { return item.m_dWeight <= 0; });
    std::sort(items.begin(), items.end(),
              [](const CItem& a, const CItem& b) { return a.m_dWeight > b.m_dWeight; });
}

// Where the tiles would come out smaller than dMinArea, the rest of the items (they are
// sorted) become one: the count of those left on their own.
std::size_t CountShownAlone(const std::vector<CItem>& items, double dScale, double dMinArea) {
    std::size_t nAlone = items.size();
    while (nAlone > 0 && items[nAlone - 1].m_dWeight * dScale < dMinArea) {
        --nAlone;
    }
    return items.size() - nAlone >= 2 ? nAlone : items.size();
}

CTreemapRect Inside(const CTreemapRect& rect, double dFrame) {
    return {rect.m_dLeft + dFrame, rect.m_dTop + dFrame, rect.m_dWidth - 2 * dFrame,
            rect.m_dHeight - 2 * dFrame};
}

}  // namespace

double CTreemap::FileWeight(std::uint64_t nBytes, std::uint64_t nAllocated, std::uint64_t nLinks,
                            bool bDiskUsage) {
    if (!bDiskUsage) {
        return static_cast<double>(nBytes);
    }
    return static_cast<double>(nAllocated) /
           static_cast<double>(std::max<std::uint64_t>(1, nLinks));
}

std::vector<CTreemapTile> CTreemap::Build(const CKeptFolder& folder, const CTreemapRect& bounds,
                                          const COptions& options) {
    const CLinkedShares shares(folder, options.m_bDiskUsage);
    std::vector<CTreemapTile> tiles;
    std::vector<CItem> items;
    std::vector<double> weights;
    std::vector<CPending> pending{{&folder, bounds, CTreemapTile::kNone, CTreemapTile::kNone, 0}};
    while (!pending.empty()) {
        if (options.m_pStop != nullptr && options.m_pStop->load(std::memory_order_relaxed)) {
            return {};
        }
        const CPending next = pending.back();
        pending.pop_back();
        GatherItems(*next.m_pFolder, shares, options.m_bDiskUsage, items);
        double dTotal = 0;
        for (const CItem& item : items) {
            dTotal += item.m_dWeight;
        }
        if (items.empty() || next.m_rect.Area() <= 0) {
            continue;
        }
        const std::size_t nAlone =
            CountShownAlone(items, next.m_rect.Area() / dTotal, options.m_dMinArea);
        weights.clear();
        ByteCount nMergedBytes = 0;
        double dMergedWeight = 0;
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i < nAlone) {
                weights.push_back(items[i].m_dWeight);
            } else {
                nMergedBytes += items[i].m_nBytes;
                dMergedWeight += items[i].m_dWeight;
            }
        }
        if (nAlone < items.size()) {
            weights.push_back(dMergedWeight);
        }
        const std::vector<CTreemapRect> rects = CSquarifiedLayout::Lay(weights, next.m_rect);
        for (std::size_t i = 0; i < rects.size(); ++i) {
            const auto nTile = static_cast<std::uint32_t>(tiles.size());
            CTreemapTile& tile = tiles.emplace_back();
            tile.m_rect = rects[i];
            tile.m_nBytes = i < nAlone ? items[i].m_nBytes : nMergedBytes;
            tile.m_nParent = next.m_nTile;
            tile.m_nTop = next.m_nDepth == 0 ? nTile : next.m_nTop;
            tile.m_nDepth = next.m_nDepth;
            if (i >= nAlone) {
                tile.m_eKind = CTreemapTile::EKind::kMerged;
                tile.m_pFolder = next.m_pFolder;
                continue;
            }
            const CItem& item = items[i];
            if (item.m_pFolder == nullptr) {
                tile.m_pFolder = next.m_pFolder;
                tile.m_name = item.m_name;
                tile.m_eFileKind = CFileKind::Of(item.m_name, item.m_bExecutable);
                continue;
            }
            tile.m_eKind = CTreemapTile::EKind::kFolder;
            tile.m_pFolder = item.m_pFolder;
            tile.m_name = item.m_name;
            const CTreemapRect inside = Inside(rects[i], options.m_dFrame);
            if (inside.m_dWidth > 0 && inside.m_dHeight > 0 &&
                inside.Area() >= options.m_dMinArea && next.m_nDepth < 0xFFFF) {
                pending.push_back({item.m_pFolder, inside, nTile, tile.m_nTop,
                                   static_cast<std::uint16_t>(next.m_nDepth + 1)});
            }
        }
    }
    return tiles;
}

// SPDX-License-Identifier: MIT
#include "panes/overview.h"

#include "base/path.h"
#include "overview/treemappainter.h"

namespace {

// Builds, off the window's thread, a snapshot of a folder that later answers hit tests and path
// lookups with no tree behind it. Make runs in stages: lay out the tiles, find the largest files,
// total the kinds, cut the ties to the tree, then paint. The stop flag is polled between the
// stages that read the tree, and a set flag discards the partial result. TileAt and PathOf then
// work on the detached tiles, whose names live in one shared buffer.
bool IsStopped(const std::atomic<bool>* pStop) {
    return pStop != nullptr && pStop->load(std::memory_order_relaxed);
}

}  // namespace

bool CLitFiles::Lights(const CTreemapTile& tile) const {
    if (tile.m_eKind != CTreemapTile::EKind::kFile || tile.m_eFileKind != m_eKind) {
        return false;
    }
    // An empty extension stands for the whole kind.
    if (m_strExtension.empty()) {
        return true;
    }
    // The tile's extension is lowered before the comparison because m_strExtension is kept in
    // lower case, so "A.TXT" matches "txt".
    std::string strLower;
    CFileKind::LowerExtensionOf(tile.m_name, strLower);
    return strLower == m_strExtension;
}

std::shared_ptr<const COverview> COverview::Make(const CRequest& request) {
    std::shared_ptr<COverview> pOverview(new COverview);
    COverview& overview = *pOverview;
    overview.m_strFolder = request.m_strFolder;
    overview.m_eMeasure = request.m_eMeasure;
    overview.m_nFolderBytes = request.m_nFolderBytes;
    const bool bDiskUsage = request.m_eMeasure == EMeasure::kDiskUsage;
    // An empty size skips both layout and painting: the tiles stay empty and the picture null,
    // while the lists are still made.
    if (!request.m_pictureSize.isEmpty()) {
        const CTreemapRect bounds{0, 0, static_cast<double>(request.m_pictureSize.width()),
                                  static_cast<double>(request.m_pictureSize.height())};
        overview.m_tiles = CTreemap::Build(
            *request.m_pFolder, bounds, {.m_bDiskUsage = bDiskUsage, .m_pStop = request.m_pStop});
    }
    // The layout may have ended early on the stop, so its tiles must not be used.
    if (IsStopped(request.m_pStop)) {
        return nullptr;
    }
    overview.m_largest = CLargestFiles::Find(*request.m_pFolder, kLargestCount, bDiskUsage);
    // The copies would otherwise keep pointers into a tree that may change once the lease is gone.
    for (CLargeFile& file : overview.m_largest) {
        file.m_pFolder = nullptr;
    }
    if (IsStopped(request.m_pStop)) {
        return nullptr;
    }
    overview.m_kinds.emplace(*request.m_pFolder, bDiskUsage);
    if (IsStopped(request.m_pStop)) {
        return nullptr;
    }
    // The tree is not read from here on.
    overview.DetachTiles();
    if (!request.m_pictureSize.isEmpty()) {
        overview.m_picture = QImage(request.m_pictureSize, QImage::Format_ARGB32_Premultiplied);
        overview.m_picture.fill(Qt::transparent);
        const CTreemapPalette palette =
            request.m_bDark ? CTreemapPalette::Dark() : CTreemapPalette::Light();
        // Copied so that the lambda owns its filter. With no kind set, the painter gets an empty
        // function instead.
        const CLitFiles lit = request.m_lit;
        CTreemapPainter::Paint(overview.m_tiles, palette,
                               lit.m_eKind
                                   ? [lit](const CTreemapTile& tile) { return lit.Lights(tile); }
                                   : std::function<bool(const CTreemapTile&)>(),
                               reinterpret_cast<std::uint32_t*>(overview.m_picture.bits()),
                               overview.m_picture.width(), overview.m_picture.height(),
                               static_cast<std::size_t>(overview.m_picture.bytesPerLine() / 4));
    }
    return pOverview;
}

void COverview::DetachTiles() {
    std::size_t nLength = 0;
    for (const CTreemapTile& tile : m_tiles) {
        nLength += tile.m_name.size();
    }
    // Reserving the full length first is essential: a reallocation while appending would leave the
    // views already set pointing at freed memory. Names of 3 and 5 bytes reserve 8 and start at 0
    // and 3.
    m_names.reserve(nLength);
    for (CTreemapTile& tile : m_tiles) {
        const std::size_t nStart = m_names.size();
        m_names.insert(m_names.end(), tile.m_name.begin(), tile.m_name.end());
        tile.m_name = std::string_view(m_names.data() + nStart, tile.m_name.size());
        tile.m_pFolder = nullptr;
    }
}

int COverview::TileAt(double dX, double dY) const {
    int nFound = -1;
    for (std::size_t i = 0; i < m_tiles.size(); ++i) {
        const CTreemapRect& rect = m_tiles[i].m_rect;
        // Left and top edges belong to the tile, right and bottom do not, so a point at x = 10
        // falls in the tile starting there, not in the one ending there.
        const bool bHolds = dX >= rect.m_dLeft && dX < rect.m_dLeft + rect.m_dWidth &&
                            dY >= rect.m_dTop && dY < rect.m_dTop + rect.m_dHeight;
        // A folder's tile also holds the points of the tiles inside it, hence the depth test; at
        // equal depth the earlier tile wins.
        if (bHolds && (nFound < 0 || m_tiles[i].m_nDepth > m_tiles[nFound].m_nDepth)) {
            nFound = static_cast<int>(i);
        }
    }
    return nFound;
}

std::string COverview::PathOf(int nTile) const {
    std::vector<std::string_view> names;
    // Climbs from the tile to the top, so the names are gathered innermost first and the shown
    // folder goes in last.
    for (auto n = static_cast<std::uint32_t>(nTile); n != CTreemapTile::kNone;
         n = m_tiles[n].m_nParent) {
        if (m_tiles[n].m_eKind != CTreemapTile::EKind::kMerged) {
            names.push_back(m_tiles[n].m_name);
        }
    }
    names.push_back(m_strFolder);
    return PathFromNames(names);
}

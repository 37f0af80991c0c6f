// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QSize>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/bytecount.h"
#include "model/usageentry.h"
#include "overview/filekind.h"
#include "overview/filekindtotals.h"
#include "overview/largestfiles.h"
#include "overview/treemap.h"

// Which files the treemap lights: a kind, and within it one extension (in lower case) or
// all of them; nothing lit when there is no kind.
struct CLitFiles {
    std::optional<EFileKind> m_eKind;
    std::string m_strExtension;
    bool operator==(const CLitFiles&) const = default;
    bool Lights(const CTreemapTile& tile) const;
};

// What the views beside the list show of the shown folder's whole subtree: its treemap as a
// picture with the tiles under it, its largest files and what kinds of files fill it. Made
// off the window's thread from the kept tree, it holds nothing of the tree, so that it stays
// valid while the tree changes.
class COverview {
public:
    struct CRequest {
        const CKeptFolder* m_pFolder = nullptr;
        std::string m_strFolder;
        EMeasure m_eMeasure = EMeasure::kApparent;
        ByteCount m_nFolderBytes = 0;  // the share of the largest files is of this
        QSize m_pictureSize;           // in device pixels; empty for no treemap
        bool m_bDark = false;          // the palette for a dark window
        CLitFiles m_lit;
        const std::atomic<bool>* m_pStop = nullptr;
    };
    // Made on any thread; nullptr when the request's stop was set meanwhile.
    static std::shared_ptr<const COverview> Make(const CRequest& request);

    const std::string& GetFolder() const { return m_strFolder; }
    EMeasure GetMeasure() const { return m_eMeasure; }
    ByteCount GetFolderBytes() const { return m_nFolderBytes; }
    const QImage& GetPicture() const { return m_picture; }
    const std::vector<CTreemapTile>& GetTiles() const { return m_tiles; }
    const std::vector<CLargeFile>& GetLargestFiles() const { return m_largest; }
    const CFileKindTotals& GetKinds() const { return *m_kinds; }

    // The tile drawn at point (in device pixels), or -1 for none: the deepest that holds it.
    int TileAt(double dX, double dY) const;
    // The path of tile nTile: the folder shown, then the names down to it (a merged tile's
    // is its folder's).
    std::string PathOf(int nTile) const;

    // The largest files that the list gives.
    static constexpr std::size_t kLargestCount = 100;

private:
    COverview() = default;
    // The tiles' names move into m_names and the folders' nodes are forgotten.
    void DetachTiles();

    std::string m_strFolder;
    EMeasure m_eMeasure = EMeasure::kApparent;
    ByteCount m_nFolderBytes = 0;
    QImage m_picture;
    std::vector<CTreemapTile> m_tiles;
    std::vector<char> m_names;  // a vector, so that a move keeps the tiles' views valid
    std::vector<CLargeFile> m_largest;
    std::optional<CFileKindTotals> m_kinds;
};

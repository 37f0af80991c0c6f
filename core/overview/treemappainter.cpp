// SPDX-License-Identifier: MIT
#include "overview/treemappainter.h"

#include <algorithm>
#include <cmath>

namespace {

// The light comes from the top left, a little in front; a share of it lights everything.
constexpr double kLightX = -1;
constexpr double kLightY = -2;
constexpr double kLightZ = 10;
constexpr double kDirect = 1 - CTreemapPainter::kLeastLight;
// The first level's ridge, and how much lower each level below it is.
constexpr double kRidge = 0.5;
constexpr double kRidgeFactor = 0.75;

std::uint32_t Shaded(std::uint32_t nColour, double dLight) {
    const auto channel = [&](int nShift) {
        const double dValue = static_cast<double>((nColour >> nShift) & 0xFF) * dLight;
        return static_cast<std::uint32_t>(std::clamp(dValue, 0.0, 255.0) + 0.5) << nShift;
    };
    return 0xFF000000u | channel(16) | channel(8) | channel(0);
}

}  // namespace

CTreemapPalette CTreemapPalette::Light() {
    // Pictures, video, audio, archives, documents, code, programs, fonts, translations, disk
    // images, packages, databases, other.
    return {{0xFFE8A838, 0xFFE06868, 0xFF60B0E0, 0xFFB088E0, 0xFF70C070, 0xFF50C0B0, 0xFFA0A0B0,
             0xFFE8A0C8, 0xFFC8D060, 0xFF8CA8E0, 0xFFE0A070, 0xFF98D0D8, 0xFFD0C0A0},
            0xFF101010,
            0xFFB8B8B8};
}

CTreemapPalette CTreemapPalette::Dark() {
    return {{0xFFF0B040, 0xFFF06868, 0xFF68B8F0, 0xFFB890F0, 0xFF78D078, 0xFF58D0C0, 0xFFB0B0C0,
             0xFFF0A8D0, 0xFFD0D868, 0xFF98B0F0, 0xFFF0A878, 0xFFA0D8E0, 0xFFE0D0A8},
            0xFF101010,
            0xFF909090};
}

std::uint32_t CTreemapPainter::BaseColour(const CTreemapTile& tile,
                                          const CTreemapPalette& palette) {
    switch (tile.m_eKind) {
        case CTreemapTile::EKind::kFolder:
            return palette.m_nFolder;
        case CTreemapTile::EKind::kMerged:
            return palette.m_nMerged;
        case CTreemapTile::EKind::kFile:
            break;
    }
    return palette.m_kinds[static_cast<std::size_t>(tile.m_eFileKind)];
}

// A ridge across [x1, x2] of the given height: the parabola through 0 at both ends.
CTreemapPainter::CSurface CTreemapPainter::AddRidges(CSurface surface, const CTreemapRect& rect,
                                                     double dHeight) {
    const auto add = [dHeight](double& d1, double& d2, double dStart, double dLength) {
        if (dLength > 0) {
            d1 += 4 * dHeight * (2 * dStart + dLength) / dLength;
            d2 -= 4 * dHeight / dLength;
        }
    };
    add(surface.m_dX1, surface.m_dX2, rect.m_dLeft, rect.m_dWidth);
    add(surface.m_dY1, surface.m_dY2, rect.m_dTop, rect.m_dHeight);
    return surface;
}

// Rec. 709 weights, on the stored values: near enough for telling lit tiles from the rest.
std::uint32_t CTreemapPainter::Grey(std::uint32_t nColour) {
    const auto channel = [nColour](int nShift) { return (nColour >> nShift) & 0xFF; };
    const std::uint32_t nGrey =
        (2126 * channel(16) + 7152 * channel(8) + 722 * channel(0) + 5000) / 10000;
    return (nColour & 0xFF000000) | nGrey << 16 | nGrey << 8 | nGrey;
}

void CTreemapPainter::PaintTile(const CTreemapRect& rect, const CSurface& surface,
                                std::uint32_t nColour, std::uint32_t* pPixels, int nWidth,
                                int nHeight, std::size_t nStride) {
    // The pixels whose centres lie inside the tile.
    const int nLeft = std::max(0, static_cast<int>(std::ceil(rect.m_dLeft - 0.5)));
    const int nTop = std::max(0, static_cast<int>(std::ceil(rect.m_dTop - 0.5)));
    const int nRight =
        std::min(nWidth, static_cast<int>(std::ceil(rect.m_dLeft + rect.m_dWidth - 0.5)));
    const int nBottom =
        std::min(nHeight, static_cast<int>(std::ceil(rect.m_dTop + rect.m_dHeight - 0.5)));
    const double dLightLength =
        std::sqrt(kLightX * kLightX + kLightY * kLightY + kLightZ * kLightZ);
    for (int y = nTop; y < nBottom; ++y) {
        const double dNormalY = -(2 * surface.m_dY2 * (y + 0.5) + surface.m_dY1);
        std::uint32_t* pRow = pPixels + static_cast<std::size_t>(y) * nStride;
        for (int x = nLeft; x < nRight; ++x) {
            const double dNormalX = -(2 * surface.m_dX2 * (x + 0.5) + surface.m_dX1);
            const double dCosine =
                (dNormalX * kLightX + dNormalY * kLightY + kLightZ) /
                (dLightLength * std::sqrt(dNormalX * dNormalX + dNormalY * dNormalY + 1));
            pRow[x] = Shaded(nColour, kLeastLight + kDirect * std::max(0.0, dCosine));
        }
    }
}

void CTreemapPainter::Paint(const std::vector<CTreemapTile>& tiles, const CTreemapPalette& palette,
                            std::uint32_t* pPixels, int nWidth, int nHeight, std::size_t nStride) {
    Paint(tiles, palette, nullptr, pPixels, nWidth, nHeight, nStride);
}

void CTreemapPainter::Paint(const std::vector<CTreemapTile>& tiles, const CTreemapPalette& palette,
                            const std::function<bool(const CTreemapTile&)>& isLit,
                            std::uint32_t* pPixels, int nWidth, int nHeight, std::size_t nStride) {
    std::vector<CSurface> surfaces(tiles.size());
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const CTreemapTile& tile = tiles[i];
        const CSurface parent =
            tile.m_nParent == CTreemapTile::kNone ? CSurface{} : surfaces[tile.m_nParent];
        surfaces[i] =
            AddRidges(parent, tile.m_rect, kRidge * std::pow(kRidgeFactor, tile.m_nDepth));
        const std::uint32_t nColour = BaseColour(tile, palette);
        const bool bDimmed = isLit && tile.m_eKind != CTreemapTile::EKind::kFolder && !isLit(tile);
        PaintTile(tile.m_rect, surfaces[i], bDimmed ? Grey(nColour) : nColour, pPixels, nWidth,
                  nHeight, nStride);
    }
}

// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "overview/filekind.h"
#include "overview/treemap.h"

// The colours of a treemap, as 0xAARRGGBB: one for each kind of file, one for folders'
// frames and one for what a folder holds too small to be seen.
struct CTreemapPalette {
    std::array<std::uint32_t, CFileKind::kCount> m_kinds{};
    std::uint32_t m_nFolder = 0;
    std::uint32_t m_nMerged = 0;

    // Colours that read on a light window and on a dark one.
    static CTreemapPalette Light();
    static CTreemapPalette Dark();
};

// Paints the tiles of a treemap with cushion shading (van Wijk and van de Wetering, 1999):
// each level of folders adds a ridge across its tile, so that the light falling on the
// summed surfaces shows the nesting without lines. Tiles are painted parents first, their
// contents over them, so a folder keeps only its frame.
class CTreemapPainter {
public:
    // The least light any pixel gets, as a share of its colour: enough that the darkest side
    // of every tile stands out from the frames by 3:1 (WCAG's contrast for what must be told
    // apart), in both palettes.
    static constexpr double kLeastLight = 0.75;

    // Into nWidth by nHeight pixels of 0xAARRGGBB, rows nStride pixels apart.
    static void Paint(const std::vector<CTreemapTile>& tiles, const CTreemapPalette& palette,
                      std::uint32_t* pPixels, int nWidth, int nHeight, std::size_t nStride);
    // The same, but the files that isLit leaves out (and merged tiles) are painted grey, so
    // that those it names stand out.
    static void Paint(const std::vector<CTreemapTile>& tiles, const CTreemapPalette& palette,
                      const std::function<bool(const CTreemapTile&)>& isLit, std::uint32_t* pPixels,
                      int nWidth, int nHeight, std::size_t nStride);
    // The colour of a tile before its shading.
    static std::uint32_t BaseColour(const CTreemapTile& tile, const CTreemapPalette& palette);
    // A colour's grey of the same lightness.
    static std::uint32_t Grey(std::uint32_t nColour);

private:
    // A parabolic surface over a tile: height = s1 x + s2 x^2 along each axis.
    struct CSurface {
        double m_dX1 = 0;
        double m_dX2 = 0;
        double m_dY1 = 0;
        double m_dY2 = 0;
    };
    static CSurface AddRidges(CSurface surface, const CTreemapRect& rect, double dHeight);
    static void PaintTile(const CTreemapRect& rect, const CSurface& surface, std::uint32_t nColour,
                          std::uint32_t* pPixels, int nWidth, int nHeight, std::size_t nStride);
};

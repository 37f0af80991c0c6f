// SPDX-License-Identifier: MIT
#include "overview/treemappainter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr std::uint32_t kUnpainted = 0x12345678;

// WCAG's relative luminance and contrast ratio.
double Luminance(std::uint32_t nColour) {
    const auto linear = [&](int nShift) {
        const double d = static_cast<double>((nColour >> nShift) & 0xFF) / 255;
        return d <= 0.03928 ? d / 12.92 : std::pow((d + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(16) + 0.7152 * linear(8) + 0.0722 * linear(0);
}

double Contrast(std::uint32_t a, std::uint32_t b) {
    const double dA = Luminance(a);
    const double dB = Luminance(b);
    return (std::max(dA, dB) + 0.05) / (std::min(dA, dB) + 0.05);
}

int Channel(std::uint32_t nColour, int nShift) {
    return static_cast<int>((nColour >> nShift) & 0xFF);
}

double Brightness(std::uint32_t nColour) {
    return Channel(nColour, 16) + Channel(nColour, 8) + Channel(nColour, 0);
}

struct CCanvas {
    static constexpr int kWidth = 120;
    static constexpr int kHeight = 60;
    std::vector<std::uint32_t> m_pixels =
        std::vector<std::uint32_t>(static_cast<std::size_t>(kWidth * kHeight), kUnpainted);
    std::uint32_t At(int x, int y) const {
        return m_pixels[static_cast<std::size_t>(y * kWidth + x)];
    }
    void Paint(const std::vector<CTreemapTile>& tiles, const CTreemapPalette& palette) {
        CTreemapPainter::Paint(tiles, palette, m_pixels.data(), kWidth, kHeight, kWidth);
    }
};

CTreemapTile Tile(CTreemapRect rect, CTreemapTile::EKind eKind, std::uint32_t nParent,
                  std::uint16_t nDepth, EFileKind eFileKind = EFileKind::kOther) {
    CTreemapTile tile;
    tile.m_rect = rect;
    tile.m_eKind = eKind;
    tile.m_nParent = nParent;
    tile.m_nDepth = nDepth;
    tile.m_eFileKind = eFileKind;
    return tile;
}

}  // namespace

// A cushion is lit from the top left: its top of the same colour, its corners darker or
// lighter, nothing painted outside the tiles.
TEST(TreemapPainterTest, ACushionKeepsItsColourAndCatchesTheLight) {
    const CTreemapPalette palette = CTreemapPalette::Light();
    CCanvas canvas;
    canvas.Paint({Tile({0, 0, 100, 50}, CTreemapTile::EKind::kFile, CTreemapTile::kNone, 0,
                       EFileKind::kVideo)},
                 palette);
    const std::uint32_t nBase = palette.m_kinds[static_cast<std::size_t>(EFileKind::kVideo)];
    const std::uint32_t nTop = canvas.At(50, 25);
    // At the top of the cushion (half a pixel from this pixel's centre) the surface faces
    // straight out.
    const double dLight = CTreemapPainter::kLeastLight +
                          (1 - CTreemapPainter::kLeastLight) * 10 / std::sqrt(1 + 4 + 100.0);
    for (const int nShift : {16, 8, 0}) {
        EXPECT_NEAR(Channel(nTop, nShift), Channel(nBase, nShift) * dLight, 2.0) << nShift;
    }
    EXPECT_GT(Brightness(canvas.At(2, 2)), Brightness(canvas.At(97, 47)));
    EXPECT_EQ(canvas.At(110, 10), kUnpainted);
    EXPECT_EQ(canvas.At(50, 55), kUnpainted);
}

// Contents are painted over their folder, which keeps its frame; merged tiles have a colour
// of their own.
TEST(TreemapPainterTest, AFolderKeepsItsFrameAroundItsContents) {
    const CTreemapPalette palette = CTreemapPalette::Dark();
    CCanvas canvas;
    canvas.Paint({Tile({0, 0, 120, 60}, CTreemapTile::EKind::kFolder, CTreemapTile::kNone, 0),
                  Tile({1, 1, 80, 58}, CTreemapTile::EKind::kFile, 0, 1, EFileKind::kCode),
                  Tile({81, 1, 38, 58}, CTreemapTile::EKind::kMerged, 0, 1)},
                 palette);
    const auto isShadeOf = [](std::uint32_t nPixel, std::uint32_t nBase) {
        // Shading scales every channel alike: the larger channels stay the larger.
        return (Channel(nPixel, 16) >= Channel(nPixel, 8)) ==
                   (Channel(nBase, 16) >= Channel(nBase, 8)) &&
               (Channel(nPixel, 8) >= Channel(nPixel, 0)) ==
                   (Channel(nBase, 8) >= Channel(nBase, 0)) &&
               Brightness(nPixel) <= Brightness(nBase) + 3;
    };
    EXPECT_TRUE(isShadeOf(canvas.At(0, 30), palette.m_nFolder));
    EXPECT_LE(Brightness(canvas.At(0, 30)), Brightness(palette.m_nFolder) + 3);
    EXPECT_TRUE(
        isShadeOf(canvas.At(40, 30), palette.m_kinds[static_cast<std::size_t>(EFileKind::kCode)]));
    EXPECT_GT(Brightness(canvas.At(40, 30)), 3 * Brightness(canvas.At(0, 30)));
    EXPECT_NEAR(Channel(canvas.At(100, 30), 16), Channel(canvas.At(100, 30), 0), 1);  // grey
    EXPECT_NE(canvas.At(100, 30), kUnpainted);
}

// Lighting some files greys the other files (merged tiles are grey already); folders keep
// their frames.
TEST(TreemapPainterTest, TilesLeftOutOfTheLightTurnGrey) {
    const CTreemapPalette palette = CTreemapPalette::Light();
    const std::vector<CTreemapTile> tiles = {
        Tile({0, 0, 120, 60}, CTreemapTile::EKind::kFolder, CTreemapTile::kNone, 0),
        Tile({1, 1, 40, 58}, CTreemapTile::EKind::kFile, 0, 1, EFileKind::kVideo),
        Tile({41, 1, 40, 58}, CTreemapTile::EKind::kFile, 0, 1, EFileKind::kCode),
        Tile({81, 1, 38, 58}, CTreemapTile::EKind::kMerged, 0, 1)};
    CCanvas plain;
    plain.Paint(tiles, palette);
    CCanvas lit;
    CTreemapPainter::Paint(
        tiles, palette,
        [](const CTreemapTile& tile) { return tile.m_eFileKind == EFileKind::kVideo; },
        lit.m_pixels.data(), CCanvas::kWidth, CCanvas::kHeight, CCanvas::kWidth);
    EXPECT_EQ(lit.At(20, 30), plain.At(20, 30));
    EXPECT_EQ(lit.At(0, 30), plain.At(0, 30));
    EXPECT_EQ(lit.At(100, 30), plain.At(100, 30));
    const std::uint32_t nDimmed = lit.At(60, 30);
    EXPECT_NE(nDimmed, plain.At(60, 30));
    EXPECT_NEAR(Channel(nDimmed, 16), Channel(nDimmed, 8), 1);
    EXPECT_NEAR(Channel(nDimmed, 8), Channel(nDimmed, 0), 1);
}

// The frames that part the tiles stand out from every colour a tile can have, lit or greyed,
// on its darkest side too, in both palettes, by WCAG's 3:1 for what must be told apart.
TEST(TreemapPainterTest, FramesStandOutFromEveryTileColour) {
    const auto darkest = [](std::uint32_t nColour) {
        CCanvas canvas;
        canvas.Paint({Tile({0, 0, CCanvas::kWidth, CCanvas::kHeight}, CTreemapTile::EKind::kMerged,
                           CTreemapTile::kNone, 0)},
                     {.m_kinds = {}, .m_nFolder = 0, .m_nMerged = nColour});
        return *std::min_element(
            canvas.m_pixels.begin(), canvas.m_pixels.end(),
            [](std::uint32_t a, std::uint32_t b) { return Luminance(a) < Luminance(b); });
    };
    for (const CTreemapPalette& palette : {CTreemapPalette::Light(), CTreemapPalette::Dark()}) {
        std::vector<std::uint32_t> colours(palette.m_kinds.begin(), palette.m_kinds.end());
        colours.push_back(palette.m_nMerged);
        for (const std::uint32_t nKind : palette.m_kinds) {
            colours.push_back(CTreemapPainter::Grey(nKind));
        }
        for (const std::uint32_t nColour : colours) {
            EXPECT_GE(Contrast(darkest(nColour), palette.m_nFolder), 3.0) << std::hex << nColour;
        }
    }
}

// A kind is told by its colour alone, in either palette.
TEST(TreemapPainterTest, EveryKindHasAColourOfItsOwn) {
    for (const CTreemapPalette& palette : {CTreemapPalette::Light(), CTreemapPalette::Dark()}) {
        std::vector<std::uint32_t> colours(palette.m_kinds.begin(), palette.m_kinds.end());
        colours.push_back(palette.m_nFolder);
        colours.push_back(palette.m_nMerged);
        std::sort(colours.begin(), colours.end());
        EXPECT_EQ(std::adjacent_find(colours.begin(), colours.end()), colours.end());
        EXPECT_EQ(std::count(colours.begin(), colours.end(), 0u), 0);
    }
}

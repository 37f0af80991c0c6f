// SPDX-License-Identifier: MIT
#include "overview/treemap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/support/keptbuilder.h"
#include "core/support/treemaprects.h"
#include "model/kepttree.h"
#include "overview/filekind.h"

namespace {

// Tests a treemap by the properties a sound layout must have, since exact coordinates would tie
// the tests to one way of laying out. Each tree test fills a CKeptBuilder, calls Finish and gives
// the resulting folder to CTreemap::Build with a pane; the layout tests then pass the flat tile
// vector to ExpectSoundTreemap. Tiles name their parent and top tile by index into that vector, so
// its order is part of what is checked. The last test needs no tree and checks how a name alone
// decides a file's kind.
constexpr double kSlack = 1e-6;

// Takes dFrame off each side, so the size shrinks by twice that: 100 by 50 at 0, 0 with a frame of
// 1 gives 98 by 48 at 1, 1. Nothing is clamped, so a rectangle narrower than two frames would come
// out with a negative width.
CTreemapRect Inside(const CTreemapRect& rect, double dFrame) {
    return {rect.m_dLeft + dFrame, rect.m_dTop + dFrame, rect.m_dWidth - 2 * dFrame,
            rect.m_dHeight - 2 * dFrame};
}

// Edges may pass each other by kSlack, because positions built from sums and quotients of doubles
// are rounded.
bool Holds(const CTreemapRect& outer, const CTreemapRect& inner) {
    return inner.m_dLeft >= outer.m_dLeft - kSlack && inner.m_dTop >= outer.m_dTop - kSlack &&
           inner.m_dLeft + inner.m_dWidth <= outer.m_dLeft + outer.m_dWidth + kSlack &&
           inner.m_dTop + inner.m_dHeight <= outer.m_dTop + outer.m_dHeight + kSlack;
}

// The invariants of a treemap: the contents of each laid-out area (the bounds, or a
// folder's inside) fill it, each tile in proportion to its bytes, inside it, no two of them
// overlapping; parents come before their contents; merged tiles are the only small ones.
void ExpectSoundTreemap(const std::vector<CTreemapTile>& tiles, const CTreemapRect& bounds,
                        const CTreemap::COptions& options) {
    // Groups tile indices by parent, with kNone as the key of the top tiles. Each list is in
    // ascending order, which the use of members.back() below relies on.
    std::map<std::uint32_t, std::vector<std::uint32_t>> contents;
    for (std::uint32_t i = 0; i < tiles.size(); ++i) {
        // An assertion that leaves the function, because the loops below use the parent as an
        // index into tiles.
        ASSERT_TRUE(tiles[i].m_nParent == CTreemapTile::kNone || tiles[i].m_nParent < i) << i;
        contents[tiles[i].m_nParent].push_back(i);
    }
    for (const auto& [nParent, members] : contents) {
        SCOPED_TRACE("contents of tile " + std::to_string(nParent));
        // A folder without tiles inside it never becomes a key here, so its area is not required
        // to be filled.
        const CTreemapRect area = nParent == CTreemapTile::kNone
                                      ? bounds
                                      : Inside(tiles[nParent].m_rect, options.m_dFrame);
        // A double has 53 significant bits, so 2^63 plus single bytes would lose the bytes; long
        // double keeps them where it is wider.
        long double dBytes = 0;
        double dCovered = 0;
        for (const std::uint32_t i : members) {
            dBytes += static_cast<long double>(tiles[i].m_nBytes);
            dCovered += tiles[i].m_rect.Area();
            EXPECT_TRUE(Holds(area, tiles[i].m_rect)) << i;
            EXPECT_EQ(tiles[i].m_nDepth,
                      nParent == CTreemapTile::kNone ? 0 : tiles[nParent].m_nDepth + 1);
        }
        // The slack grows with the area: for the 1600 by 600 pane it is 1e-6 * 960,000 = 0.96.
        EXPECT_NEAR(dCovered, area.Area(), kSlack * std::max(1.0, area.Area()));
        for (const std::uint32_t i : members) {
            // Divided as long double and narrowed only afterwards. The group needs some bytes, as
            // 0 / 0 would give NaN and fail the comparison.
            const double dShare = static_cast<double>(tiles[i].m_nBytes / dBytes);
            EXPECT_NEAR(tiles[i].m_rect.Area(), dShare * area.Area(), 1e-6 * area.Area() + 1e-3)
                << i;
            // Since only the last member may be small and unmerged, a second such tile in the same
            // folder fails.
            if (tiles[i].m_eKind != CTreemapTile::EKind::kMerged &&
                dShare * area.Area() < options.m_dMinArea) {
                // Alone only when it was the one small item left.
                EXPECT_EQ(i, members.back());
            }
        }
        // The pairs grow with the square of the count, 499,500 for 1000 members, so larger groups
        // get only the containment and area checks.
        if (members.size() <= 1000) {
            for (std::size_t a = 0; a < members.size(); ++a) {
                for (std::size_t b = a + 1; b < members.size(); ++b) {
                    EXPECT_LE(Overlap(tiles[members[a]].m_rect, tiles[members[b]].m_rect), kSlack);
                }
            }
        }
    }
}

// Adds the top tiles only: a folder's tile already carries the bytes of its contents, which would
// otherwise count twice. Comparing the sum with the shown folder's bytes proves that merging small
// items loses none.
ByteCount TopBytes(const std::vector<CTreemapTile>& tiles) {
    ByteCount nBytes = 0;
    for (const CTreemapTile& tile : tiles) {
        if (tile.m_nParent == CTreemapTile::kNone) {
            nBytes += tile.m_nBytes;
        }
    }
    return nBytes;
}

const CTreemapRect kPane{0, 0, 1600, 600};

// Numbered("p", 7, ".jpg") gives "p7.jpg"; pszEnd must not be null.
std::string Numbered(std::string strName, int nNumber, const char* pszEnd = "") {
    strName += std::to_string(nNumber);
    strName += pszEnd;
    return strName;
}

}  // namespace

TEST(TreemapTest, ATreeOfFoldersAndFilesKeepsEveryInvariant) {
    CKeptBuilder builder;
    CKeptFolder* pRoot = builder.Root();
    CKeptFolder* pPhotos = builder.Folder(pRoot, "photos");
    CKeptFolder* pDeep = builder.Folder(builder.Folder(pPhotos, "2026"), "12");
    builder.File(pRoot, "big.iso", 40'000'000, 40'001'536);
    for (int i = 0; i < 300; ++i) {
        builder.File(pPhotos, Numbered("p", i, ".jpg"), 10'000 + 37 * i, 12'288);
        builder.File(pDeep, Numbered("d", i, ".mkv"), 5'000 + 11 * i, 8'192);
    }
    // One byte of 46,652,801 is worth about 0.02 of the pane's 960,000 units of area.
    builder.File(pRoot, "tiny", 1, 4096);
    const CKeptFolder& shown = builder.Finish();
    const CTreemap::COptions options;
    const std::vector<CTreemapTile> tiles = CTreemap::Build(shown, kPane, options);
    ExpectSoundTreemap(tiles, kPane, options);
    EXPECT_EQ(TopBytes(tiles), shown.m_bytes.Get());
    // The largest child is the first tile; the top of every tile is a child of the shown one.
    ASSERT_FALSE(tiles.empty());
    // Its 40,000,000 bytes outweigh photos, whose 600 files add up to 6,652,800.
    EXPECT_EQ(tiles[0].m_name, "big.iso");
    EXPECT_EQ(tiles[0].m_eFileKind, EFileKind::kDiskImage);
    for (const CTreemapTile& tile : tiles) {
        EXPECT_EQ(tiles[tile.m_nTop].m_nParent, CTreemapTile::kNone);
    }
    // The largest file of its folder, 5,000 + 11 * 299 = 8,289 bytes, worth some 170 units of area
    // before frames, so it is expected to have a tile of its own.
    const auto itMovie = std::find_if(tiles.begin(), tiles.end(), [](const CTreemapTile& tile) {
        return tile.m_name == "d299.mkv";
    });
    ASSERT_NE(itMovie, tiles.end());
    // photos is at depth 0, 2026 at 1, 12 at 2 and the file at 3.
    EXPECT_EQ(itMovie->m_nDepth, 3);
    EXPECT_EQ(itMovie->m_pFolder, pDeep);
    // A file's tile points to the folder that holds it, a folder's tile to the folder itself.
    EXPECT_EQ(tiles[itMovie->m_nTop].m_pFolder, pPhotos);
}

TEST(TreemapTest, EdgeCasesKeepEveryInvariant) {
    struct CCase {
        const char* m_pszName;
        // A plain function pointer, so the lambdas below must not capture anything.
        void (*m_make)(CKeptBuilder&);
    };
    const CCase cases[] = {
        {"empty folder", [](CKeptBuilder&) {}},
        {"one child", [](CKeptBuilder& b) { b.File(b.Root(), "only", 10, 4096); }},
        {"a 2^63-byte sparse file beside 1-byte files",
         [](CKeptBuilder& b) {
             // Beside this file a single byte is worth about 1e-13 units of area, so the small
             // files test merging and rounding at once.
             b.File(b.Root(), "sparse", std::uint64_t{1} << 63, 0);
             for (int i = 0; i < 1000; ++i) {
                 b.File(b.Root(), Numbered("b", i), 1, 4096);
             }
         }},
        {"100,000 children in one folder",
         [](CKeptBuilder& b) {
             for (int i = 0; i < 100'000; ++i) {
                 // Sizes run from 1 to 977 and start over, giving many equal weights; a file gets
                 // 9.6 units of area on average.
                 b.File(b.Root(), Numbered("f", i), 1 + i % 977, 4096);
             }
         }},
        {"2,000 levels deep",
         [](CKeptBuilder& b) {
             CKeptFolder* pFolder = b.Root();
             for (int i = 0; i < 2000; ++i) {
                 // Each level holds one file and the folder with the rest, so the first file has
                 // 1,000 of 2,000,000 bytes. The last folder made stays empty.
                 b.File(pFolder, Numbered("at", i), 1000, 4096);
                 pFolder = b.Folder(pFolder, Numbered("level", i));
             }
         }},
    };
    const CTreemap::COptions options;
    for (const CCase& test : cases) {
        SCOPED_TRACE(test.m_pszName);
        CKeptBuilder builder;
        test.m_make(builder);
        const CKeptFolder& shown = builder.Finish();
        const std::vector<CTreemapTile> tiles = CTreemap::Build(shown, kPane, options);
        ExpectSoundTreemap(tiles, kPane, options);
        EXPECT_EQ(TopBytes(tiles), shown.m_bytes.Get());
        // Never more tiles than the pane can show apart, merged tiles included.
        EXPECT_LE(tiles.size(), static_cast<std::size_t>(kPane.Area() / options.m_dMinArea) * 2);
    }
}

// By disk usage an inode of several names is shared out among them, so the folders holding
// its names take its space once between them.
TEST(TreemapTest, ByDiskUsageAFileOfSeveralNamesTakesItsSpaceOnce) {
    CKeptBuilder builder;
    CKeptFolder* pLeft = builder.Folder(builder.Root(), "left");
    CKeptFolder* pRight = builder.Folder(builder.Root(), "right");
    // The same last two arguments make this and the next call two names of one inode, so each name
    // carries 8192 / 2 = 4096 bytes.
    builder.File(pLeft, "shared", 8000, 8192, 2, 77);
    builder.File(pRight, "shared", 8000, 8192, 2, 77);
    builder.File(pRight, "own", 100, 4096);
    const CKeptFolder& shown = builder.Finish();
    CTreemap::COptions options;
    options.m_bDiskUsage = true;
    const std::vector<CTreemapTile> tiles = CTreemap::Build(shown, kPane, options);
    ExpectSoundTreemap(tiles, kPane, options);
    // Counting both names in full would give 20,480 instead of 12,288.
    EXPECT_EQ(TopBytes(tiles), ByteCount{8192 + 4096});
    ASSERT_GE(tiles.size(), 2u);
    EXPECT_EQ(tiles[0].m_pFolder, pRight);
    EXPECT_EQ(tiles[0].m_nBytes, ByteCount{4096 + 4096});
    // The second tile is the other top folder and not something inside the first, so siblings come
    // before the contents of either.
    EXPECT_EQ(tiles[1].m_pFolder, pLeft);
    EXPECT_EQ(tiles[1].m_nBytes, ByteCount{4096});
}

// A stop asked for before or during the build gives no tiles at all, never a part of them.
TEST(TreemapTest, AStoppedBuildGivesNoTiles) {
    CKeptBuilder builder;
    builder.File(builder.Folder(builder.Root(), "a"), "x", 10, 4096);
    builder.File(builder.Root(), "y", 20, 4096);
    const CKeptFolder& shown = builder.Finish();
    std::atomic<bool> bStop{false};
    CTreemap::COptions options;
    // The build gets only a pointer, so the flag must outlive it.
    options.m_pStop = &bStop;
    // The folder and its two files: with the flag unset the build is complete, so the empty result
    // below is due to the flag alone.
    EXPECT_EQ(CTreemap::Build(shown, kPane, options).size(), 3u);
    bStop = true;
    EXPECT_TRUE(CTreemap::Build(shown, kPane, options).empty());
}

// A tile takes the kind the kinds table gives its file, executable bit included.
TEST(TreemapTest, AnExecutableOfNoKnownExtensionIsAProgramTile) {
    CKeptBuilder builder;
    // The text after the dot, "11", is no known extension, so the executable bit decides.
    builder.Executable(builder.Root(), "python3.11", 6000, 8192);
    builder.File(builder.Root(), "README", 3000, 4096);
    const std::vector<CTreemapTile> tiles =
        CTreemap::Build(builder.Finish(), kPane, CTreemap::COptions());
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_EQ(tiles[0].m_name, "python3.11");
    EXPECT_EQ(tiles[0].m_eFileKind, EFileKind::kBinary);
    EXPECT_EQ(tiles[1].m_eFileKind, EFileKind::kOther);
}

// The cases pin the rules down: case is ignored, only the text after the last dot counts, and a
// leading dot starts no extension. Names without a known extension fall to kOther.
TEST(FileKindTest, ExtensionsFallIntoTheirGroups) {
    const struct {
        const char* m_pszName;
        EFileKind m_eKind;
    } cases[] = {
        {"photo.JPG", EFileKind::kPicture},   {"film.mkv", EFileKind::kVideo},
        {"song.flac", EFileKind::kAudio},     {"backup.tar", EFileKind::kArchive},
        {"report.pdf", EFileKind::kDocument}, {"main.cpp", EFileKind::kCode},
        {"libx.so", EFileKind::kBinary},      {"README", EFileKind::kOther},
        {".bashrc", EFileKind::kOther},       {"name.", EFileKind::kOther},
        {"a.verylongext", EFileKind::kOther}, {"archive.tar.gz", EFileKind::kArchive},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(CFileKind::Of(test.m_pszName), test.m_eKind) << test.m_pszName;
    }
    EXPECT_EQ(CFileKind::ExtensionOf("archive.tar.gz"), "gz");
    EXPECT_EQ(CFileKind::ExtensionOf(".bashrc"), "");
}

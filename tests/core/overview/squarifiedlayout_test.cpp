// SPDX-License-Identifier: MIT
#include "overview/squarifiedlayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "core/support/treemaprects.h"

namespace {

constexpr double kEpsilon = 1e-9;

// What every layout must hold: each tile inside the bounds with an area in proportion to
// its weight, together filling them, and (for layouts small enough to check pair by pair)
// no two overlapping.
void ExpectSoundLayout(const std::vector<double>& weights, const CTreemapRect& bounds) {
    const std::vector<CTreemapRect> tiles = CSquarifiedLayout::Lay(weights, bounds);
    ASSERT_EQ(tiles.size(), weights.size());
    const double dTotal = std::accumulate(weights.begin(), weights.end(), 0.0);
    const double dArea = bounds.Area();
    const double dSlack = kEpsilon * std::max(1.0, dArea);
    double dCovered = 0;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const CTreemapRect& tile = tiles[i];
        SCOPED_TRACE("tile " + std::to_string(i));
        ASSERT_TRUE(std::isfinite(tile.m_dLeft) && std::isfinite(tile.m_dTop) &&
                    std::isfinite(tile.m_dWidth) && std::isfinite(tile.m_dHeight));
        EXPECT_GE(tile.m_dWidth, 0);
        EXPECT_GE(tile.m_dHeight, 0);
        EXPECT_GE(tile.m_dLeft, bounds.m_dLeft - dSlack);
        EXPECT_GE(tile.m_dTop, bounds.m_dTop - dSlack);
        EXPECT_LE(tile.m_dLeft + tile.m_dWidth, bounds.m_dLeft + bounds.m_dWidth + dSlack);
        EXPECT_LE(tile.m_dTop + tile.m_dHeight, bounds.m_dTop + bounds.m_dHeight + dSlack);
        const double dExpected = dTotal > 0 ? weights[i] / dTotal * dArea : 0;
        EXPECT_NEAR(tile.Area(), dExpected, dSlack);
        dCovered += tile.Area();
    }
    EXPECT_NEAR(dCovered, dTotal > 0 ? dArea : 0, dSlack);
    if (tiles.size() <= 2000) {
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            for (std::size_t j = i + 1; j < tiles.size(); ++j) {
                EXPECT_LE(Overlap(tiles[i], tiles[j]), dSlack) << i << " and " << j;
            }
        }
    }
}

void ExpectRect(const CTreemapRect& tile, double dLeft, double dTop, double dWidth,
                double dHeight) {
    EXPECT_NEAR(tile.m_dLeft, dLeft, kEpsilon);
    EXPECT_NEAR(tile.m_dTop, dTop, kEpsilon);
    EXPECT_NEAR(tile.m_dWidth, dWidth, kEpsilon);
    EXPECT_NEAR(tile.m_dHeight, dHeight, kEpsilon);
}

}  // namespace

// The example of the paper, 6 6 4 3 2 2 1 in a 6 by 4 rectangle, worked through by hand: a
// row stops growing where the next weight would make its worst ratio worse.
TEST(SquarifiedLayoutTest, ThePapersExampleComesOutRowByRow) {
    const std::vector<double> weights{6, 6, 4, 3, 2, 2, 1};
    const std::vector<CTreemapRect> tiles = CSquarifiedLayout::Lay(weights, {0, 0, 6, 4});
    ASSERT_EQ(tiles.size(), 7u);
    // 6 and 6 down the left (1.5 each; the 4 would make 4), 4 and 3 across the top of what is
    // left (1.36 and 1.81; the 2 would make 4.5), then 2, 2 and 1 each a column of its own.
    ExpectRect(tiles[0], 0, 0, 3, 2);
    ExpectRect(tiles[1], 0, 2, 3, 2);
    ExpectRect(tiles[2], 3, 0, 12.0 / 7, 7.0 / 3);
    ExpectRect(tiles[3], 3 + 12.0 / 7, 0, 9.0 / 7, 7.0 / 3);
    ExpectRect(tiles[4], 3, 7.0 / 3, 1.2, 5.0 / 3);
    ExpectRect(tiles[5], 4.2, 7.0 / 3, 1.2, 5.0 / 3);
    ExpectRect(tiles[6], 5.4, 7.0 / 3, 0.6, 5.0 / 3);
    double dWorst = 0;
    for (const CTreemapRect& tile : tiles) {
        dWorst = std::max(dWorst, tile.AspectRatio());
    }
    EXPECT_NEAR(dWorst, (5.0 / 3) / 0.6, kEpsilon);
    ExpectSoundLayout(weights, {0, 0, 6, 4});
}

TEST(SquarifiedLayoutTest, EdgeCasesKeepEveryInvariant) {
    struct CCase {
        const char* m_pszName;
        std::vector<double> m_weights;
        CTreemapRect m_bounds;
    };
    std::vector<double> equal(100'000, 1.0);
    std::vector<double> falling(3000);
    for (std::size_t i = 0; i < falling.size(); ++i) {
        falling[i] = 1e6 / static_cast<double>(i + 1);
    }
    const CCase cases[] = {
        {"nothing", {}, {0, 0, 1600, 600}},
        {"one", {42}, {10, 20, 1600, 600}},
        {"all empty", {0, 0, 0}, {0, 0, 1600, 600}},
        {"empty ones after the rest", {5, 3, 0, 0}, {0, 0, 1600, 600}},
        {"no room", {5, 3}, {0, 0, 0, 600}},
        {"a sparse 2^63 beside bytes", {std::ldexp(1.0, 63), 1, 1, 1}, {0, 0, 1600, 600}},
        {"tall", {7, 5, 5, 2, 1}, {0, 0, 3, 900}},
        {"3,000 falling", falling, {0, 0, 1600, 600}},
        {"100,000 alike", equal, {0, 0, 1600, 600}},
    };
    for (const CCase& test : cases) {
        SCOPED_TRACE(test.m_pszName);
        ExpectSoundLayout(test.m_weights, test.m_bounds);
    }
    const std::vector<CTreemapRect> one =
        CSquarifiedLayout::Lay(std::vector<double>{42}, {10, 20, 1600, 600});
    ExpectRect(one[0], 10, 20, 1600, 600);
}

// Random weights over many orders of magnitude, some zero, sorted as callers sort them.
TEST(SquarifiedLayoutTest, RandomWeightsKeepEveryInvariant) {
    std::mt19937 random(1219);
    std::lognormal_distribution<double> size(8, 3);
    for (int nRound = 0; nRound < 50; ++nRound) {
        std::vector<double> weights(1 + random() % 400);
        for (double& dWeight : weights) {
            dWeight = std::floor(size(random));
        }
        std::sort(weights.begin(), weights.end(), std::greater<>());
        SCOPED_TRACE("round " + std::to_string(nRound));
        ExpectSoundLayout(weights, {0, 0, 1600, 600});
    }
}

/*
 * Checks map generation from a rank byte and a seed: a few keys against known names and header
 * fields, the word indexes and level of one key, and rules that hold over many seeds. Each map
 * comes from generated(), which makes a new GameRng for every call. sameMap compares header fields
 * and the first floorCount floors. It is the basis for checking that every rank inside one rank
 * class gives the same map. The bounds test shares one map object and one generator across all its
 * generate calls.
 */
#include "mapgen/MapTables.h"
#include "mapgen/TreasureMap.h"
#include "platform/TextCodec.h"
#include "tests/mapgen/GeneratedMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace {

// One known key: rank and seed go in, and the name plus four header fields are expected out.
struct HeaderCase
{
    int rank;
    std::uint32_t seed;
    const char* name;
    int boss, floorCount, enemyRank, mapType;
};

class MapHeaderExamples : public testing::TestWithParam<HeaderCase>
{
};

TEST_P(MapHeaderExamples, MatchTheGame)
{
    const HeaderCase& c = GetParam();
    const auto map = generated(c.rank, c.seed);
    // The map holds its name as CP932 bytes, so it is converted to UTF-8 before it is compared
    // with the literal.
    EXPECT_EQ(codec::fromCp932(map->name), c.name);
    EXPECT_EQ(map->boss, c.boss);
    EXPECT_EQ(map->floorCount, c.floorCount);
    EXPECT_EQ(map->enemyRank, c.enemyRank);
    EXPECT_EQ(map->mapType, c.mapType);
}

INSTANTIATE_TEST_SUITE_P(Keys, MapHeaderExamples,
    testing::Values(HeaderCase { 0xB7, 0x3CA2, "あらぶる光の世界LV86", 9, 14, 9, 2 },
        HeaderCase { 0x8D, 0xC2FE, "怒れる大地の道LV64", 6, 15, 6, 1 },
        HeaderCase { 0x79, 0x54F8, "けだかき獣の巣LV48", 5, 10, 6, 1 }));

TEST(MapHeader, WordIndexesOfB7_3CA2)
{
    const auto map = generated(0xB7, 0x3CA2);
    EXPECT_EQ(map->word1, 14);
    EXPECT_EQ(map->word2, 12);
    EXPECT_EQ(map->word3, 7);
    EXPECT_EQ(map->level, 86);
}

// Whole maps (floors, chests, enemy lists) agree for all ranks of a class.
bool sameMap(const TreasureMap& a, const TreasureMap& b)
{
    // Only floors up to floorCount are compared, so stored floors past the count may differ
    // without failing.
    if (std::strcmp(a.name, b.name) != 0 || a.boss != b.boss || a.floorCount != b.floorCount
        || a.enemyRank != b.enemyRank || a.mapType != b.mapType || a.chestCounts != b.chestCounts
        || a.mapFlags != b.mapFlags || a.singleMonster != b.singleMonster)
        return false;
    for (int i = 0; i < a.floorCount; ++i) {
        const MapFloor& fa = a.floors[static_cast<std::size_t>(i)];
        const MapFloor& fb = b.floors[static_cast<std::size_t>(i)];
        if (std::memcmp(fa.grid, fb.grid, sizeof fa.grid) != 0 || fa.ElistOfs != fb.ElistOfs
            || fa.chestRank != fb.chestRank)
            return false;
    }
    return true;
}

TEST(MapHeader, RanksOfOneClassGiveOneMap)
{
    // Four seeds: both ends of the 16-bit range and the seeds of two example keys.
    for (std::uint32_t seed : { 0u, 0x3CA2u, 0xC2FEu, 0xFFFFu }) {
        EXPECT_TRUE(sameMap(*generated(0x38, seed), *generated(0x3C, seed))) << seed;
        for (int cls = 0; cls < maptables::RANK_CLASS_COUNT; ++cls) {
            const int first = maptables::RANK_CLASS_FIRST[cls];
            // A class runs from its first rank to one below the next class's first rank, and the
            // last class ends at 0xF8, the highest rank parseMapKey accepts. For example, if the
            // next class starts at 0x38, this class ends at 0x37.
            const int last = cls + 1 < maptables::RANK_CLASS_COUNT ? maptables::RANK_CLASS_FIRST[cls + 1] - 1 : 0xF8;
            EXPECT_EQ(maptables::rankClassOf(first), cls);
            EXPECT_EQ(maptables::rankClassOf(last), cls);
            EXPECT_TRUE(sameMap(*generated(first, seed), *generated(last, seed))) << cls << " " << seed;
        }
    }
    // 0x37 and 0x38 use different floor-count and enemy-rank rows.
    int differing = 0;
    // 64 seeds are tried because one seed might give equal maps by chance; a single difference is
    // enough.
    for (std::uint32_t seed = 0; seed < 64; ++seed)
        differing += !sameMap(*generated(0x37, seed), *generated(0x38, seed));
    EXPECT_GT(differing, 0);
}

TEST(MapHeader, ClassBoundsHoldOverManySeeds)
{
    auto map = std::make_unique<TreasureMap>();
    GameRng rng;
    for (std::uint32_t seed = 0; seed < 3000; ++seed) {
        map->generate(rng, 0x02, seed);
        ASSERT_GE(map->floorCount, 2);
        ASSERT_LE(map->floorCount, 4);
        ASSERT_GE(map->enemyRank, 1);
        ASSERT_LE(map->enemyRank, 3);
        ASSERT_GE(map->boss, 1);
        ASSERT_LE(map->boss, 3);
        // The level lies in an 11-value window starting at 3*(floors+enemyRank+boss)-17, raised to
        // at least 1. For example, 2 floors, enemy rank 1 and boss 1 give a base of -5, so the
        // level must be 1 to 5.
        const int base = 3 * (map->floorCount + map->enemyRank + map->boss) - 17;
        ASSERT_GE(map->level, std::max(base, 1));
        ASSERT_LE(map->level, std::max(base + 10, 1));
        map->generate(rng, 0xF8, seed);
        ASSERT_GE(map->floorCount, 14);
        ASSERT_EQ(map->enemyRank, 9);
        ASSERT_GE(map->boss, 1);
        ASSERT_LE(map->boss, 12);
        // At the top rank the upper end is capped at 99. For example, 16 floors, enemy rank 9 and
        // boss 12 give a base of 94, so the level is 94 to 99.
        const int deepBase = 3 * (map->floorCount + map->enemyRank + map->boss) - 17;
        ASSERT_GE(map->level, deepBase);
        ASSERT_LE(map->level, std::min(deepBase + 10, 99));
        ASSERT_LE(std::strlen(map->name), 24u);
    }
}

TEST(MapHeader, FloorSidesFollowTheSeed)
{
    const auto map = generated(0xF8, 0); // sixteen floors
    ASSERT_EQ(map->floorCount, 16);
    // Each floor here is square, and the side for each floor is set by the seed.
    const int sides[16] = { 11, 12, 13, 14, 13, 14, 15, 12, 14, 15, 16, 14, 16, 16, 16, 16 };
    for (int j = 0; j < 16; ++j) {
        EXPECT_EQ(map->floors[static_cast<std::size_t>(j)].width, sides[j]) << "floor " << j + 1;
        EXPECT_EQ(map->floors[static_cast<std::size_t>(j)].height, sides[j]) << "floor " << j + 1;
    }
}

}

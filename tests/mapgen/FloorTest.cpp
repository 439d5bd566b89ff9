/*
 * Checks the treasure-map generator against fixed expected floors and over broad sweeps of keys.
 * Maps come either from generated(rank, seed) or from one TreasureMap whose generate is called
 * again and again with a shared GameRng; floor(i) counts from 1, while the floors array counts
 * from 0, as the loops here use them. The fixed cases pin splits, areas, rooms, door points,
 * stairs, chests and enemy-list fields of single floors. The sweeps check the structural
 * invariants, that a layout depends only on seed and floor, and that reusing layouts between
 * generate calls gives the same maps as generating from scratch.
 */
#include "mapgen/MapTables.h"
#include "mapgen/TreasureMap.h"
#include "platform/TextCodec.h"
#include "tests/mapgen/GeneratedMap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// An unset door point is (0,0), which is a border wall on every floor the invariant sweep checks,
// so a match with (0,0) marks an absent door.
bool samePoint(MapPoint p, int x, int y) { return p.x == x && p.y == y; }

TEST(FloorLayout, Floor3Of8D_C2FE)
{
    const auto map = generated(0x8D, 0xC2FE);
    const MapFloor& f = map->floor(3);
    EXPECT_EQ(f.width, 11);

    ASSERT_EQ(f.splitCount, 2);
    const MapSplit& s0 = f.splits[0];
    // Each split is compared as x0, y0, x1, y1, orientation: the first runs along x=5 from y=1 to
    // 9, the second along y=4 from x=1 to 4.
    EXPECT_EQ((std::vector<int> { s0.x0, s0.y0, s0.x1, s0.y1, s0.orientation }), (std::vector<int> { 5, 1, 5, 9, 2 }));
    const MapSplit& s1 = f.splits[1];
    EXPECT_EQ((std::vector<int> { s1.x0, s1.y0, s1.x1, s1.y1, s1.orientation }), (std::vector<int> { 1, 4, 4, 4, 1 }));

    ASSERT_EQ(f.areaCount, 3);
    const int areas[3][4] = { { 1, 1, 4, 3 }, { 6, 1, 9, 9 }, { 1, 5, 4, 9 } };
    const int rooms[3][4] = { { 2, 2, 4, 3 }, { 7, 2, 9, 7 }, { 1, 6, 4, 7 } };
    ASSERT_EQ(f.roomCount, 3);
    // Areas are checked in order, but each room is reached through a.room, so the check does not
    // depend on rooms being stored in area order.
    for (int i = 0; i < 3; ++i) {
        const MapArea& a = f.areas[static_cast<std::size_t>(i)];
        EXPECT_EQ((std::vector<int> { a.x0, a.y0, a.x1, a.y1 }), std::vector<int>(areas[i], areas[i] + 4)) << i;
        const MapRoom& r = f.rooms[a.room];
        EXPECT_EQ((std::vector<int> { r.x0, r.y0, r.x1, r.y1 }), std::vector<int>(rooms[i], rooms[i] + 4)) << i;
    }

    // Room 1 alone has a second door point on its left and right sides; its top2 and bottom2 are
    // unset.
    const MapRoom& r1 = f.rooms[1];
    EXPECT_TRUE(samePoint(r1.left1, 7, 2));
    EXPECT_TRUE(samePoint(r1.left2, 7, 7));
    EXPECT_TRUE(samePoint(r1.right1, 9, 2));
    EXPECT_TRUE(samePoint(r1.right2, 9, 5));
    EXPECT_TRUE(samePoint(r1.top1, 7, 2));
    EXPECT_TRUE(samePoint(r1.top2, 0, 0));
    EXPECT_TRUE(samePoint(r1.bottom1, 9, 7));
    EXPECT_TRUE(samePoint(r1.bottom2, 0, 0));
    // Rooms 0 and 2 have exactly one door point per side: every first point is set and every
    // second one is (0,0).
    for (int i : { 0, 2 }) {
        const MapRoom& r = f.rooms[static_cast<std::size_t>(i)];
        for (MapPoint p : { r.left1, r.right1, r.top1, r.bottom1 })
            EXPECT_FALSE(samePoint(p, 0, 0)) << "room " << i;
        for (MapPoint p : { r.left2, r.right2, r.top2, r.bottom2 })
            EXPECT_TRUE(samePoint(p, 0, 0)) << "room " << i;
    }

    EXPECT_EQ(f.upX, 4);
    EXPECT_EQ(f.upY, 6);
    EXPECT_EQ(f.downX, 3);
    EXPECT_EQ(f.downY, 2);
    ASSERT_EQ(f.chestCount, 1);
    EXPECT_TRUE(samePoint(f.chestPos[0], 2, 3));
    EXPECT_EQ(f.openCells, 44);
    EXPECT_EQ(f.openEdges, 60);
}

// One expected enemy-list result: the floor picked by rank, seed and floor number, its open cell
// and edge counts, ElistOfs, the first presentCount entries of present, and a flag expected both
// on the floor and as a bit of the map's mapFlags.
struct EnemyCase
{
    int rank;
    std::uint32_t seed;
    int floor;
    int openCells, openEdges;
    std::uint32_t elistOfs;
    std::vector<int> present;
    int floorFlags;
    int mapFlagBit;
};

class EnemyListExamples : public testing::TestWithParam<EnemyCase>
{
};

TEST_P(EnemyListExamples, MatchTheGame)
{
    const EnemyCase& c = GetParam();
    const auto map = generated(c.rank, c.seed);
    const MapFloor& f = map->floor(c.floor);
    EXPECT_EQ(f.openCells, c.openCells);
    EXPECT_EQ(f.openEdges, c.openEdges);
    EXPECT_EQ(f.ElistOfs, c.elistOfs);
    // Only the first presentCount entries count, so the array is cut there before comparing; an
    // empty expected list means presentCount must be 0.
    EXPECT_EQ(std::vector<int>(f.present.begin(), f.present.begin() + f.presentCount), c.present);
    EXPECT_EQ(f.floorFlags, c.floorFlags);
    EXPECT_TRUE(map->mapFlags & c.mapFlagBit);
    // When a floor has exactly one enemy kind, the map also records that kind in singleMonster.
    if (c.floorFlags == FLOOR_ONLY_ONE) {
        EXPECT_EQ(map->singleMonster, c.present[0]);
    }
}

INSTANTIATE_TEST_SUITE_P(Floors, EnemyListExamples,
    testing::Values(EnemyCase { 0x8D, 0xC2FE, 10, 142, 225, 0x2B70, { 55 }, FLOOR_ONLY_ONE, FLOOR_ONLY_ONE },
        EnemyCase { 0x79, 0x54F8, 9, 148, 234, 0x2BE8, {}, FLOOR_NO_ENEMIES, FLOOR_NO_ENEMIES },
        EnemyCase { 0x8D, 0x00D3, 10, 144, 219, 0x2B34, { 53, 175, 237, 265 }, FLOOR_REDUCED, FLOOR_REDUCED }));

TEST(ChestContents, FollowTheSecondsFromTheFloorSeed)
{
    auto map = generated(0xB7, 0x3CA2);
    MapFloor& f = map->floors[2];
    ASSERT_GE(f.chestCount, 1);
    f.chestRank[0] = 9; // the example assumes an A chest
    GameRng rng;
    const char* items[MAX_CHESTS];
    const char* expected[]
        = { "グビアナきんか", "げんませき", "しにがみの首かざり", "げんませき", "しにがみの首かざり" };
    // For t=0..4, the same floor and chest rank give the listed first items, and each call returns
    // the floor's chestCount.
    for (int t = 0; t < 5; ++t) {
        ASSERT_EQ(map->chestContentsAt(rng, 2, t, items), f.chestCount);
        EXPECT_EQ(codec::fromCp932(items[0]), expected[t]) << "t=" << t;
    }
    // Negative t wraps into the 32-bit seed.
    map->chestContentsAt(rng, 2, -1, items);
    // For t=-1 the reference is seeded with the map seed plus 3 plus t, that is 0x3CA2 + 2, and
    // one scaled(100) draw at chest rank 9 picks the item; EXPECT_EQ compares the pointers here,
    // so items[0] must point into the name table itself.
    GameRng reference(0x3CA2u + 3u - 1u);
    EXPECT_EQ(items[0], maptables::chestItemName(chestItemIndex(9, reference.scaled(100))).data());
}

TEST(ChestContents, ItemIndexWalksTheGroup)
{
    // Group of rank 1 starts with やくそう 10, おもいでのすず 10; rank 10 ends with 天使の弓 1.
    EXPECT_EQ(chestItemIndex(1, 0), 0);
    EXPECT_EQ(chestItemIndex(1, 9), 0);
    EXPECT_EQ(chestItemIndex(1, 10), 1);
    EXPECT_EQ(chestItemIndex(10, 99), 161);
    EXPECT_EQ(chestItemIndex(2, 0), 14);
}

// Structural facts every generated floor must satisfy, over a spread of keys of every class.
TEST(FloorLayout, InvariantsOverManyKeys)
{
    auto map = std::make_unique<TreasureMap>();
    GameRng rng;
    // For each rank class, seeds start at the class number and step by 331, so different classes
    // sample different seeds; each map uses the first rank of its class.
    for (int cls = 0; cls < maptables::RANK_CLASS_COUNT; ++cls) {
        for (std::uint32_t seed = static_cast<std::uint32_t>(cls); seed < 65536; seed += 331) {
            map->generate(rng, maptables::RANK_CLASS_FIRST[cls], seed);
            int chests = 0;
            for (int i = 1; i <= map->floorCount; ++i) {
                const MapFloor& f = map->floor(i);
                // Every floor has at least two rooms, up and down stairs on the recorded cells,
                // and a wall border.
                ASSERT_GE(f.roomCount, 2);
                ASSERT_EQ(f.cell(f.upX, f.upY), CELL_UP);
                ASSERT_EQ(f.cell(f.downX, f.downY), CELL_DOWN);
                for (int k = 0; k < f.width; ++k) {
                    ASSERT_EQ(f.cell(k, 0), CELL_WALL);
                    ASSERT_EQ(f.cell(0, k), CELL_WALL);
                    ASSERT_EQ(f.cell(k, f.height - 1), CELL_WALL);
                    ASSERT_EQ(f.cell(f.width - 1, k), CELL_WALL);
                }
                // Floors 1 and 2 hold no chests and deeper floors hold one to three, each on a
                // chest cell with a rank inside the range CHEST_RANK_TABLE gives for the floor's
                // rank.
                if (i <= 2)
                    ASSERT_EQ(f.chestCount, 0);
                else
                    ASSERT_TRUE(f.chestCount >= 1 && f.chestCount <= 3);
                const maptables::ChestRankRange range = maptables::CHEST_RANK_TABLE[f.floorRank];
                for (int j = 0; j < f.chestCount; ++j) {
                    ASSERT_EQ(
                        f.cell(f.chestPos[static_cast<std::size_t>(j)].x, f.chestPos[static_cast<std::size_t>(j)].y),
                        CELL_CHEST);
                    ASSERT_GE(f.chestRank[static_cast<std::size_t>(j)], range.lowest);
                    ASSERT_LE(f.chestRank[static_cast<std::size_t>(j)], range.highest);
                }
                chests += f.chestCount;
            }
            // The map's chestCounts summary must add up to the chests actually placed on its
            // floors.
            int counted = 0;
            for (int c : map->chestCounts)
                counted += c;
            ASSERT_EQ(counted, chests);
        }
    }
}

// Two ranks with the same seed share every floor layout both have.
TEST(FloorLayout, LayoutDependsOnlyOnSeedAndFloor)
{
    const auto shallow = generated(0x02, 0x1234);
    const auto deep = generated(0xF8, 0x1234);
    // The loop runs over the shallow map's floors, and each grid must match the deep map's byte
    // for byte.
    for (int i = 1; i <= shallow->floorCount; ++i) {
        const MapFloor& a = shallow->floor(i);
        const MapFloor& b = deep->floor(i);
        EXPECT_EQ(0, std::memcmp(a.grid, b.grid, sizeof a.grid)) << i;
        EXPECT_EQ(a.chestCount, b.chestCount);
    }
}

}

namespace {

// Compares the generated content of two floors: grid bytes, stairs, chest triples of position and
// rank, enemy-list fields and present. The triples are built only from the first chestCount
// entries, so leftovers past the count in a reused floor are not treated as differences.
bool sameFloor(const MapFloor& a, const MapFloor& b)
{
    auto points = [](const MapFloor& f) {
        std::vector<int> v;
        for (int j = 0; j < f.chestCount; ++j)
            v.insert(v.end(),
                { f.chestPos[static_cast<std::size_t>(j)].x, f.chestPos[static_cast<std::size_t>(j)].y,
                    f.chestRank[static_cast<std::size_t>(j)] });
        return v;
    };
    return std::memcmp(a.grid, b.grid, sizeof a.grid) == 0 && a.number == b.number && a.width == b.width
        && a.upX == b.upX && a.upY == b.upY && a.downX == b.downX && a.downY == b.downY && a.chestCount == b.chestCount
        && points(a) == points(b) && a.floorRank == b.floorRank && a.listCount == b.listCount
        && a.openCells == b.openCells && a.openEdges == b.openEdges && a.ElistOfs == b.ElistOfs
        && a.floorFlags == b.floorFlags && a.presentCount == b.presentCount && a.present == b.present;
}

// Generating the ranks of one seed in a row reuses floor layouts; the maps must be exactly
// those generated from scratch, in either direction (more floors or fewer than before).
TEST(FloorLayout, ReusedLayoutsGiveTheSameMaps)
{
    auto reused = std::make_unique<TreasureMap>();
    GameRng rng;
    for (std::uint32_t seed = 0; seed < 65536; seed += 977) {
        for (int step = 0; step < 24; ++step) {
            // Steps 0..11 walk classes 0 to 11 and steps 12..23 walk back from 11 to 0, so class
            // 11 is generated twice in a row and the previous map may have more or fewer floors
            // than the next.
            const int cls = step < 12 ? step : 23 - step; // up through the classes, then down
            const int rank = maptables::RANK_CLASS_FIRST[cls];
            reused->generate(rng, static_cast<std::uint8_t>(rank), seed);
            const auto fresh = generated(rank, seed);
            ASSERT_EQ(std::strcmp(reused->name, fresh->name), 0);
            ASSERT_EQ(reused->chestCounts, fresh->chestCounts);
            ASSERT_EQ(reused->mapFlags, fresh->mapFlags);
            ASSERT_EQ(reused->singleMonster, fresh->singleMonster);
            // Floors past the fresh map's floorCount are not compared, so the reused map may hold
            // anything there.
            for (int i = 0; i < fresh->floorCount; ++i) {
                const MapFloor& a = reused->floors[static_cast<std::size_t>(i)];
                const MapFloor& b = fresh->floors[static_cast<std::size_t>(i)];
                ASSERT_TRUE(sameFloor(a, b)) << "seed " << seed << " class " << cls << " floor " << i + 1;
            }
        }
    }
}

}

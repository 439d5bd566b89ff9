/*
 * Checks the per-second chest predictions against the map generator and pins down the layout of
 * the prediction grid. ParsedKey generates a report and parses it, giving each test both the
 * generator's map and the ParsedMap the timer reads. predictChest gives one cell from seed, floor
 * index, second, chest index and rank, while refillGrid fills CHEST_TIMER_GRID_ROWS rows starting
 * at a given second. The tests cover where the two ways of scaling a draw agree or differ, blank
 * rows below second 7, column order, blank columns and floors, and how seed text is read.
 */
#include "ReportFixture.h"

#include "chesttimer/ChestGrid.h"
#include "platform/TextCodec.h"
#include "tests/support/Cp932.h"

#include <gtest/gtest.h>

using namespace chesttimer;

namespace {

using testtext::sj;

// Keeps a generated report together with its parse. A failed parse is recorded but does not stop
// the test.
struct ParsedKey
{
    GeneratedReport generated;
    ParsedMap parsed;
    explicit ParsedKey(int rank, std::uint32_t seed)
        : generated(rank, seed)
    {
        const ParseResult result = parseReport(generated.report, parsed);
        EXPECT_EQ(result, ParseResult::Parsed);
    }
};

}

// At second t the timer predicts what chestContentsAt gives at time value t - 5, except where
// its integer scaling of the draw and scaled(100) give different percent values.
TEST(ChestGrid, PredictionsAgreeWithTheGeneratorWhereTheScalingsAgree)
{
    int compared = 0;
    int skipped = 0;
    for (const auto& [rank, seed] : { std::pair { 0xB7, 0x3CA2u }, { 0x8D, 0xC2FEu }, { 0xF8, 0xFFFFu } }) {
        ParsedKey k(rank, seed);
        GameRng timerRng;
        GameRng mapRng;
        for (int fi = 0; fi < k.parsed.depth; ++fi) {
            // Each timer second t is compared with the generator's contents at t - 5, over 440
            // seconds per floor.
            for (std::int32_t t = -40; t < 400; ++t) {
                const char* items[MAX_CHESTS] = {};
                const int count = k.generated.map->chestContentsAt(mapRng, fi, t - 5, items);
                // This rebuilds the timer's draws for the second: the seed plus floor index plus t
                // minus 4, in wrapping 32-bit arithmetic. Chest c takes the (c+1)-th draw, so
                // drawing in chest order keeps r matched to c.
                GameRng draws(seed + static_cast<std::uint32_t>(fi) + static_cast<std::uint32_t>(t) - 4u);
                for (int c = 0; c < count; ++c) {
                    const std::uint32_t r = draws.next();
                    // Where the two scalings give different percents the two sides walk to
                    // different entries, so the chest is skipped rather than compared.
                    if (GameRng::scaleDraw(100, r) != static_cast<std::int32_t>(r * 100 / 32768)) {
                        ++skipped;
                        continue;
                    }
                    EXPECT_EQ(predictChest(timerRng, seed, fi, t, c, k.parsed.chestRanks[fi][c]), items[c])
                        << "floor " << fi + 1 << " t " << t << " chest " << c;
                    ++compared;
                }
            }
        }
    }
    // Enough agreeing chests to make the match meaningful, and at least one disagreement so the
    // skip path was taken.
    EXPECT_GT(compared, 10000);
    EXPECT_GT(skipped, 0);
}

TEST(ChestGrid, WhereTheScalingsDifferTheTimerUsesItsOwn)
{
    ParsedKey k(0xB7, 0x3CA2);
    // Guards the worked example below, which assumes rank 9 for floor 3's first chest.
    ASSERT_EQ(k.parsed.chestRanks[2][0], 9);
    GameRng rng;
    // Floor 3, chest Ａ, second 11398: the draw is 6554; 6554 x 100 / 32768 gives 20
    // (げんませき), scaled(100) gives 19 (天使のはね).
    EXPECT_EQ(predictChest(rng, 0x3CA2, 2, 11398, 0, 9), sj("げんませき"));
    const char* items[MAX_CHESTS] = {};
    // The generator, asked at the same instant, lands on the other item because of its own
    // scaling.
    k.generated.map->chestContentsAt(rng, 2, 11398 - 5, items);
    EXPECT_EQ(std::string_view(items[0]), sj("天使のはね"));
}

TEST(ChestGrid, FirstChestOfFloor3OfB7_3CA2)
{
    GameRng rng;
    const char* expected[]
        = { "グビアナきんか", "げんませき", "しにがみの首かざり", "げんませき", "しにがみの首かざり" };
    // predictChest needs no map: seed, floor index 2, chest index 0 and rank 9 are enough. Seconds
    // 5 and 6 still give items here; only the grid blanks them.
    for (int t = 0; t < 5; ++t)
        EXPECT_EQ(predictChest(rng, 0x3CA2, 2, t + 5, 0, 9), sj(expected[t])) << t;
}

TEST(ChestGrid, RowsFromMinus5AreEmptyBelowSecond7)
{
    ParsedKey k(0xB7, 0x3CA2);
    GameRng rng;
    PredictionGrid grid;
    const int floor8 = 7; // three chests
    ASSERT_EQ(k.parsed.positionedCount[floor8], 3);
    // Starting at -5, row r holds second r - 5, so rows 0 to 11 (seconds -5 to 6) are blank.
    refillGrid(grid, rng, k.parsed, 0x3CA2, floor8, -5);
    for (int r = 0; r < CHEST_TIMER_GRID_ROWS; ++r) {
        EXPECT_EQ(grid[r].seconds, -5 + r);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(grid[r].cells[c].empty(), grid[r].seconds < 7) << r << " " << c;
    }
    // Columns follow the chest order, not the report order.
    for (int c = 0; c < 3; ++c) {
        // chestOrder maps a grid column to the report's chest index; row 20 holds second 15.
        const int chest = k.parsed.chestOrder[floor8][c];
        EXPECT_EQ(grid[20].cells[c], predictChest(rng, 0x3CA2, floor8, 15, chest, k.parsed.chestRanks[floor8][chest]));
    }
}

TEST(ChestGrid, PresetSixLeavesTheFirstRowEmpty)
{
    ParsedKey k(0xB7, 0x3CA2);
    GameRng rng;
    PredictionGrid grid;
    // Starting at 6 puts only the first row below second 7.
    refillGrid(grid, rng, k.parsed, 0x3CA2, 2, 6);
    EXPECT_TRUE(grid[0].cells[0].empty());
    EXPECT_FALSE(grid[1].cells[0].empty());
    EXPECT_EQ(grid[1].seconds, 7);
}

TEST(ChestGrid, UnusedColumnsStayEmpty)
{
    ParsedKey k(0xB7, 0x3CA2);
    GameRng rng;
    PredictionGrid grid;
    const int floor7 = 6; // two chests
    // Floor 7 has two chests, so column 3 stays blank in every row.
    refillGrid(grid, rng, k.parsed, 0x3CA2, floor7, 100);
    for (const PredictionRow& row : grid) {
        EXPECT_FALSE(row.cells[0].empty());
        EXPECT_FALSE(row.cells[1].empty());
        EXPECT_TRUE(row.cells[2].empty());
    }
    // A floor without chests, and a floor index outside the map.
    refillGrid(grid, rng, k.parsed, 0x3CA2, 0, 100);
    for (const PredictionRow& row : grid)
        EXPECT_EQ(row.cells, (std::array<std::string_view, 3> {}));
    // Index 16 is past the last floor a map can have; it yields a blank grid rather than a read
    // outside the map.
    refillGrid(grid, rng, k.parsed, 0x3CA2, 16, 100);
    for (const PredictionRow& row : grid)
        EXPECT_EQ(row.cells, (std::array<std::string_view, 3> {}));
}

TEST(ChestGrid, SeedTextIsReadAsHexValue)
{
    ParsedKey k(0xB7, 0x3CA2);
    GameRng rng;
    PredictionGrid upper;
    PredictionGrid lower;
    // Upper- and lower-case hex digits must give the same seed and therefore identical grids.
    refillGrid(upper, rng, k.parsed, textscan::hexValueShiftingEveryByte("3CA2"), 7, 7);
    refillGrid(lower, rng, k.parsed, textscan::hexValueShiftingEveryByte("3ca2"), 7, 7);
    for (int r = 0; r < CHEST_TIMER_GRID_ROWS; ++r)
        EXPECT_EQ(upper[r].cells, lower[r].cells);
}

TEST(ChestGrid, ChestRankOutsideTheTableGivesNoItem)
{
    GameRng rng;
    // Ranks 0 and 11 fall on either side of the item table's rank groups, so no item is given.
    EXPECT_TRUE(predictChest(rng, 1, 0, 10, 0, 0).empty());
    EXPECT_TRUE(predictChest(rng, 1, 0, 10, 0, 11).empty());
}

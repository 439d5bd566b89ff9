/*
 * Tests the item finder and the miss calibration against brute-force scans of the prediction grid,
 * built from generated map reports. The parameterised fixture generates and parses one report per
 * map key. Each test then compares findItem, calibrationShift or forEachFinderHit with rows taken
 * from predictionRow or refillGrid, using the same GameRng and seed. The plain tests cover floor
 * item lists, item-name checks and the ends of the searched second range.
 */
#include "ReportFixture.h"

#include "chesttimer/ChestFinder.h"
#include "platform/TextCodec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace chesttimer;

namespace {

// A rank and seed pair naming one generated map; each fixture instance runs on one of them.
struct MapKey
{
    int rank;
    std::uint32_t seed;
};

class ChestFinderOnMaps : public ::testing::TestWithParam<MapKey>
{
protected:
    // A fatal failure here keeps the test body from running on a map that was not parsed.
    void SetUp() override
    {
        generated = std::make_unique<GeneratedReport>(GetParam().rank, GetParam().seed);
        ASSERT_EQ(parseReport(generated->report, parsed), ParseResult::Parsed);
    }

    std::unique_ptr<GeneratedReport> generated;
    ParsedMap parsed;
    // The scan and the function under test share this generator, so the expectations rely on each
    // call starting its draws from the seed it is given.
    GameRng rng;
};

}

// Every item of every floor, found over 600 seconds, is exactly where the grid shows it.
TEST_P(ChestFinderOnMaps, FindsExactlyTheGridsCells)
{
    const std::uint32_t seed = GetParam().seed;
    int itemsTried = 0;
    for (int f = 0; f < parsed.depth; ++f) {
        // Each distinct item the floor's chests can give; for every one, the expected hits are
        // rebuilt by hand below.
        const std::vector<std::string_view> items = floorItems(parsed, f);
        const auto letters = headingLetters(parsed, f);
        for (const std::string_view item : items) {
            ++itemsTried;
            std::vector<FinderHit> expected;
            // This scans the same span findItem is asked for: FINDER_SECONDS seconds from -5,
            // second by second and, within a second, column by column, which fixes the order the
            // hits must come in.
            for (std::int32_t t = -5; t < -5 + FINDER_SECONDS; ++t) {
                const PredictionRow row = predictionRow(rng, parsed, seed, f, t);
                // Grid columns are 0-based here, but hits carry the 1-based column and the heading
                // letter of that column.
                for (int c = 0; c < CHEST_TIMER_CHESTS; ++c) {
                    if (row.cells[c] == item)
                        expected.push_back({ t, c + 1, letters[c], item });
                }
            }
            // Whole-vector equality checks seconds, columns, letters, items and their order; the
            // item is printed in UTF-8 so a failure is readable.
            EXPECT_EQ(findItem(rng, parsed, seed, f, item, -5), expected) << f << " " << codec::fromCp932(item);
        }
    }
    // Keeps the test from passing vacuously when no floor yields any item.
    EXPECT_GT(itemsTried, 0);
}

// The shift after a miss, against a plain scan of the grid's rows around the target.
TEST_P(ChestFinderOnMaps, CalibrationTakesTheNearestSecondAndTheEarlierOfTwo)
{
    const std::uint32_t seed = GetParam().seed;
    int ties = 0;
    int misses = 0;
    for (int f = 0; f < parsed.depth; ++f) {
        // Columns are 1-based and run only over positioned chests.
        for (int column = 1; column <= parsed.positionedCount[f]; ++column) {
            // The small targets put part of the window below the first second that has items.
            for (const std::int32_t target : { 7, 12, 40, 333 }) {
                PredictionGrid grid;
                // The grid starts at target - CALIBRATION_WINDOW, so its middle row is the target;
                // with a window of 5, target 12 covers rows for seconds 7 to 17.
                refillGrid(grid, rng, parsed, seed, f, target - CALIBRATION_WINDOW);
                for (const std::string_view item : chestItems(parsed, f, column)) {
                    std::optional<std::int32_t> expected;
                    for (int r = 0; r <= 2 * CALIBRATION_WINDOW; ++r) {
                        if (grid[r].cells[column - 1] != item)
                            continue;
                        // d is the signed offset from the target. Rows run from early to late and
                        // only a strictly smaller distance replaces the best, so on a tie such as
                        // -2 and +2 the earlier offset stays.
                        const std::int32_t d = grid[r].seconds - target;
                        if (!expected || std::abs(d) < std::abs(*expected))
                            expected = d;
                        else if (std::abs(d) == std::abs(*expected))
                            ++ties;
                    }
                    // No matching row in the window means calibrationShift must give no value.
                    if (!expected)
                        ++misses;
                    EXPECT_EQ(calibrationShift(rng, parsed, seed, f, column, target, item), expected)
                        << f << " " << column << " " << target << " " << codec::fromCp932(item);
                }
            }
        }
    }
    // Both counts must be non-zero, proving the tie rule and the empty result were really
    // exercised.
    EXPECT_GT(ties, 0);
    EXPECT_GT(misses, 0);
}

INSTANTIATE_TEST_SUITE_P(Maps, ChestFinderOnMaps,
    ::testing::Values(MapKey { 0xB7, 0x3CA2 }, MapKey { 0x8D, 0xC2FE }, MapKey { 0xDD, 0x0000 }));

TEST(ChestFinder, FloorItemsAreTheGroupsOfItsChestsInTableOrder)
{
    const GeneratedReport generated(0xB7, 0x3CA2);
    ParsedMap parsed;
    ASSERT_EQ(parseReport(generated.report, parsed), ParseResult::Parsed);
    // Floor 1 has no chest; floor 8 has Ａ, Ｂ, Ｂ.
    EXPECT_TRUE(floorItems(parsed, 0).empty());
    // Only columns 1 and 2 are merged, because the third chest is another Ｂ whose items are
    // already included.
    const std::vector<std::string_view> items = floorItems(parsed, 7);
    std::vector<std::string_view> expected = chestItems(parsed, 7, 1);
    for (const std::string_view item : chestItems(parsed, 7, 2)) {
        if (std::find(expected.begin(), expected.end(), item) == expected.end())
            expected.push_back(item);
    }
    // Equal size plus membership of every expected item shows the same set without duplicates.
    EXPECT_EQ(items.size(), expected.size());
    for (const std::string_view item : expected)
        EXPECT_NE(std::find(items.begin(), items.end(), item), items.end());
    // Floor 1 has no chest and floor 8 no fourth column, so both lists are empty.
    EXPECT_TRUE(chestItems(parsed, 0, 1).empty());
    EXPECT_TRUE(chestItems(parsed, 7, 4).empty());
}

TEST(ChestFinder, ItemNamesAndUnknownItems)
{
    EXPECT_TRUE(isChestItem(codec::toCp932("やくそう")));
    EXPECT_TRUE(isChestItem(codec::toCp932("しにがみの首かざり")));
    // A trailing character makes it no item name, so the whole name must match.
    EXPECT_FALSE(isChestItem(codec::toCp932("やくそうX")));
    EXPECT_FALSE(isChestItem(""));
    EXPECT_FALSE(isChestItem("やくそう")); // UTF-8 bytes are no Shift_JIS name

    const GeneratedReport generated(0xB7, 0x3CA2);
    ParsedMap parsed;
    ASSERT_EQ(parseReport(generated.report, parsed), ParseResult::Parsed);
    GameRng rng;
    // An unknown item, chestless floor 1 and floor index 99 outside the map each give no hits
    // rather than an error.
    EXPECT_TRUE(findItem(rng, parsed, 0x3CA2, 7, codec::toCp932("やくそうX"), -5).empty());
    EXPECT_TRUE(findItem(rng, parsed, 0x3CA2, 0, codec::toCp932("やくそう"), -5).empty());
    EXPECT_TRUE(findItem(rng, parsed, 0x3CA2, 99, codec::toCp932("やくそう"), -5).empty());
    // Column 0 lies below the 1-based columns, so no shift is proposed.
    EXPECT_FALSE(calibrationShift(rng, parsed, 0x3CA2, 7, 0, 100, codec::toCp932("やくそう")).has_value());
}

// Nothing is found below second 7, and the range runs on across the 32-bit wrap of the second
// as the grid's rows do.
TEST(ChestFinder, RangeEdges)
{
    const GeneratedReport generated(0xB7, 0x3CA2);
    ParsedMap parsed;
    ASSERT_EQ(parseReport(generated.report, parsed), ParseResult::Parsed);
    GameRng rng;
    for (const std::string_view item : floorItems(parsed, 7)) {
        // The range begins at -100 and spans 120 seconds, so it covers the seconds below the first
        // one that holds items.
        for (const FinderHit& hit : findItem(rng, parsed, 0x3CA2, 7, item, -100, 120))
            EXPECT_GE(hit.seconds, CHEST_TIMER_FIRST_SECOND);
    }
    std::uint64_t streamed = 0;
    const std::string_view item = floorItems(parsed, 7).front();
    const std::uint64_t hits
        = forEachFinderHit(rng, parsed, 0x3CA2, 7, item, 2147483600, 100, [&](const FinderHit& hit) {
              ++streamed;
              EXPECT_GE(hit.seconds, 2147483600);
          });
    // The returned count must equal the number of callback calls.
    EXPECT_EQ(hits, streamed);
}

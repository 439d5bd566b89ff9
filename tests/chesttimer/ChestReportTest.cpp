/*
 * Tests parseReport and the helpers around it against reports written by the map generator.
 * expectParsedLikeMap compares a ParsedMap, field by field, with the TreasureMap the report came
 * from: depth, name, chest ranks, positions and order per floor, the map rows found after each
 * floor heading and its monster lines, and the chest letters drawn in those rows. The tests sweep
 * every rank class and single out maps with four monster lines, sixteen floors or no chests. They
 * vary the time-table settings and check that a text which is no report changes only the name.
 * Smaller tests cover chest lines alone, position order, grid columns, floor numbers typed as text
 * and floor steps.
 */
#include "ReportFixture.h"

#include "chesttimer/ChestReport.h"
#include "mapgen/MapKeyText.h"
#include "platform/TextCodec.h"
#include "tests/support/Cp932.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace chesttimer;

namespace {

using testtext::sj;

// Index of the "B%d %dx%d" heading of floor number n in the report's lines.
std::size_t headingLine(const std::vector<std::string_view>& lines, int n, const MapFloor& f)
{
    // Formats the heading the way the generator prints it; for example, floor 3 of width 20 and
    // height 15 gives "B3 20x15".
    char heading[32];
    std::snprintf(heading, sizeof heading, "B%d %dx%d", n, f.width, f.height);
    // A heading must follow an empty line, so the same text elsewhere is not taken; starting at 1
    // lets lines[i - 1] exist.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i - 1].empty() && lines[i] == heading)
            return i;
    }
    // 0 means not found; a real heading can never sit at index 0 because it needs an empty line
    // before it.
    return 0;
}

// Checks everything the parse took from a report against the map it was written from.
void expectParsedLikeMap(const GeneratedReport& g, const ParsedMap& parsed, bool positionsShown)
{
    const TreasureMap& map = *g.map;
    const std::vector<std::string_view> lines = textscan::splitLines(g.report);
    ASSERT_EQ(parsed.depth, map.floorCount);
    EXPECT_EQ(parsed.name, std::string(map.name));
    for (int fi = 0; fi < MAX_FLOORS; ++fi) {
        SCOPED_TRACE("floor " + std::to_string(fi + 1));
        const auto f = static_cast<std::size_t>(fi);
        // Floors beyond the map's depth must be left with no positioned chests and all ranks zero.
        if (fi >= map.floorCount) {
            EXPECT_EQ(parsed.positionedCount[f], 0);
            EXPECT_EQ(parsed.chestRanks[f], (std::array<std::uint8_t, 3> {}));
            continue;
        }
        const MapFloor& floor = map.floors[f];
        EXPECT_EQ(parsed.positionedCount[f], floor.chestCount);
        for (int k = 0; k < MAX_CHESTS; ++k) {
            // Slots beyond the floor's chest count must read rank 0.
            EXPECT_EQ(parsed.chestRanks[f][k], k < floor.chestCount ? floor.chestRank[k] : 0);
            // Positions are expected only when the report shows them; otherwise every slot stays
            // default-constructed.
            const ChestPosition expected = (positionsShown && k < floor.chestCount)
                ? ChestPosition { floor.chestPos[k].x, floor.chestPos[k].y }
                : ChestPosition {};
            EXPECT_EQ(parsed.chestPositions[f][k].x, expected.x);
            EXPECT_EQ(parsed.chestPositions[f][k].y, expected.y);
        }
        // The order must be what chestOrderFor derives from the parsed positions, so it stays
        // consistent with whatever positions were read.
        EXPECT_EQ(parsed.chestOrder[f], chestOrderFor(parsed.chestPositions[f], floor.chestCount));

        // The map rows are the lines right after the floor's monster lines, whatever their number.
        ASSERT_EQ(parsed.mapRowCount[f], floor.height);
        const std::size_t heading = headingLine(lines, fi + 1, floor);
        ASSERT_NE(heading, 0u);
        const std::size_t firstRow = heading + 2 + static_cast<std::size_t>(monsterLinesOf(map, floor));
        for (int y = 0; y < floor.height; ++y) {
            const std::string& row = parsed.mapRows[f][y];
            EXPECT_EQ(row, lines[firstRow + static_cast<std::size_t>(y)]);
            // Each cell takes two bytes, so a row is twice the floor width long.
            EXPECT_EQ(row.size(), 2u * floor.width);
        }
        // Each chest's position shows the letter of the first chest standing there.
        for (int k = 0; k < floor.chestCount; ++k) {
            const MapPoint p = floor.chestPos[k];
            int first = 0;
            // This finds the earliest chest on the same point; the loop always ends, at the latest
            // at chest k itself.
            while (floor.chestPos[first].x != p.x || floor.chestPos[first].y != p.y)
                ++first;
            const std::string& row = parsed.mapRows[f][p.y];
            // The cell at x covers bytes 2x and 2x + 1, so the row must reach past both.
            ASSERT_GE(row.size(), 2u * p.x + 2);
            EXPECT_EQ(std::string_view(row).substr(2u * p.x, 2), chestLetter(floor.chestRank[first])) << k;
        }
    }
}

}

TEST(ChestReport, ParsesEveryFloorOfGeneratedMapsOfAllRankClasses)
{
    int fourLineFloorsWithChests = 0;
    int sixteenFloorMaps = 0;
    // For each rank class, 48 seeds spaced 1237 apart and offset by the class index.
    for (int cls = 0; cls < maptables::RANK_CLASS_COUNT; ++cls) {
        for (std::uint32_t seed = 0; seed < 48; ++seed) {
            const GeneratedReport g(maptables::RANK_CLASS_FIRST[cls], seed * 1237 + cls);
            SCOPED_TRACE(g.report.substr(0, 30));
            ParsedMap parsed;
            ASSERT_EQ(parseReport(g.report, parsed), ParseResult::Parsed);
            expectParsedLikeMap(g, parsed, true);
            // The sweep counts its sixteen-floor maps and its chest floors with four monster
            // lines, so the cases that matter can be required below.
            sixteenFloorMaps += g.map->floorCount == 16;
            for (int fi = 0; fi < g.map->floorCount; ++fi) {
                const MapFloor& f = g.map->floors[fi];
                fourLineFloorsWithChests += f.chestCount > 0 && monsterLinesOf(*g.map, f) == 4;
            }
        }
    }
    // The sweep must have met the cases that matter.
    EXPECT_GT(fourLineFloorsWithChests, 10);
    EXPECT_GT(sixteenFloorMaps, 10);
}

// Rank 38, seed 0004: five floors of ruins; floors whose enemy row prints four monster lines
// carry chests and are followed by further floors. A fixed seven-line step would shift
// every row and read the time heading from a time row.
TEST(ChestReport, FloorsWithFourMonsterLinesKeepTheirRowsAndPositions)
{
    const GeneratedReport g(0x38, 0x0004, { 0, 12, true });
    int fourLineChestFloors = 0;
    // Only floors followed by another floor are counted, since those are where a wrong row step
    // would run into the next floor's block.
    for (int fi = 0; fi + 1 < g.map->floorCount; ++fi) {
        const MapFloor& f = g.map->floors[fi];
        fourLineChestFloors += f.chestCount > 0 && monsterLinesOf(*g.map, f) == 4;
    }
    ASSERT_GE(fourLineChestFloors, 2);
    ParsedMap parsed;
    ASSERT_EQ(parseReport(g.report, parsed), ParseResult::Parsed);
    expectParsedLikeMap(g, parsed, true);
}

// Rank 8D, seed 0001: sixteen floors.
TEST(ChestReport, SixteenFloors)
{
    const GeneratedReport g(0x8D, 0x0001);
    ASSERT_EQ(g.map->floorCount, 16);
    ParsedMap parsed;
    ASSERT_EQ(parseReport(g.report, parsed), ParseResult::Parsed);
    expectParsedLikeMap(g, parsed, true);
}

TEST(ChestReport, TimeTableSettingsOfTheMapWindow)
{
    struct Case
    {
        const char* name;
        ReportTimeTable times;
        bool positionsShown;
    };
    // The last two settings print no chest positions, so those cases expect default positions.
    const Case cases[] = {
        { "default", { 2, 1, true }, true },
        { "heading only", { 5, 0, true }, true },
        { "long table", { 0, 40, true }, true },
        { "table off", { 2, 1, false }, false },
        { "no start", { -1, 1, true }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GeneratedReport g(0xB7, 0x3CA2, c.times);
        ParsedMap parsed;
        ASSERT_EQ(parseReport(g.report, parsed), ParseResult::Parsed);
        expectParsedLikeMap(g, parsed, c.positionsShown);
    }
}

// Rank 02, seed 0001: two floors and no chest at all.
TEST(ChestReport, MapWithoutChests)
{
    const GeneratedReport g(0x02, 0x0001);
    ASSERT_EQ(g.map->floorCount, 2);
    ParsedMap parsed;
    ASSERT_EQ(parseReport(g.report, parsed), ParseResult::Parsed);
    expectParsedLikeMap(g, parsed, true);
    // With no chests anywhere, every floor's headings are empty, including floors past a depth of
    // two.
    for (int fi = 0; fi < CHEST_TIMER_FLOORS; ++fi)
        EXPECT_EQ(headingLetters(parsed, fi), (std::array<std::string_view, 3> {}));
}

TEST(ChestReport, KeyB7_3CA2)
{
    const GeneratedReport g(0xB7, 0x3CA2);
    ParsedMap parsed;
    ASSERT_EQ(parseReport(g.report, parsed), ParseResult::Parsed);
    EXPECT_EQ(parsed.depth, 14);
    // Floor 10 reads "B10: Ｉ Ｓ Ｉ".
    EXPECT_EQ(parsed.chestRanks[9], (std::array<std::uint8_t, 3> { 1, 10, 1 }));
    // Floor 7: Ａ and Ｃ.
    EXPECT_EQ(parsed.chestRanks[6], (std::array<std::uint8_t, 3> { 9, 7, 0 }));
    EXPECT_EQ(parsed.positionedCount[6], 2);
    // (6,3) and (5,9): the second chest comes first.
    EXPECT_EQ(parsed.chestOrder[6], (std::array<std::uint8_t, 3> { 1, 0, 2 }));
    // Heading letters follow the chest order, and the unused column is an empty string.
    EXPECT_EQ(headingLetters(parsed, 6), (std::array<std::string_view, 3> { sj("Ｃ"), sj("Ａ"), "" }));
}

TEST(ChestReport, RankMessageChangesOnlyTheName)
{
    ParsedMap parsed;
    const GeneratedReport g(0xB7, 0x3CA2);
    ASSERT_EQ(parseReport(g.report, parsed), ParseResult::Parsed);
    // The state to compare against after each failed parse.
    const ParsedMap before = parsed;

    // Texts that must fail: the rank message itself, an empty text, a report whose values are not
    // numbers, and floor counts of 17 and 0.
    const std::string texts[] = {
        sj(mapkey::RANK_MESSAGE),
        "",
        sj("RANK,SEED=B7 3CA2(183 15522)\r\n名前\r\nBOSS=x\r\n階層=x\r\n"),
        // Only 1..16 floors exist.
        sj("a\r\nname\r\nb\r\n階層=17\r\n"),
        sj("a\r\nname\r\nb\r\n階層=0\r\n"),
    };
    for (const std::string& text : texts) {
        // Each text starts from the same parsed state.
        ParsedMap p = before;
        EXPECT_EQ(parseReport(text, p), ParseResult::NotAMapReport);
        // The name becomes the text's second line, or stays empty when there is none.
        EXPECT_EQ(p.name, std::string(textscan::splitLines(text).size() > 1 ? textscan::splitLines(text)[1] : ""));
        EXPECT_EQ(p.depth, before.depth);
        EXPECT_EQ(p.chestRanks, before.chestRanks);
        EXPECT_EQ(p.mapRows, before.mapRows);
        EXPECT_EQ(p.positionedCount, before.positionedCount);
    }
}

TEST(ChestReport, ShallowerMapResetsChestsButKeepsDeeperRows)
{
    ParsedMap parsed;
    const GeneratedReport deep(0x8D, 0x0001);
    ASSERT_EQ(parseReport(deep.report, parsed), ParseResult::Parsed);
    // Row 15 exists only on the sixteen-floor map, so it shows whether a shallower parse clears
    // it.
    const auto deepRows = parsed.mapRows[15];
    const GeneratedReport shallow(0x02, 0x0001);
    ASSERT_EQ(parseReport(shallow.report, parsed), ParseResult::Parsed);
    expectParsedLikeMap(shallow, parsed, true);
    // Rows of floors beyond the new depth are left as they were, while expectParsedLikeMap above
    // shows their chests were reset.
    EXPECT_EQ(parsed.mapRows[15], deepRows);
}

TEST(ChestReport, ChestLinesReadLettersAtBytes6_9_12)
{
    // A hand-written report with only the header and chest lines. The letters sit at bytes 6, 9
    // and 12 of each chest line, and B3's '？' is no letter.
    const std::string report = sj("RANK\r\n名\r\nBOSS\r\n階層=12\r\n敵RANK=6\r\nmaptype=1 洞窟\r\n宝箱=S1 I2 \r\n"
                                  "B10: Ｉ Ｓ Ｉ\r\nB7 : Ａ Ｃ\r\nB3 : ？\r\nB99: Ｓ\r\n\r\n");
    ParsedMap parsed;
    ASSERT_EQ(parseReport(report, parsed), ParseResult::Parsed);
    EXPECT_EQ(parsed.chestRanks[9], (std::array<std::uint8_t, 3> { 1, 10, 1 }));
    EXPECT_EQ(parsed.chestRanks[6], (std::array<std::uint8_t, 3> { 9, 7, 0 }));
    EXPECT_EQ(parsed.chestRanks[2], (std::array<std::uint8_t, 3> { 0, 0, 0 }));
    // The floor blocks are missing: rows and positions read as empty.
    EXPECT_EQ(parsed.mapRowCount[9], 0);
    // The positioned count follows the letters on the chest line even though no floor block
    // supplies positions.
    EXPECT_EQ(parsed.positionedCount[9], 3);
}

TEST(ChestReport, ChestOrderByPosition)
{
    struct Case
    {
        std::array<ChestPosition, 3> positions;
        int count;
        std::array<std::uint8_t, 3> order;
    };
    // Chests sort by x, then by y. In the first case, (2,4) comes before (2,9) and both come
    // before (5,3), giving order 2, 1, 0. Slots beyond the count keep their index order at the
    // end.
    const Case cases[] = {
        { { { { 5, 3 }, { 2, 9 }, { 2, 4 } } }, 3, { 2, 1, 0 } },
        { { { { 1, 1 }, { 2, 2 }, { 3, 3 } } }, 3, { 0, 1, 2 } },
        { { { { 3, 3 }, { 2, 2 }, { 1, 1 } } }, 3, { 2, 1, 0 } },
        { { { { 2, 5 }, { 2, 3 }, { 9, 9 } } }, 3, { 1, 0, 2 } },
        { { { { 2, 5 }, { 7, 3 }, { 4, 1 } } }, 3, { 0, 2, 1 } },
        { { { { 4, 4 }, { 4, 4 }, { 4, 4 } } }, 3, { 0, 1, 2 } }, // equal positions keep the report order
        { { { { 6, 3 }, { 5, 9 }, {} } }, 2, { 1, 0, 2 } }, { { { { 5, 9 }, { 6, 3 }, {} } }, 2, { 0, 1, 2 } },
        { { { { 9, 9 }, { 1, 1 }, {} } }, 1, { 0, 1, 2 } },
        { { { { 9, 9 }, { 1, 1 }, { 0, 0 } } }, 2, { 1, 0, 2 } }, // the third chest is not positioned
    };
    for (const Case& c : cases)
        EXPECT_EQ(chestOrderFor(c.positions, c.count), c.order);
}

TEST(ChestReport, GridColumnsNameThePositionedChestsInChestOrder)
{
    ParsedMap map;
    map.depth = 3;
    map.positionedCount[1] = 2;
    map.chestOrder[1] = { 2, 0, 1 };
    map.positionedCount[2] = 7; // more than a floor holds: three columns
    map.chestOrder[2] = { 1, 2, 0 };
    struct Case
    {
        int floorIndex;
        int column;
        std::optional<std::size_t> chest;
    };
    // Columns are 1-based and map to the report's chest index through chestOrder; for example,
    // floor 1, column 1 gives chestOrder[1][0], which is 2.
    const Case cases[] = {
        { 1, 1, 2 },
        { 1, 2, 0 },
        { 1, 3, std::nullopt }, // the floor's third chest is not positioned
        { 1, 0, std::nullopt },
        { 0, 1, std::nullopt }, // no positioned chest on the floor
        { 2, 3, 0 },
        { 2, 4, std::nullopt },
        { -1, 1, std::nullopt },
        { CHEST_TIMER_FLOORS, 1, std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(chestInColumn(map, c.floorIndex, c.column), c.chest) << c.floorIndex << ' ' << c.column;
}

TEST(ChestReport, FloorNumbersNeverIndexOutsideTheMap)
{
    struct Case
    {
        const char* text;
        int depth;
        int index;
    };
    // Texts are clamped to the map: numbers above the depth give the last floor, and zero,
    // negatives, non-numbers and empty text give floor 1. A leading space is accepted, and a map
    // of depth 0 gives index 0.
    const Case cases[] = {
        { "1", 14, 0 }, { "14", 14, 13 }, { "15", 14, 13 }, { "99999999999", 14, 0 }, // not a 32-bit number: floor 1
        { "0", 14, 0 }, { "-3", 14, 0 }, { "abc", 14, 0 }, { "", 14, 0 }, { " 7", 14, 6 }, { "3", 0, 0 }, // no map yet
    };
    for (const Case& c : cases)
        EXPECT_EQ(floorIndexFor(c.text, c.depth), c.index) << c.text;
}

TEST(ChestReport, FloorSteps)
{
    // Steps stop at the first and last floors instead of wrapping around.
    EXPECT_EQ(steppedFloor(1, 14, FloorStep::Previous), 1);
    EXPECT_EQ(steppedFloor(14, 14, FloorStep::Next), 14);
    EXPECT_EQ(steppedFloor(5, 14, FloorStep::Next), 6);
    EXPECT_EQ(steppedFloor(5, 14, FloorStep::Previous), 4);
    EXPECT_EQ(steppedFloor(5, 14, FloorStep::First), 1);
    EXPECT_EQ(steppedFloor(5, 14, FloorStep::Last), 14);
}

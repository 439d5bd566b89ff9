/*
 * Checks the report text writeMapReport builds for a generated map: CP932 bytes with CR LF line
 * ends, which lines() splits back into lines. reportOf generates the map, then passes a separate
 * GameRng and a time table whose start, count and checked fields decide whether time rows appear.
 * The cases cover lines held in a golden file, the byte layout of chest lines, time-table rows and
 * their row cap, the header of wide seeds, the special-floor lines, and the shape of every floor
 * block. That shape is derived from the same enemy tables the generator reads.
 */
#include "mapgen/MapKeyText.h"
#include "mapgen/MapTables.h"
#include "mapgen/ReportWriter.h"
#include "platform/TextCodec.h"
#include "tests/mapgen/GeneratedMap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// writeMapReport gets its own GameRng, distinct from the one inside generated().
std::string reportOf(int rank, std::uint32_t seed, ReportTimeTable times = {})
{
    GameRng rng;
    return writeMapReport(*generated(rank, seed), rng, times);
}

// Splits CP932 text at CR LF; every line must end with CR LF.
std::vector<std::string> lines(const std::string& report)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < report.size()) {
        const std::size_t end = report.find("\r\n", start);
        // Trailing bytes without CR LF fail the test and are dropped. An empty report gives no
        // lines.
        if (end == std::string::npos) {
            ADD_FAILURE() << "text after the last CR LF";
            break;
        }
        out.push_back(report.substr(start, end - start));
        start = end + 2;
    }
    return out;
}

TEST(MapReport, GoldenLinesOf8D_C2FE)
{
    std::ifstream golden(MAPGEN_TEST_DATA "/report_8D_C2FE_start1_count2.txt");
    ASSERT_TRUE(golden) << "golden file missing";
    std::map<int, std::string> expected;
    // Each golden line is "number TAB text|", and blank lines and lines starting with # are
    // skipped. The trailing | keeps trailing spaces visible and is cut off. For example,
    // "12\tabc|" stores "abc" under 12.
    for (std::string line; std::getline(golden, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::size_t tab = line.find('\t');
        ASSERT_EQ(line.back(), '|');
        expected[std::stoi(line.substr(0, tab))] = line.substr(tab + 1, line.size() - tab - 2);
    }
    // Golden text is UTF-8 and is converted to CP932 before comparing. Line numbers count from 1,
    // hence number - 1.
    ASSERT_EQ(expected.size(), 46u);

    // The time table starts at 1, has 2 rows and is shown.
    const std::vector<std::string> got = lines(reportOf(0x8D, 0xC2FE, { 1, 2, true }));
    for (const auto& [number, text] : expected) {
        ASSERT_LT(static_cast<std::size_t>(number - 1), got.size());
        EXPECT_EQ(got[static_cast<std::size_t>(number - 1)], codec::toCp932(text)) << "line " << number;
    }
}

TEST(MapReport, ChestLinesPutTheFirstLetterAtByte6)
{
    const std::vector<std::string> got = lines(reportOf(0x8D, 0xC2FE));
    int chestLines = 0;
    // Chest lines start at the ninth line and run up to the first empty line.
    for (std::size_t i = 8; i < got.size() && !got[i].empty(); ++i, ++chestLines) {
        ASSERT_EQ(got[i][0], 'B');
        // Byte 6 counted from 1: the lead byte of a full-width letter after "B3 : " or "B10: ".
        EXPECT_EQ(static_cast<unsigned char>(got[i][5]), 0x82) << got[i];
    }
    EXPECT_EQ(chestLines, 13);
}

TEST(MapReport, TimeTableRowsAndSwitches)
{
    const std::string header = codec::toCp932("time  ");
    auto countStarting = [](const std::vector<std::string>& ls, const std::string& prefix) {
        int n = 0;
        for (const std::string& l : ls)
            n += l.rfind(prefix, 0) == 0;
        return n;
    };
    const auto withRows = lines(reportOf(0x8D, 0xC2FE, { 2, 1, true }));
    // There are 13 headings for this key, the same as its chest lines above. With start 2 and
    // count 1, each table has one row, which begins with "2" padded to six bytes.
    EXPECT_EQ(countStarting(withRows, header), 13);
    EXPECT_EQ(countStarting(withRows, "2     "), 13);

    // A count of 0 still prints every heading but no rows.
    const auto countZero = lines(reportOf(0x8D, 0xC2FE, { 5, 0, true }));
    EXPECT_EQ(countStarting(countZero, header), 13);
    EXPECT_EQ(countStarting(countZero, "5     "), 0);

    // The tables vanish when unchecked or when start or count is negative.
    for (ReportTimeTable off :
        { ReportTimeTable { 2, 1, false }, ReportTimeTable { -1, 1, true }, ReportTimeTable { 2, -1, true } })
        EXPECT_EQ(countStarting(lines(reportOf(0x8D, 0xC2FE, off)), header), 0);

    // Columns are 21 bytes wide; item names never exceed 18 bytes.
    const auto three = lines(reportOf(0x8D, 0xC2FE, { 0, 30, true }));
    for (const std::string& l : three) {
        // A row is a 6-byte number field followed by 21-byte columns. For example, two columns
        // give 6 + 42 = 48 bytes.
        if (!l.empty() && l[0] >= '0' && l[0] <= '9' && l.size() > 6 && l[5] == ' ') {
            EXPECT_EQ((l.size() - 6) % 21, 0u) << l;
        }
    }
}

TEST(MapReport, TimeSettingsReadLikePercentD)
{
    // The texts are read the way %d reads them: leading spaces are skipped and digits are taken up
    // to the first non-digit, so "  12abc" gives 12. Text with no number gives -1, and a negative
    // value hides the table.
    const ReportTimeTable t = ReportTimeTable::fromTexts("  12abc", "x", true);
    EXPECT_EQ(t.start, 12);
    EXPECT_EQ(t.count, -1);
    EXPECT_FALSE(t.shown());
    // Zero is a valid start and count, so the table is shown.
    EXPECT_TRUE(ReportTimeTable::fromTexts("0", "0", true).shown());
}

TEST(MapReport, OnlyAShownTableLongerThanTheCapIsCut)
{
    struct Case
    {
        ReportTimeTable asked;
        bool cut;
        std::int32_t count;
    };
    // capRows cuts count to 1000 only when the table is shown and asks for more rows, and it
    // returns whether it cut. Start and checked never change.
    const Case cases[] = {
        { { 2, 1001, true }, true, 1000 },
        { { 2, 2000000000, true }, true, 1000 },
        { { 2, 1000, true }, false, 1000 },
        { { 2, 5, true }, false, 5 },
        { { 2, 2000000000, false }, false, 2000000000 }, // not shown: nothing is built
        { { -1, 2000000000, true }, false, 2000000000 },
    };
    for (const Case& c : cases) {
        ReportTimeTable times = c.asked;
        EXPECT_EQ(times.capRows(), c.cut) << c.asked.start << ' ' << c.asked.count << ' ' << c.asked.checked;
        EXPECT_EQ(times.count, c.count) << c.asked.start << ' ' << c.asked.count << ' ' << c.asked.checked;
        EXPECT_EQ(times.start, c.asked.start);
        EXPECT_EQ(times.checked, c.asked.checked);
    }
}

TEST(MapReport, TwoFloorMapHasOnlyTheEmptyChestSummary)
{
    // Find a two-floor map of the lowest class and check its head.
    auto map = std::make_unique<TreasureMap>();
    GameRng rng;
    std::uint32_t seed = 0;
    // Tries seeds upward from 0 and stops at the first two-floor map whose mapFlags are 0.
    for (;; ++seed) {
        map->generate(rng, 0x02, seed);
        if (map->floorCount == 2 && map->mapFlags == 0)
            break;
    }
    const auto got = lines(writeMapReport(*map, rng, {}));
    EXPECT_EQ(got[6], codec::toCp932("宝箱="));
    EXPECT_EQ(got[7], "");
    EXPECT_EQ(got[8].rfind("B1 ", 0), 0u);
}

TEST(MapReport, SpecialFloorLinesAndCutMonsters)
{
    // 79 / 54F8 loses every kind on floor 9; 8D / 00D3 cuts 334 on floor 10.
    const std::string noEnemies = reportOf(0x79, 0x54F8);
    EXPECT_NE(noEnemies.find(codec::toCp932("敵無ﾌﾛｱ=") + "B9(2BE8) "), std::string::npos);

    const std::string reduced = reportOf(0x8D, 0x00D3);
    EXPECT_NE(reduced.find(codec::toCp932("敵減ﾌﾛｱ=")), std::string::npos);
    EXPECT_NE(reduced.find(codec::toCp932("B10(ラストテンツク,ギガントドラゴン,スターキメラ,ダークトロル) ")),
        std::string::npos);
    EXPECT_NE(reduced.find(codec::toCp932("ギリメカラ(X)\r\n")), std::string::npos);
    // Chest monsters never print.
    EXPECT_EQ(reduced.find(codec::toCp932("ミミック\r\n")), std::string::npos);
}

TEST(MapReport, WideSeedsPrintAllTheirDigits)
{
    // The header prints rank and seed in hex, the seed padded to at least four digits, then both
    // in decimal. For example, 0x8D is 141 and 0x12345 is 74565.
    EXPECT_EQ(lines(reportOf(0x8D, 0x12345))[0], "RANK,SEED=8D 12345(141 74565)");
    EXPECT_EQ(lines(reportOf(0x02, 0x7))[0], "RANK,SEED=02 0007(2 7)");
}

// Each floor block: empty line, "B%d %dx%d", the ElistOfs line, one line per listed monster
// that is no chest monster, then exactly height grid lines of width glyphs.
TEST(MapReport, FloorBlocksHaveTheirFixedShape)
{
    for (std::uint32_t seed : { 0x3CA2u, 0xC2FEu, 0x0001u }) {
        const auto map = generated(0xB7, seed);
        // With the time tables off, only the head, chest lines and floor blocks remain.
        const auto got = lines(reportOf(0xB7, seed, { 0, 0, false }));
        std::size_t i = 0;
        // The head ends at the first empty line, and that line also opens floor 1's block.
        while (!got[i].empty())
            ++i;
        for (int n = 1; n <= map->floorCount; ++n) {
            const MapFloor& f = map->floor(n);
            ASSERT_EQ(got[i], "") << n;
            char heading[32];
            std::snprintf(heading, sizeof heading, "B%d %dx%d", n, f.width, f.height);
            EXPECT_EQ(got[i + 1], heading);
            EXPECT_EQ(got[i + 2].rfind("ElistOfs=", 0), 0u);
            const maptables::EnemyRow& row
                = maptables::ENEMY_TABLE[maptables::TERRAIN_GROUP[map->mapType]][f.floorRank - 1];
            std::size_t monsters = 0;
            for (int k = 0; k < row.count; ++k)
                monsters += row.ids[k] < 38 || row.ids[k] > 40;
            EXPECT_TRUE(monsters == 4 || monsters == 5);
            i += 3 + monsters;
            for (int y = 0; y < f.height; ++y, ++i)
                EXPECT_EQ(got[i].size(), static_cast<std::size_t>(2 * f.width)) << n << " " << y;
        }
        // The last floor's grid must end the report.
        EXPECT_EQ(i, got.size());
    }
}

}

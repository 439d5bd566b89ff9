/*
 * Tests the chests subcommand by running the real tool in a child process and comparing its
 * standard output with text rebuilt in-process from a parsed generated report, using
 * headingLetters and predictionRow. Each expected line pads the second and every 21-wide cell with
 * blanks, trims trailing blanks and ends in CR LF under --sjis or LF otherwise. The --find tests
 * derive their expected lines from the same grid, and the error tests check only exit statuses: 2
 * for usage errors, 1 for keys or floors the map rejects.
 */
#include "ReportFixture.h"

#include "chesttimer/ChestFinder.h"
#include "chesttimer/ChestGrid.h"
#include "mapgen/MapTables.h"
#include "platform/TextCodec.h"
#include "tests/cli/ToolRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <tuple>

using namespace chesttimer;

namespace {

// Result of one tool run, where out is standard output alone.
struct ToolRun
{
    // Stays -1 when popen fails or the child does not exit normally.
    int status = -1;
    std::string out;
};

// Runs the command-line tool with fixed, quoted arguments.
ToolRun runTool(const std::string& arguments)
{
    ToolRun run;
    // Standard error goes to /dev/null so it cannot mix into out. Only the tool path is quoted, so
    // the arguments reach the shell as written, and the --find tests quote the item name
    // themselves.
    const std::string command = std::string("'") + CORVANE_TOOL + "' " + arguments + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    std::size_t n = 0;
    // Reads until fread returns 0 at end of output.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.out.append(buffer, n);
    const int status = ::pclose(pipe);
    // pclose returns a wait status, so the exit code is taken from it; a child killed by a signal
    // gives -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Pads with blanks but never truncates: padded("AB", 4) is "AB  ", and padded("ABCDE", 4) is
// unchanged.
std::string padded(std::string_view text, std::size_t width)
{
    std::string s(text);
    if (s.size() < width)
        s.append(width - s.size(), ' ');
    return s;
}

// Strips the blanks that padding leaves after the last column and ends the line in CR LF, as the
// --sjis output does.
std::string trimmedLine(std::string line)
{
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line + "\r\n";
}

}

TEST(ChestsCommand, PrintsTheGridOfTheTimer)
{
    const GeneratedReport g(0xB7, 0x3CA2);
    ParsedMap parsed;
    ASSERT_EQ(parseReport(g.report, parsed), ParseResult::Parsed);
    // Each tuple is floor, first second and row count. The cases cover a negative start, a large
    // start and zero rows, which leaves the heading alone.
    for (const auto& [floor, from, rows] : { std::tuple { 8, -5, 21 }, { 3, 1000, 4 }, { 1, 0, 2 }, { 14, 7, 0 } }) {
        // Six blanks stand above the seconds column.
        std::string expected = "      ";
        // The helpers take a 0-based floor, while --floor is 1-based.
        for (const std::string_view letter : headingLetters(parsed, floor - 1))
            expected += padded(letter, 21);
        expected = trimmedLine(expected);
        // A fresh GameRng for each floor, passed into every row's predictionRow.
        GameRng rng;
        for (int r = 0; r < rows; ++r) {
            const PredictionRow row = predictionRow(rng, parsed, 0x3CA2, floor - 1, from + r);
            // The seconds column is six wide here: -5 becomes "-5" plus four blanks.
            std::string line = padded(std::to_string(row.seconds), 6);
            for (const std::string_view cell : row.cells)
                line += padded(cell, 21);
            expected += trimmedLine(line);
        }
        const ToolRun run = runTool("chests B7 3CA2 --sjis --floor " + std::to_string(floor) + " --from "
            + std::to_string(from) + " --rows " + std::to_string(rows));
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, expected) << floor;
    }
    // Without --sjis the same grid in UTF-8.
    const ToolRun utf8 = runTool("chests B7 3CA2 --floor 3 --from 7 --rows 1");
    // The heading letter goes through CP932 and back to match the tool's own conversion. The row
    // is "7" padded to six, then the item, with LF line ends.
    EXPECT_EQ(utf8.out, "      " + codec::fromCp932(codec::toCp932("Ａ")) + "\n7     しにがみの首かざり\n");
}

TEST(ChestsCommand, ColumnsStaySeparatedForEverySecond)
{
    // Floor 14 of B7 / 3CA2 has three chests. Seconds of six digits and more, the most negative
    // second and a run across the 32-bit wrap keep a blank between the second and the first
    // item, and every line's items start in the same column.
    const GeneratedReport g(0xB7, 0x3CA2);
    ParsedMap parsed;
    ASSERT_EQ(parseReport(g.report, parsed), ParseResult::Parsed);
    struct Case
    {
        std::int64_t from;
        int rows;
        std::size_t width; // of the seconds column
    };
    // Width is the longest second in the run plus one, but at least 6. For example, 99998 over 3
    // rows reaches "100000" (6 characters), giving 7; 2147483646 over 4 rows wraps to
    // "-2147483648" (11 characters), giving 12.
    for (const Case& c : { Case { 99998, 3, 7 }, Case { 99999, 1, 6 }, Case { 999999, 2, 8 },
             Case { -2147483648LL, 2, 12 }, Case { 2147483646, 4, 12 }, Case { -99999, 2, 7 }, Case { -5, 21, 6 } }) {
        const ToolRun run = runTool(
            "chests B7 3CA2 --sjis --floor 14 --from " + std::to_string(c.from) + " --rows " + std::to_string(c.rows));
        ASSERT_EQ(run.status, 0) << c.from;
        std::string expected = std::string(c.width, ' ');
        for (const std::string_view letter : headingLetters(parsed, 13))
            expected += padded(letter, 21);
        expected = trimmedLine(expected);
        GameRng rng;
        for (int r = 0; r < c.rows; ++r) {
            // Adding in unsigned wraps past the 32-bit maximum without signed overflow, so
            // 2147483646 + 2 gives -2147483648.
            const auto t
                = static_cast<std::int32_t>(static_cast<std::uint32_t>(c.from) + static_cast<std::uint32_t>(r));
            const PredictionRow row = predictionRow(rng, parsed, 0x3CA2, 13, t);
            std::string line = padded(std::to_string(t), c.width);
            for (const std::string_view cell : row.cells)
                line += padded(cell, 21);
            expected += trimmedLine(line);
        }
        EXPECT_EQ(run.out, expected) << c.from;
    }
}

// "t c L" for every second and chest of the grid whose prediction is the item.
std::string finderLinesFromTheGrid(
    const ParsedMap& parsed, int floor, std::string_view item, std::int32_t from, int rows, const char* lineEnd)
{
    std::string lines;
    GameRng rng;
    // Chest numbers in the output are 1-based (c + 1), followed by that chest's heading letter.
    const auto letters = headingLetters(parsed, floor - 1);
    for (int r = 0; r < rows; ++r) {
        const PredictionRow row = predictionRow(rng, parsed, 0x3CA2, floor - 1, from + r);
        for (std::size_t c = 0; c < row.cells.size(); ++c) {
            // One second can give several lines when more than one chest predicts the item; lines
            // come in order of second, then chest.
            if (row.cells[c] == item)
                lines += std::to_string(row.seconds) + " " + std::to_string(c + 1) + " " + std::string(letters[c])
                    + lineEnd;
        }
    }
    return lines;
}

TEST(ChestsCommand, FindListsTheSecondsAtWhichAChestGivesTheItem)
{
    const GeneratedReport g(0xB7, 0x3CA2);
    ParsedMap parsed;
    ASSERT_EQ(parseReport(g.report, parsed), ParseResult::Parsed);
    // Hits: an item two chests of floor 14 give at some seconds, against the grid over 600
    // seconds from -5 (nothing below second 7).
    GameRng rng;
    // The item is taken from chest 2 at second 101, so the expected list has at least one hit.
    const std::string item(predictionRow(rng, parsed, 0x3CA2, 13, 101).cells[1]);
    const std::string expected = finderLinesFromTheGrid(parsed, 14, item, -5, 600, "\n");
    ASSERT_FALSE(expected.empty());
    const std::string utf8Item = codec::fromCp932(item);
    // Without --sjis the name goes in as UTF-8 and the output comes back in UTF-8 with LF, so the
    // expected CP932 text is converted.
    ToolRun run = runTool("chests B7 3CA2 --floor 14 --find '" + utf8Item + "' --rows 600");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, codec::fromCp932(expected));
    // The defaults: 21 seconds from -5, as the grid.
    run = runTool("chests B7 3CA2 --floor=14 --find='" + utf8Item + "'");
    EXPECT_EQ(run.out, codec::fromCp932(finderLinesFromTheGrid(parsed, 14, item, -5, 21, "\n")));
    // --sjis: the item in Shift_JIS, the lines as the programs' bytes with CR LF.
    run = runTool("chests B7 3CA2 --floor 14 --find '" + item + "' --from 90 --rows 510 --sjis");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, finderLinesFromTheGrid(parsed, 14, item, 90, 510, "\r\n"));
    // No hit: an item of the table that none of the floor's chests gives, or no seconds.
    const auto floorItemList = floorItems(parsed, 13);
    std::string otherItem;
    // Walks the item table until an empty name ends it, and keeps the first item the floor's
    // chests never give.
    for (int i = 0; otherItem.empty() && !maptables::chestItemName(i).empty(); ++i) {
        if (std::find(floorItemList.begin(), floorItemList.end(), maptables::chestItemName(i)) == floorItemList.end())
            otherItem = maptables::chestItemName(i);
    }
    ASSERT_FALSE(otherItem.empty());
    run = runTool("chests B7 3CA2 --floor 14 --find '" + codec::fromCp932(otherItem) + "' --rows 600");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    // Zero rows with a real item prints nothing and still succeeds.
    run = runTool("chests B7 3CA2 --floor 14 --find '" + utf8Item + "' --rows 0");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
}

TEST(ChestsCommand, FindRefusesANameThatIsNoItem)
{
    struct Case
    {
        std::vector<std::string> arguments;
        std::string named; // UTF-8, as the message names it
    };
    const Case cases[] = {
        { { "chests", "B7", "3CA2", "--floor", "14", "--find", "存在しない品" }, "\"存在しない品\"" },
        { { "chests", "B7", "3CA2", "--floor", "14", "--find=" }, "\"\"" },
        { { "chests", "F9", "3CA2", "--floor", "1", "--find", "nothing" }, "\"nothing\"" },
    };
    // Each case must fail with status 2 and print nothing on standard output. The F9 case fails
    // this way, not with the rank status 1, so the name is refused before the rank is checked.
    for (const Case& c : cases) {
        const clitest::ToolRun run = clitest::runTool(CORVANE_TOOL, c.arguments);
        EXPECT_EQ(run.status, 2) << c.named;
        EXPECT_EQ(run.out, "") << c.named;
        // If standard error has no newline, find gives npos and the whole text is taken.
        const std::string firstLine = run.err.substr(0, run.err.find('\n'));
        EXPECT_NE(firstLine.find("--find"), std::string::npos) << firstLine;
        EXPECT_NE(firstLine.find(c.named), std::string::npos) << firstLine;
    }
    // Under --sjis the name may be Shift_JIS and is named so.
    const clitest::ToolRun sjis = clitest::runTool(
        CORVANE_TOOL, { "chests", "B7", "3CA2", "--floor", "14", "--find", codec::toCp932("存在しない品"), "--sjis" });
    EXPECT_EQ(sjis.status, 2);
    // Under --sjis the message quotes the name as Shift_JIS bytes.
    EXPECT_NE(sjis.err.find(codec::toCp932("\"存在しない品\"")), std::string::npos);
}

TEST(ChestsCommand, Errors)
{
    struct Case
    {
        const char* arguments;
        int status;
    };
    // Status 2 means malformed or missing arguments. Status 1 means the arguments parse, but the
    // floor is outside 1 to 14 or the rank is refused.
    const Case cases[] = {
        { "chests B7 3CA2", 2 }, // no floor
        { "chests B7 --floor 1", 2 }, { "chests B7 3CA2 --floor x", 2 }, { "chests B7 3CA2 --floor 1 --rows -1", 2 },
        { "chests B7 3CA2 --floor 1 --bogus", 2 }, { "chests B7 3CA2 --floor 15", 1 }, // B7 / 3CA2 has 14 floors
        { "chests B7 3CA2 --floor 0", 1 }, { "chests F9 3CA2 --floor 1", 1 }, // rank message
    };
    for (const Case& c : cases)
        EXPECT_EQ(runTool(c.arguments).status, c.status) << c.arguments;
}

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/Output.h"

#include "chesttimer/ChestFinder.h"
#include "chesttimer/ChestGrid.h"
#include "chesttimer/ChestReport.h"
#include "mapgen/MapKeyText.h"
#include "mapgen/ReportWriter.h"
#include "platform/TextCodec.h"
#include "platform/TextScan.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <string>

namespace cli {

namespace {

    constexpr std::size_t SECONDS_WIDTH = 6; // the seconds column, as wide as the timer's
    constexpr std::size_t ITEM_WIDTH = 21; // each chest's column; the longest item has 18 bytes
    constexpr std::int64_t MAX_ROWS = std::int64_t { 1 } << 32; // every 32-bit second once
    constexpr std::int64_t ROWS_PER_WRITE = 1024; // rows are printed in pieces of this many

    // The map window's answer to the key, as the chest timer receives it: the map report with
    // the window's default time table, or its rank message.
    std::string mapWindowText(std::string_view rankText, std::string_view seedText)
    {
        const mapkey::MapKeyEntry key = mapkey::parseMapKey(rankText, seedText);
        if (!key.rankValid)
            return codec::toCp932(mapkey::RANK_MESSAGE);
        GameRng rng;
        auto map = std::make_unique<TreasureMap>();
        map->generate(rng, key.rank, key.seed);
        return writeMapReport(*map, rng, ReportTimeTable {});
    }

    void appendPadded(std::string& out, std::string_view text, std::size_t width)
    {
        out.append(text);
        if (text.size() < width)
            out.append(width - text.size(), ' ');
    }

    void endLine(std::string& out, bool sjis)
    {
        while (!out.empty() && out.back() == ' ')
            out.pop_back();
        out += sjis ? "\r\n" : "\n";
    }

    // Second r of a run that starts at `from`: 32-bit seconds wrap around.
    std::int32_t secondAt(std::int32_t from, std::int64_t r)
    {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(from) + static_cast<std::uint32_t>(r));
    }

    std::size_t decimalLength(std::int32_t value)
    {
        char text[16];
        return static_cast<std::size_t>(std::to_chars(text, text + sizeof text, value).ptr - text);
    }

    // The seconds column is as wide as the timer's, and wider when a second of the run would
    // fill it, so that a blank always separates the second from the first item.
    std::size_t secondsWidth(std::int32_t from, std::int64_t rows)
    {
        if (rows <= 0)
            return SECONDS_WIDTH;
        const std::int32_t last = secondAt(from, rows - 1);
        // Within a run that does not wrap, the longest text is at one of its ends; a run that
        // wraps passes the most negative second, the longest of all.
        const bool wraps = static_cast<std::int64_t>(from) + rows - 1 > std::numeric_limits<std::int32_t>::max();
        const std::size_t longest = wraps ? decimalLength(std::numeric_limits<std::int32_t>::min())
                                          : std::max(decimalLength(from), decimalLength(last));
        return std::max(SECONDS_WIDTH, longest + 1);
    }

    // The finder: one line "t c L" per chest (column c, letter L) whose prediction at second t
    // is the item, seconds ascending, columns ascending within a second; printed as found.
    int printFinderHits(const chesttimer::ParsedMap& map, std::uint32_t seed, int floorIndex, std::string_view item,
        std::int32_t from, std::int64_t rows, bool sjis)
    {
        std::string out;
        GameRng rng;
        chesttimer::forEachFinderHit(rng, map, seed, floorIndex, item, from, static_cast<std::uint64_t>(rows),
            [&out, sjis](const chesttimer::FinderHit& hit) {
                out += std::to_string(hit.seconds);
                out += ' ';
                out += std::to_string(hit.column);
                out += ' ';
                out += hit.letter;
                out += sjis ? "\r\n" : "\n";
                if (out.size() >= 65536) {
                    printText(out, sjis);
                    std::fflush(stdout);
                    out.clear();
                }
            });
        printText(out, sjis);
        return 0;
    }

}

int runChests(const Command& command, Args args)
{
    std::string rankText;
    std::string seedText;
    std::int32_t floor = 0;
    std::int32_t from = -5;
    std::int64_t rows = chesttimer::CHEST_TIMER_GRID_ROWS;
    bool sjis = false;
    std::optional<std::string> findText;
    CommandLine line(command);
    line.operand("RANK", rankText);
    line.operand("SEED", seedText);
    constexpr std::int64_t INT32_LOW = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t INT32_HIGH = std::numeric_limits<std::int32_t>::max();
    line.number("--floor", floor, INT32_LOW, INT32_HIGH, CommandLine::Presence::Required);
    line.number("--from", from, INT32_LOW, INT32_HIGH);
    line.number("--rows", rows, 0, MAX_ROWS);
    line.text("--find", "ITEM", [&findText](const std::string& value) { findText = value; });
    line.flag("--sjis", sjis);
    if (const auto status = line.parse(args))
        return *status;
    // The item to find, in the Shift_JIS of the item table.
    std::string item;
    if (findText) {
        const std::string utf8 = argumentText(*findText, sjis);
        item = codec::toCp932(utf8);
        if (!chesttimer::isChestItem(item))
            return usageError(command, "--find: \"" + utf8 + "\" is no item of the chest item table", sjis);
    }

    // The same way as the chest timer's window: the report text is parsed, not the map read.
    const std::string report = mapWindowText(rankText, seedText);
    auto parsed = std::make_unique<chesttimer::ParsedMap>();
    if (chesttimer::parseReport(report, *parsed) != chesttimer::ParseResult::Parsed) {
        printText(report, sjis);
        return 1;
    }
    if (floor < 1 || floor > parsed->depth) {
        printMessage(stderr,
            "corvane chests: the map has floors 1.." + std::to_string(parsed->depth) + "; there is no floor "
                + std::to_string(floor) + "\n",
            sjis);
        return 1;
    }
    const int floorIndex = floor - 1;
    const std::uint32_t seed = textscan::hexValueShiftingEveryByte(seedText);
    if (findText)
        return printFinderHits(*parsed, seed, floorIndex, item, from, rows, sjis);
    const std::size_t width = secondsWidth(from, rows);

    std::string out;
    appendPadded(out, "", width);
    for (const std::string_view letter : chesttimer::headingLetters(*parsed, floorIndex))
        appendPadded(out, letter, ITEM_WIDTH);
    endLine(out, sjis);
    GameRng rng;
    std::string text;
    for (std::int64_t r = 0; r < rows; ++r) {
        const chesttimer::PredictionRow row
            = chesttimer::predictionRow(rng, *parsed, seed, floorIndex, secondAt(from, r));
        text.clear();
        appendPadded(text, std::to_string(row.seconds), width);
        for (const std::string_view cell : row.cells)
            appendPadded(text, cell, ITEM_WIDTH);
        endLine(text, sjis);
        out += text;
        if ((r + 1) % ROWS_PER_WRITE == 0) {
            printText(out, sjis);
            out.clear();
        }
    }
    printText(out, sjis);
    return 0;
}

}

#include "cli/Commands.h"

#include "chesttimer/ChestGrid.h"
#include "chesttimer/ChestReport.h"
#include "mapgen/MapKeyText.h"
#include "mapgen/ReportWriter.h"
#include "platform/TextCodec.h"

#include <cstdio>
#include <memory>
#include <string>

namespace cli {

namespace {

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

    int usage()
    {
        std::fputs(USAGE, stderr);
        return 2;
    }

}

int runChests(Args args)
{
    std::string_view positional[2];
    int positionalCount = 0;
    std::optional<std::int32_t> floor;
    std::int32_t from = -5;
    std::int32_t rows = chesttimer::CHEST_TIMER_GRID_ROWS;
    bool sjis = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        if (a == "--floor" || a == "--from" || a == "--rows") {
            if (i + 1 >= args.size())
                return usage();
            const std::optional<std::int32_t> value = textscan::readDecimalAfterSpaces(args[++i]);
            if (!value)
                return usage();
            if (a == "--floor")
                floor = *value;
            else if (a == "--from")
                from = *value;
            else if (*value < 0)
                return usage();
            else
                rows = *value;
        } else if (a == "--sjis") {
            sjis = true;
        } else if (positionalCount < 2 && !(a.size() > 1 && a[0] == '-' && a[1] == '-')) {
            positional[positionalCount++] = a;
        } else {
            return usage();
        }
    }
    if (positionalCount != 2 || !floor)
        return usage();

    // The same way as the chest timer's window: the report text is parsed, not the map read.
    const std::string report = mapWindowText(positional[0], positional[1]);
    auto parsed = std::make_unique<chesttimer::ParsedMap>();
    if (chesttimer::parseReport(report, *parsed) != chesttimer::ParseResult::Parsed) {
        printText(report, sjis);
        return 1;
    }
    if (*floor < 1 || *floor > parsed->depth) {
        std::fprintf(stderr, "corvane: the map has floors 1..%d; there is no floor %d\n", parsed->depth, *floor);
        return 1;
    }
    const int floorIndex = *floor - 1;
    const std::uint32_t seed = textscan::hexValueShiftingEveryByte(positional[1]);

    std::string out;
    appendPadded(out, "", 6);
    for (const std::string_view letter : chesttimer::headingLetters(*parsed, floorIndex))
        appendPadded(out, letter, 21);
    endLine(out, sjis);
    GameRng rng;
    for (std::int32_t r = 0; r < rows; ++r) {
        const auto t = static_cast<std::int32_t>(static_cast<std::uint32_t>(from) + static_cast<std::uint32_t>(r));
        const chesttimer::PredictionRow row = chesttimer::predictionRow(rng, *parsed, seed, floorIndex, t);
        appendPadded(out, std::to_string(row.seconds), 6);
        for (const std::string_view cell : row.cells)
            appendPadded(out, cell, 21);
        endLine(out, sjis);
    }
    printText(out, sjis);
    return 0;
}

}

// The prediction grid on a parsed report. The input is three lines as the window's boxes hold
// them (the seed text, the floor text, the countdown second in decimal), then the report.
#include "chesttimer/ChestGrid.h"
#include "chesttimer/ChestReport.h"
#include "gamerng/GameRng.h"
#include "platform/TextScan.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

std::string_view takeLine(std::string_view& text)
{
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    return line;
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string_view seedText = takeLine(input);
    const std::string_view floorText = takeLine(input);
    const std::string_view secondText = takeLine(input);

    chesttimer::ParsedMap map;
    if (chesttimer::parseReport(input, map) != chesttimer::ParseResult::Parsed)
        return 0;
    const std::uint32_t seed = textscan::hexValueShiftingEveryByte(seedText);
    const int floorIndex = chesttimer::floorIndexFor(floorText, map.depth);
    const std::int32_t t0 = textscan::readDecimalAfterSpaces(secondText).value_or(0);

    GameRng rng;
    chesttimer::PredictionGrid grid;
    chesttimer::refillGrid(grid, rng, map, seed, floorIndex, t0);
    // Every cell is read as the window draws it, so that a view into foreign memory shows.
    static volatile std::size_t drawn = 0;
    for (const chesttimer::PredictionRow& row : grid)
        for (const std::string_view cell : row.cells)
            drawn = drawn + std::string(cell).size();
    return 0;
}

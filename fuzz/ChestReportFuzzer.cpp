// The chest timer reads the report text of the map window (or of a file given to the command
// line) back into floors, chests and map rows, and draws every floor from it.
#include "chesttimer/ChestReport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view report(reinterpret_cast<const char*>(data), size);
    chesttimer::ParsedMap map;
    if (chesttimer::parseReport(report, map) != chesttimer::ParseResult::Parsed)
        return 0;
    for (int f = 0; f < chesttimer::CHEST_TIMER_FLOORS; ++f) {
        const auto floor = static_cast<std::size_t>(f);
        const int positioned = map.positionedCount[floor];
        if (positioned < 0 || positioned > chesttimer::CHEST_TIMER_CHESTS)
            std::abort();
        for (const std::uint8_t k : map.chestOrder[floor])
            if (k >= chesttimer::CHEST_TIMER_CHESTS)
                std::abort();
        chesttimer::floorLines(map, f);
        chesttimer::headingLetters(map, f);
    }
    // The floor box selects within the parsed depth, whatever depth the report claimed.
    for (const std::string_view floorText : { "", "1", "16", "17", "-1", "x" }) {
        const int selected = chesttimer::floorIndexFor(floorText, map.depth);
        if (selected < 0 || selected >= chesttimer::CHEST_TIMER_FLOORS)
            std::abort();
    }
    return 0;
}

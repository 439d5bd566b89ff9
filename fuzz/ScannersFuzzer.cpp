// The number readers of typed keys: "%X" and "%d" in the manner of the C library, the rank and
// seed boxes, the seed-range box, the chest timer's seed and floor texts, the planner's hex
// and expiry fields.
#include "chesttimer/ChestGrid.h"
#include "chesttimer/ChestReport.h"
#include "mapdb/MapSearch.h"
#include "mapgen/MapKeyText.h"
#include "shopplanner/MapList.h"
#include "shopplanner/ProductList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    mapkey::scanHex(text);
    mapkey::scanDecimal(text);
    // A text holding several numbers is read from where the last one stopped.
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto scan = mapkey::scanHexAt(text, pos);
        if (!scan)
            break;
        if (scan->end <= pos || scan->end > text.size())
            std::abort();
        pos = scan->end;
    }
    // The rank and seed boxes: the text up to the first line break, and the rest.
    const std::size_t split = text.find('\n');
    const std::string_view rankText = text.substr(0, split);
    const std::string_view seedText = split == std::string_view::npos ? std::string_view {} : text.substr(split + 1);
    mapkey::parseMapKey(rankText, seedText);

    const mapdb::SeedRange range = mapdb::parseSeedRange(text);
    if (range.low > range.high || range.high > 0xFFFF)
        std::abort();

    chesttimer::hexValue(text);
    chesttimer::strictInteger(text);
    shopplanner::HexToInt(text);
    shopplanner::parseExpiry(text);
    return 0;
}

/*
 * Reads the typed rank and seed texts as hex into a map key, with a flag telling whether the rank
 * lies in range.
 */
#include "mapgen/MapKeyText.h"

#include "mapgen/MapTables.h"

namespace mapkey {

MapKeyEntry parseMapKey(std::string_view rankText, std::string_view seedText)
{
    const std::uint32_t seed = textscan::scanHexPrefix(seedText.substr(0, 63)).value_or(0);
    // Only the low byte counts, so a typed 102 becomes rank 0x02.
    const std::uint8_t rank
        = static_cast<std::uint8_t>(textscan::scanHexPrefix(rankText.substr(0, 63)).value_or(0x02) & 0xFF);
    return { rank >= maptables::RANK_MIN && rank <= maptables::RANK_MAX, rank, seed };
}

}

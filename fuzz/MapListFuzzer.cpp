// A map list as the player types it or loads it from a map file: its entries with their
// names from a loaded map database, and the commands that disable and enable all lines.
#include "shopplanner/MapData.h"
#include "shopplanner/MapList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A loaded database (all records zero), so that every entry looks its name up by rank and seed.
const shopplanner::MapData& loadedDatabase()
{
    static const shopplanner::MapData database = [] {
        shopplanner::MapData d;
        d.loadImage(std::vector<std::uint8_t>(shopplanner::MapData::FILE_SIZE));
        return d;
    }();
    return database;
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const shopplanner::MapEntries entries = shopplanner::buildMapEntries(text, loadedDatabase());
    if (entries.MapSeeds.size() != entries.MapLabels.size())
        std::abort();
    shopplanner::buildMapEntries(text, shopplanner::MapData {});
    // Enabling undoes disabling exactly, line breaks included.
    const std::string disabled = shopplanner::disableAllLines(text);
    if (shopplanner::enableLines(disabled) != text)
        std::abort();
    shopplanner::buildMapEntries(disabled, loadedDatabase());
    return 0;
}

// pelmora.ini: registered maps and the four highlight lists, then what the window does with
// them (the key of each registered map, the colour of a grid cell).
#include "chesttimer/PelmoraSettings.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const chesttimer::PelmoraSettings settings = chesttimer::parseSettings(text);
    for (const std::string& entry : settings.maps)
        chesttimer::mapKeyOfEntry(entry);
    // Every listed name colours a cell of that text; a cell is also compared with each map.
    for (const auto& names : settings.colours)
        for (const std::string& name : names)
            chesttimer::cellStyleFor(name, false, settings);
    for (const std::string& entry : settings.maps)
        chesttimer::cellStyleFor(entry, true, settings);
    return 0;
}

// pelmora.ini: registered maps and the four highlight lists, then what the window does with
// them (the key of each registered map, the colour of a grid cell).
#include "chesttimer/PelmoraSettings.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const chesttimer::PelmoraSettings settings = chesttimer::parseSettings(text);
    for (const std::string& entry : settings.maps) {
        const chesttimer::MapKeyTexts key = chesttimer::mapKeyOfEntry(entry);
        if (key.rank.size() > 2 || key.seed.size() > 4)
            std::abort();
        // A selected cell is always drawn in some colour.
        if (!chesttimer::cellStyleFor(entry, true, settings))
            std::abort();
    }
    // Every listed name colours a cell of that text.
    for (const auto& names : settings.colours)
        for (const std::string& name : names)
            if (!chesttimer::cellStyleFor(name, false, settings))
                std::abort();
    return 0;
}

// vantrel.ini as the planner reads it at start; what it read is written back at close and
// must read the same at the next start.
#include "ProductIniCheck.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::int64_t NOW = 1700000000;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const shopplanner::ProductList list = shopplanner::readProductIni(text, NOW);
    checkSurvivesIni(list, NOW);
    return 0;
}

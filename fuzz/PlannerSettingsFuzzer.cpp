// The numeric settings of the planner's window: whatever an edit holds gives a value.
#include "shopplanner/PlannerSettings.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const shopplanner::NumericSetting& setting :
        { shopplanner::SETTING_N, shopplanner::SETTING_M, shopplanner::SETTING_C, shopplanner::SETTING_Z,
            shopplanner::SETTING_KS, shopplanner::SETTING_KE, shopplanner::SETTING_OS, shopplanner::SETTING_OE })
        shopplanner::settingValue(setting, text);
    return 0;
}

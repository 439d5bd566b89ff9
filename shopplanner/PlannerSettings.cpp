/*
 * Turns a setting's edit text into its number, or the setting's fallback.
 */
#include "shopplanner/PlannerSettings.h"

namespace shopplanner {

std::int32_t settingValue(const NumericSetting& setting, std::string_view text)
{
    return textscan::readDecimalTrimmed(text).value_or(setting.fallback);
}

}

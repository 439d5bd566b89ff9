#pragma once

#include "platform/TextScan.h"

#include <cstdint>
#include <optional>
#include <string_view>

// The numeric settings of the shop planner's window: their defaults, the ranges of their
// arrows and the values that stand in when an edit does not hold a number. None persist.
namespace shopplanner {

struct NumericSetting {
    std::string_view name; // the edit's name on the form
    std::string_view labelUtf8; // the label next to it (empty for the group boxes' first edit)
    std::string_view defaultText;
    int minimum;
    int maximum;
    int step;
    int fallback;
};

inline constexpr NumericSetting SETTING_N { "NEdit", "最大行動数", "4", 0, 20, 1, 1 };
inline constexpr NumericSetting SETTING_M { "MEdit", "最大行動種類", "4", 1, 4, 1, 1 };
inline constexpr NumericSetting SETTING_C { "CEdit", "接続回数", "1", 1, 3, 1, 1 };
inline constexpr NumericSetting SETTING_Z { "ZEdit", "打ち切り", "30", 1, 100, 1, 10 };
inline constexpr NumericSetting SETTING_KS { "KSEdit", "", "3", 3, 6, 1, 3 };
inline constexpr NumericSetting SETTING_KE { "KEEdit", "～", "6", 3, 6, 1, 6 };
inline constexpr NumericSetting SETTING_OS { "OSEdit", "", "30", 1, 9999, 100, 30 };
inline constexpr NumericSetting SETTING_OE { "OEEdit", "～", "63", 1, 9999, 100, 63 };

// The edit's value: its text as a decimal integer (blanks around it allowed), or the setting's fallback.
std::int32_t settingValue(const NumericSetting& setting, std::string_view text);

// Check box captions (UTF-8).
inline constexpr std::string_view IO_CHECK_UTF8 = "宿の出入りを含める";
inline constexpr std::string_view R_CHECK_UTF8 = "１階の客室を使う";
inline constexpr std::string_view ORDER_CHECK_UTF8 = "商品番号での順番を表示";
inline constexpr std::string_view SAME_CHECK_UTF8 = "同一オフセットを表示";
inline constexpr std::string_view OFF_CHECK_UTF8 = "検索対象オフセットの表示";

}

#pragma once

#include <string_view>

// The chest timer's own words on its controls (UTF-8), the same on the desktop and in the
// browser: pelmora's window and panel and the web timer both take them from here.
namespace chesttimer {

inline constexpr std::string_view REGISTERED_MAPS_ITEM = "登録済みの地図"; // the list's fixed first item
inline constexpr std::string_view MAP_NAME_PLACEHOLDER = "地図の名前"; // the name label before a map
inline constexpr std::string_view CLEAR_TARGET_CAPTION = "目標を解除";
inline constexpr std::string_view FINDER_ITEMS_CAPTION = "この階の宝箱から出るアイテム";
inline constexpr std::string_view MISS_ITEMS_CAPTION = "目標の宝箱から実際に出たアイテム";
inline constexpr std::string_view CUE_COUNT_CAPTION = "目標の前の短い音の数";
// What the web timer says when the map shown has joined the registered maps, and when the
// browser refuses to keep its lists.
inline constexpr std::string_view MAP_REGISTERED_NOTE = "登録しました";
inline constexpr std::string_view LISTS_NOT_KEPT_NOTE = "この端末には保存できません";

}

#pragma once

#include <string_view>

// The glyphs of a report's floor drawing (UTF-8): the map window writes them into the report,
// and the web app draws the same ones on its floor maps.
namespace maptables {

inline constexpr std::string_view WALL_GLYPH = "■";
inline constexpr std::string_view UP_GLYPH = "上";
inline constexpr std::string_view DOWN_GLYPH = "下";
inline constexpr std::string_view CHEST_GLYPH = "宝"; // a chest whose rank the report does not give

}

#pragma once

#include <string_view>

// How other programs find the map window of corvane101 on the window link.
namespace winlink {

inline constexpr std::string_view MAP_WINDOW_CLASS = "CORVANE";
inline constexpr std::string_view MAP_WINDOW_TITLE = "Corvane";

}

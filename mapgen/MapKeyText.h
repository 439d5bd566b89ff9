#pragma once

#include "platform/TextScan.h"

#include <cstdint>
#include <string_view>

// The reading of the texts a user types for a map key.
namespace mapkey {

struct MapKeyEntry
{
    bool rankValid; // rank within 02..F8
    std::uint8_t rank; // the low 8 bits of the rank text, 0x02 when nothing parsed
    std::uint32_t seed; // the whole parsed seed, 0 when nothing parsed
};

// The compute command's reading of the rank and seed boxes (at most 63 characters each), both
// read as the C library's "%X" reads them.
MapKeyEntry parseMapKey(std::string_view rankText, std::string_view seedText);

// Shown instead of a report when the rank lies outside 02..F8 (UTF-8; CP932 at the edges).
inline constexpr std::string_view RANK_MESSAGE = "Rankには02～F8の値を指定してください\r\n";

}

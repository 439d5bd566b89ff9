#pragma once

#include <cstdint>
#include <cstddef>
#include <optional>
#include <string_view>

// Readers for the texts a user types for a map key, in the manner of the C library.
namespace mapkey {

// "%X": leading blanks, an optional sign, hexadecimal digits up to the first other
// character; the value wraps to 32 bits. Nothing parsed gives nullopt.
std::optional<std::uint32_t> scanHex(std::string_view text);

struct HexScan {
    std::uint32_t value;
    std::size_t end; // position after the last character read
};

// The same conversion starting at pos, telling where it stopped (for texts holding several numbers).
std::optional<HexScan> scanHexAt(std::string_view text, std::size_t pos);

// "%d": leading blanks, an optional sign, decimal digits; nothing parsed gives nullopt.
std::optional<std::int32_t> scanDecimal(std::string_view text);

struct MapKeyEntry {
    bool rankValid; // rank within 02..F8
    std::uint8_t rank; // the low 8 bits of the rank text, 0x02 when nothing parsed
    std::uint32_t seed; // the whole parsed seed, 0 when nothing parsed
};

// The compute command's reading of the rank and seed boxes (at most 63 characters each).
MapKeyEntry parseMapKey(std::string_view rankText, std::string_view seedText);

// Shown instead of a report when the rank lies outside 02..F8 (UTF-8; CP932 at the edges).
inline constexpr std::string_view RANK_MESSAGE = "Rankには02～F8の値を指定してください\r\n";

}

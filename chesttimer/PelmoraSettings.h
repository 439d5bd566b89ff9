#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The chest timer's settings file: registered maps and four lists of item names that the
// prediction grid highlights, each in its own colour. Read once at start, never written.
namespace chesttimer {

inline constexpr std::string_view SETTINGS_FILE_NAME = "pelmora.ini";

enum HighlightColour : int
{
    HIGHLIGHT_RED = 0,
    HIGHLIGHT_BLUE = 1,
    HIGHLIGHT_GREEN = 2,
    HIGHLIGHT_PURPLE = 3,
    HIGHLIGHT_COUNT = 4,
};

struct PelmoraSettings
{
    // Entries of "[map]" as written (Shift_JIS, comment and outer blanks removed).
    std::vector<std::string> maps;
    // Item names of "[red]", "[blue]", "[green]" and "[purple]", by HighlightColour.
    std::array<std::vector<std::string>, HIGHLIGHT_COUNT> colours;
};

// Parses the settings text (Shift_JIS, lines ended by CR LF, LF or CR).
PelmoraSettings parseSettings(std::string_view text);

// Reads and parses the file; a missing or unreadable file gives empty settings.
PelmoraSettings loadSettings(const std::filesystem::path& file);

// The key texts of a registered map entry: bytes 1..2 the rank, bytes 4..7 the seed.
struct MapKeyTexts
{
    std::string rank;
    std::string seed;
};
MapKeyTexts mapKeyOfEntry(std::string_view entry);

struct Rgb
{
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct CellStyle
{
    Rgb fill;
    Rgb text;
    friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

inline constexpr CellStyle HIGHLIGHT_STYLES[HIGHLIGHT_COUNT] = {
    { { 255, 208, 208 }, { 255, 0, 0 } },
    { { 208, 208, 255 }, { 0, 0, 255 } },
    { { 208, 255, 208 }, { 0, 128, 0 } },
    { { 208, 208, 208 }, { 128, 0, 128 } },
};
inline constexpr CellStyle SELECTED_CELL_STYLE = { { 255, 255, 255 }, { 0, 0, 0 } };

// The colours a grid cell is drawn in, or nullopt to leave the grid's own drawing: a selected
// cell is white, then each list (red, blue, green, purple) that holds the cell text overrides.
std::optional<CellStyle> cellStyleFor(std::string_view cellText, bool selected, const PelmoraSettings& settings);

}

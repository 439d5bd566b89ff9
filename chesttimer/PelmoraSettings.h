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
[[nodiscard]] PelmoraSettings parseSettings(std::string_view text);

enum class SettingsFileStatus
{
    Read,
    Missing,
    Unreadable,
};

// The settings of a file, with why there are none when it could not be read.
struct SettingsFile
{
    PelmoraSettings settings;
    SettingsFileStatus status = SettingsFileStatus::Missing;
    std::string reason; // the system's reason when the file was not read
};

// Reads and parses the file; a missing or unreadable file gives empty settings, quietly for
// the user (the caller may record the reason).
[[nodiscard]] SettingsFile readSettingsFile(const std::filesystem::path& file);
[[nodiscard]] PelmoraSettings loadSettings(const std::filesystem::path& file);

// Lists kept elsewhere (the web app keeps its registered maps and highlight lists in the
// browser) grow by a player's pelmora.ini or by one registered map. A list holds at most
// SETTINGS_LIST_MAX entries, and an imported file at most SETTINGS_IMPORT_MAX_BYTES: far above
// any player's file, they keep a damaged or hostile one from holding the page.
inline constexpr std::size_t SETTINGS_IMPORT_MAX_BYTES = 1024 * 1024;
inline constexpr std::size_t SETTINGS_LIST_MAX = 10'000;

struct SettingsImport
{
    bool imported = false;
    PelmoraSettings lists; // the lists after the import (the kept ones when nothing was taken)
    std::string status; // what the face says (UTF-8)
};
// A settings file (its bytes) added to the kept lists, each new entry once after the kept ones,
// whole or not at all: a file over
// SETTINGS_IMPORT_MAX_BYTES, one that holds a NUL byte (no text file) or one that would bring
// a list over its cap leaves them as they were, and the status says why.
[[nodiscard]] SettingsImport importSettings(
    const PelmoraSettings& kept, std::string_view fileBytes, std::string_view fileName);
// The map shown (its rank, seed and name, CP932) added to the registered maps as a "[map]"
// entry: rank, a blank, seed, a blank, name.
[[nodiscard]] SettingsImport registerMap(
    const PelmoraSettings& kept, std::string_view rank, std::string_view seed, std::string_view name);

// The key texts of a registered map entry: bytes 1..2 the rank, bytes 4..7 the seed.
struct MapKeyTexts
{
    std::string rank;
    std::string seed;
};
[[nodiscard]] MapKeyTexts mapKeyOfEntry(std::string_view entry);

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
[[nodiscard]] std::optional<CellStyle> cellStyleFor(
    std::string_view cellText, bool selected, const PelmoraSettings& settings);

}

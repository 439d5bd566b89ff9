#pragma once

#include "mapgen/MapLimits.h"
#include "mapgen/MapTables.h"
#include "platform/TextScan.h"

#include <array>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the chest timer reads back from a map report: the map name, the depth, and for every
// floor its map rows and its chests (rank, position, and the order in which they are shown).
namespace chesttimer {

inline constexpr int CHEST_TIMER_FLOORS = MAX_FLOORS;
inline constexpr int CHEST_TIMER_CHESTS = MAX_CHESTS;
inline constexpr int CHEST_TIMER_MAP_ROWS = 16;

// "ＩＨＧＦＥＤＣＢＡＳ" in Shift_JIS: chest rank q is the two bytes at offset 2 * (q - 1).
inline constexpr std::string_view CHEST_LETTERS_SJIS
    = "\x82\x68\x82\x67\x82\x66\x82\x65\x82\x64\x82\x63\x82\x62\x82\x61\x82\x60\x82\x72";

struct ChestPosition
{
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// One map at a time, floor number n at index n - 1. Chest values of floors beyond the depth
// are zero; map rows of floors beyond the depth may be left over from a deeper map.
struct ParsedMap
{
    std::string name; // Shift_JIS
    std::int32_t depth = 0;
    std::array<std::array<std::uint8_t, CHEST_TIMER_CHESTS>, CHEST_TIMER_FLOORS> chestRanks {};
    std::array<std::array<ChestPosition, CHEST_TIMER_CHESTS>, CHEST_TIMER_FLOORS> chestPositions {};
    std::array<std::array<std::uint8_t, CHEST_TIMER_CHESTS>, CHEST_TIMER_FLOORS> chestOrder {};
    std::array<std::int32_t, CHEST_TIMER_FLOORS> positionedCount {};
    std::array<std::int32_t, CHEST_TIMER_FLOORS> mapRowCount {};
    std::array<std::array<std::string, CHEST_TIMER_MAP_ROWS>, CHEST_TIMER_FLOORS> mapRows;

    ParsedMap() { resetChests(); }

    // Chest ranks, positions and counts to 0, chest order to 0, 1, 2 on every floor.
    void resetChests();
};

enum class ParseResult
{
    Parsed,
    // Line 3 carries no depth (for example the rank message of the map window): only the
    // map name has changed.
    NotAMapReport,
};

// Parses a map report (Shift_JIS, lines ended by CR LF, LF or CR) into map.
[[nodiscard]] ParseResult parseReport(std::string_view report, ParsedMap& map);

// Orders the chests of one floor by x, then y; equal positions keep the report order.
std::array<std::uint8_t, CHEST_TIMER_CHESTS> chestOrderFor(
    const std::array<ChestPosition, CHEST_TIMER_CHESTS>& positions, int positionedCount);

// The full-width letter of chest rank 1..10, empty otherwise.
std::string_view chestLetter(int chestRank);

// The floor index (0-based) that a floor-number text selects on a map of the given depth. A
// text that is not a number selects floor 1; a number outside 1..depth is clamped into it,
// so that it never indexes outside the parsed floors.
int floorIndexFor(std::string_view floorText, int depth);

// The floor number the navigation buttons and arrow keys go to from the current one.
enum class FloorStep
{
    Next,
    Previous,
    First,
    Last,
};
int steppedFloor(int current, int depth, FloorStep step);

// The sixteen lines of the floor drawing for floor index f: its map rows, then empty lines.
std::array<std::string_view, CHEST_TIMER_MAP_ROWS> floorLines(const ParsedMap& map, int floorIndex);

// The grid's heading letters of floor index f, in chest order; empty for unpositioned chests.
std::array<std::string_view, CHEST_TIMER_CHESTS> headingLetters(const ParsedMap& map, int floorIndex);

// The report index (0..2) of the chest in grid column 1..3 of floor index f (the columns follow
// chestOrder); nothing when the floor or the column holds no positioned chest.
std::optional<std::size_t> chestInColumn(const ParsedMap& map, int floorIndex, int column);

}

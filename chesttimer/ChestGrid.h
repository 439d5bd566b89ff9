#pragma once

#include "chesttimer/ChestReport.h"
#include "gamerng/GameRng.h"

#include <array>
#include <cstdint>
#include <string_view>

// The prediction grid: for one floor, the item each chest gives when opened at each of 21
// consecutive seconds.
namespace chesttimer {

inline constexpr int CHEST_TIMER_GRID_ROWS = 21;
// The game opens chests only from this second of the countdown on; earlier cells stay empty.
inline constexpr std::int32_t CHEST_TIMER_FIRST_SECOND = 7;
// Seconds added to the shown value while Return is held down.
inline constexpr std::int32_t CHEST_TIMER_PEEK_SECONDS = 20;

// The item (Shift_JIS) that chest k (report index 0..2) of chest rank 1..10 on floor index
// f yields when opened at second t of a map with this seed. Uses rng; empty for a rank
// outside 1..10.
std::string_view predictChest(
    GameRng& rng, std::uint32_t seed, int floorIndex, std::int32_t t, int chestIndex, int chestRank);

struct PredictionRow
{
    std::int32_t seconds = 0;
    std::array<std::string_view, CHEST_TIMER_CHESTS> cells {};
};

// One row of the grid for floor index f at second t: the chests in position order, empty
// cells below second 7 and beyond the floor's positioned chests.
PredictionRow predictionRow(GameRng& rng, const ParsedMap& map, std::uint32_t seed, int floorIndex, std::int32_t t);

using PredictionGrid = std::array<PredictionRow, CHEST_TIMER_GRID_ROWS>;

// The 21 rows from second t0 on.
void refillGrid(
    PredictionGrid& grid, GameRng& rng, const ParsedMap& map, std::uint32_t seed, int floorIndex, std::int32_t t0);

}

#include "chesttimer/ChestGrid.h"

#include "mapgen/MapTables.h"
#include "mapgen/TreasureMap.h"

namespace chesttimer {

std::string_view predictChest(
    GameRng& rng, std::uint32_t seed, int floorIndex, std::int32_t t, int chestIndex, int chestRank)
{
    if (chestRank < 1 || chestRank > CHEST_RANK_COUNT)
        return {};
    // The game seeds with the map seed, the floor number and the countdown second; the chest
    // timer's second t corresponds to the game's time value t - 5, hence t - 4 with the floor
    // index.
    rng.setState(seed + static_cast<std::uint32_t>(floorIndex) + static_cast<std::uint32_t>(t) - 4u);
    for (int k = 0; k < chestIndex; ++k)
        rng.next();
    // The timer's own reduction of the draw to 0..99; the map window uses scaled(100), which
    // differs for a few draws. The walk through the rank's item group is the map's own.
    return maptables::chestItemName(chestItemIndex(chestRank, rng.fractionOf(100)));
}

PredictionRow predictionRow(GameRng& rng, const ParsedMap& map, std::uint32_t seed, int floorIndex, std::int32_t t)
{
    PredictionRow row;
    row.seconds = t;
    if (t < CHEST_TIMER_FIRST_SECOND || floorIndex < 0 || floorIndex >= CHEST_TIMER_FLOORS)
        return row;
    const auto f = static_cast<std::size_t>(floorIndex);
    for (int c = 0; c < CHEST_TIMER_CHESTS && c < map.positionedCount[f]; ++c) {
        const int k = map.chestOrder[f][static_cast<std::size_t>(c)];
        row.cells[static_cast<std::size_t>(c)] = predictChest(rng, seed, floorIndex, t, k, map.chestRanks[f][k]);
    }
    return row;
}

void refillGrid(
    PredictionGrid& grid, GameRng& rng, const ParsedMap& map, std::uint32_t seed, int floorIndex, std::int32_t t0)
{
    for (int r = 0; r < CHEST_TIMER_GRID_ROWS; ++r) {
        const auto t = static_cast<std::int32_t>(static_cast<std::uint32_t>(t0) + static_cast<std::uint32_t>(r));
        grid[static_cast<std::size_t>(r)] = predictionRow(rng, map, seed, floorIndex, t);
    }
}

}

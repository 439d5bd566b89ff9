#pragma once

#include "chesttimer/ChestGrid.h"
#include "chesttimer/ChestReport.h"
#include "gamerng/GameRng.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

// Finding an item: the seconds at which a chest of the floor gives it, with exactly the
// predictions of the grid (the same seed reading, nothing below second 7, chests in position
// order), and the clock shift that explains a miss.
namespace chesttimer {

// How far ahead the window's finder looks, in seconds.
inline constexpr std::int32_t FINDER_SECONDS = 600;
// A miss is explained by a second at most this far from the target.
inline constexpr std::int32_t CALIBRATION_WINDOW = 5;

struct FinderHit
{
    std::int32_t seconds = 0;
    int column = 0; // grid column 1..3, the chest's place in position order
    std::string_view letter; // the chest's full-width letter (Shift_JIS)
    std::string_view item; // the item (Shift_JIS)
    friend bool operator==(const FinderHit&, const FinderHit&) = default;
};

// Whether a name (Shift_JIS) is an item of the chest item table.
[[nodiscard]] bool isChestItem(std::string_view name);

// The items (Shift_JIS) that the positioned chests of floor index f can give: the item groups
// of their ranks, each name once, in table order.
[[nodiscard]] std::vector<std::string_view> floorItems(const ParsedMap& map, int floorIndex);

// The items the chest in grid column 1..3 of floor index f can give, in table order; empty
// when the column holds no chest.
[[nodiscard]] std::vector<std::string_view> chestItems(const ParsedMap& map, int floorIndex, int column);

// Calls onHit for every second t = from, from + 1, ... (count seconds, ascending; the second
// wraps as the grid's does) and within a second for every chest in column order whose grid
// prediction at t is item. Returns the number of hits.
std::uint64_t forEachFinderHit(GameRng& rng, const ParsedMap& map, std::uint32_t seed, int floorIndex,
    std::string_view item, std::int32_t from, std::uint64_t count, const std::function<void(const FinderHit&)>& onHit);

// The hits of the next `count` seconds from `from` on.
[[nodiscard]] std::vector<FinderHit> findItem(GameRng& rng, const ParsedMap& map, std::uint32_t seed, int floorIndex,
    std::string_view item, std::int32_t from, std::int32_t count = FINDER_SECONDS);

// After a miss at targetSeconds: the chest in grid column `column` gave actualItem instead.
// Returns t - targetSeconds for the second t nearest to the target (at most
// CALIBRATION_WINDOW away, the earlier of two equally near) at which that chest gives
// actualItem: the shift that makes the clock agree with the game. nullopt when no second of
// the window fits.
[[nodiscard]] std::optional<std::int32_t> calibrationShift(GameRng& rng, const ParsedMap& map, std::uint32_t seed,
    int floorIndex, int column, std::int32_t targetSeconds, std::string_view actualItem);

}

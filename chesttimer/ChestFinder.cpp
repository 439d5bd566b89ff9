/*
 * Answers item questions for one floor with the same per-chest predictions as the grid. It lists
 * the items the floor's positioned chests can give, finds the seconds at which a chosen item
 * appears, and finds the clock shift that explains a chest giving something else. Chests are
 * reached through chestInColumn, so columns follow the grid's chest order. Every predictChest call
 * reseeds the rng passed in, so its state afterwards is that of the last prediction made.
 */
#include "chesttimer/ChestFinder.h"

#include "mapgen/MapTables.h"

#include <algorithm>
#include <array>

namespace chesttimer {

namespace {

    // The group of rank r spans table indices CHEST_GROUP_START[r - 1] up to CHEST_GROUP_START[r].
    // The entry at CHEST_RANK_COUNT therefore ends the last group and counts every item.
    constexpr int CHEST_ITEM_COUNT = maptables::CHEST_GROUP_START[CHEST_RANK_COUNT];

    // The chest rank of the chest in grid column 1..3 (0 for none).
    int rankInColumn(const ParsedMap& map, int floorIndex, int column)
    {
        const std::optional<std::size_t> k = chestInColumn(map, floorIndex, column);
        // chestInColumn yields a value only for a floor index in range and a positioned column, so
        // the floor index is valid here.
        return k ? map.chestRanks[static_cast<std::size_t>(floorIndex)][*k] : 0;
    }

    bool groupHolds(int chestRank, std::string_view item)
    {
        // Rank 0 (no chest) and any other rank outside 1..10 hold no item.
        if (chestRank < 1 || chestRank > CHEST_RANK_COUNT)
            return false;
        for (int i = maptables::CHEST_GROUP_START[chestRank - 1]; i < maptables::CHEST_GROUP_START[chestRank]; ++i) {
            if (maptables::chestItemName(i) == item)
                return true;
        }
        return false;
    }

    void addGroup(std::vector<std::string_view>& items, int chestRank)
    {
        if (chestRank < 1 || chestRank > CHEST_RANK_COUNT)
            return;
        for (int i = maptables::CHEST_GROUP_START[chestRank - 1]; i < maptables::CHEST_GROUP_START[chestRank]; ++i) {
            const std::string_view name = maptables::chestItemName(i);
            // A name shared by several groups is added once, where it is first met.
            if (std::find(items.begin(), items.end(), name) == items.end())
                items.push_back(name);
        }
    }

    // Table order of a list of names taken from several groups.
    void sortByTable(std::vector<std::string_view>& items)
    {
        std::vector<std::string_view> ordered;
        // Stops once every requested name is found. Names absent from the table are never added,
        // so they drop out.
        for (int i = 0; i < CHEST_ITEM_COUNT && ordered.size() < items.size(); ++i) {
            const std::string_view name = maptables::chestItemName(i);
            if (std::find(items.begin(), items.end(), name) != items.end()
                && std::find(ordered.begin(), ordered.end(), name) == ordered.end())
                ordered.push_back(name);
        }
        items = std::move(ordered);
    }

}

bool isChestItem(std::string_view name)
{
    for (int i = 0; i < CHEST_ITEM_COUNT; ++i) {
        if (maptables::chestItemName(i) == name)
            return true;
    }
    return false;
}

std::vector<std::string_view> floorItems(const ParsedMap& map, int floorIndex)
{
    std::vector<std::string_view> items;
    // Columns beyond the positioned chests give rank 0, which addGroup ignores.
    for (int column = 1; column <= CHEST_TIMER_CHESTS; ++column)
        addGroup(items, rankInColumn(map, floorIndex, column));
    sortByTable(items);
    return items;
}

std::vector<std::string_view> chestItems(const ParsedMap& map, int floorIndex, int column)
{
    std::vector<std::string_view> items;
    addGroup(items, rankInColumn(map, floorIndex, column));
    return items;
}

std::uint64_t forEachFinderHit(GameRng& rng, const ParsedMap& map, std::uint32_t seed, int floorIndex,
    std::string_view item, std::int32_t from, std::uint64_t count, const std::function<void(const FinderHit&)>& onHit)
{
    // Only chests whose group holds the item are predicted at all.
    struct Chest
    {
        int column;
        int reportIndex;
        int rank;
        std::string_view letter;
    };
    std::array<Chest, CHEST_TIMER_CHESTS> chests {};
    int chestCount = 0;
    for (int column = 1; column <= CHEST_TIMER_CHESTS; ++column) {
        const std::optional<std::size_t> k = chestInColumn(map, floorIndex, column);
        // Once one column holds no positioned chest, every later column holds none either, so the
        // scan ends there. An invalid floor also ends it here.
        if (!k)
            break;
        const int rank = map.chestRanks[static_cast<std::size_t>(floorIndex)][*k];
        if (groupHolds(rank, item))
            chests[static_cast<std::size_t>(chestCount++)] = { column, static_cast<int>(*k), rank, chestLetter(rank) };
    }
    // When no chest's group holds the item, no prediction is made and onHit is never called.
    if (chestCount == 0)
        return 0;
    std::uint64_t hits = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        // The grid's own reading of row seconds: t0 + r modulo 2^32.
        const auto t = static_cast<std::int32_t>(static_cast<std::uint32_t>(from) + static_cast<std::uint32_t>(i));
        // Seconds below 7 predict nothing, as the grid's empty cells do.
        if (t < CHEST_TIMER_FIRST_SECOND)
            continue;
        for (int c = 0; c < chestCount; ++c) {
            const Chest& chest = chests[static_cast<std::size_t>(c)];
            const std::string_view predicted = predictChest(rng, seed, floorIndex, t, chest.reportIndex, chest.rank);
            if (predicted == item) {
                ++hits;
                onHit(FinderHit { t, chest.column, chest.letter, predicted });
            }
        }
    }
    return hits;
}

std::vector<FinderHit> findItem(GameRng& rng, const ParsedMap& map, std::uint32_t seed, int floorIndex,
    std::string_view item, std::int32_t from, std::int32_t count)
{
    std::vector<FinderHit> hits;
    // A count of zero or less returns an empty list without reading the map.
    if (count <= 0)
        return hits;
    // The hits arrive in ascending seconds, and in column order within a second.
    forEachFinderHit(rng, map, seed, floorIndex, item, from, static_cast<std::uint64_t>(count),
        [&hits](const FinderHit& hit) { hits.push_back(hit); });
    return hits;
}

std::optional<std::int32_t> calibrationShift(GameRng& rng, const ParsedMap& map, std::uint32_t seed, int floorIndex,
    int column, std::int32_t targetSeconds, std::string_view actualItem)
{
    const std::optional<std::size_t> chest = chestInColumn(map, floorIndex, column);
    const int rank = chest ? map.chestRanks[static_cast<std::size_t>(floorIndex)][*chest] : 0;
    // Both a column without a positioned chest and a chest of rank 0 leave nothing to compare.
    if (rank == 0)
        return std::nullopt;
    const auto k = static_cast<int>(*chest);
    // Nearest first; of two equally near seconds the earlier one.
    for (std::int32_t distance = 0; distance <= CALIBRATION_WINDOW; ++distance) {
        // Tries -distance before +distance, so at equal distance the earlier second wins: distance
        // 2 tests -2, then +2. At distance 0 the inner loop stops after one try, so the target
        // second is tested only once.
        for (const std::int32_t d : { -distance, distance }) {
            const auto t
                = static_cast<std::int32_t>(static_cast<std::uint32_t>(targetSeconds) + static_cast<std::uint32_t>(d));
            // Candidate seconds below 7 never match, as in the grid.
            if (t >= CHEST_TIMER_FIRST_SECOND && predictChest(rng, seed, floorIndex, t, k, rank) == actualItem)
                return d;
            if (distance == 0)
                break;
        }
    }
    // None of the 11 seconds from targetSeconds - 5 to targetSeconds + 5 gives actualItem.
    return std::nullopt;
}

}

#pragma once

#include "mapgen/MapTables.h"
#include "mapgen/ReportWriter.h"
#include "mapgen/TreasureMap.h"

#include <memory>
#include <string>

// A map of the generator together with its report, as the map window would show it.
struct GeneratedReport
{
    std::unique_ptr<TreasureMap> map = std::make_unique<TreasureMap>();
    std::string report;

    GeneratedReport(int rank, std::uint32_t seed, ReportTimeTable times = {})
    {
        GameRng rng;
        map->generate(rng, static_cast<std::uint8_t>(rank), seed);
        report = writeMapReport(*map, rng, times);
    }
};

// Monster lines the report prints for one floor: its enemy-table row without the chest
// monsters 38..40.
inline int monsterLinesOf(const TreasureMap& map, const MapFloor& floor)
{
    const maptables::EnemyRow& row = maptables::ENEMY_TABLE[maptables::TERRAIN_GROUP[map.mapType]][floor.floorRank - 1];
    int lines = 0;
    for (int k = 0; k < floor.listCount; ++k) {
        if (row.ids[k] < 38 || row.ids[k] > 40)
            ++lines;
    }
    return lines;
}

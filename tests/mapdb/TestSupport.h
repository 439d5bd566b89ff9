#pragma once

#include "mapdb/DatabaseBuilder.h"
#include "mapdb/MapDatabase.h"
#include "mapgen/MapTables.h"
#include "mapgen/TreasureMap.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>

namespace mapdbtest {

using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

// The map of (class, seed) as the database stores it, generated directly.
inline std::unique_ptr<TreasureMap> generateKey(int rankClass, std::uint32_t seed)
{
    GameRng rng;
    auto map = std::make_unique<TreasureMap>();
    map->generate(rng, maptables::RANK_CLASS_FIRST[rankClass], seed);
    return map;
}

// Slices of the database used by the search, list and CSV tests: 512 seeds of class 7
// around the map 8D / C2FE and 512 seeds of class 11.
inline constexpr std::uint32_t SLICE_SEED_FIRST = 0xC100;
inline constexpr std::uint32_t SLICE_SEED_COUNT = 0x200;
inline constexpr int SLICE_CLASSES[] = { 7, 11 };

inline const MapDatabase& sliceDatabase()
{
    static const MapDatabase db = [] {
        MapDatabase built;
        DatabaseBuilder builder(2);
        for (int rankClass : SLICE_CLASSES)
            builder.build(built, {}, { mapdb::recordIndex(rankClass, SLICE_SEED_FIRST), SLICE_SEED_COUNT });
        built.setLoaded(true);
        return built;
    }();
    return db;
}

}

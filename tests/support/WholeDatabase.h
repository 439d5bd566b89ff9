#pragma once

#include "mapdb/DatabaseBuilder.h"
#include "mapdb/MapDatabase.h"

#include <cstdint>
#include <memory>
#include <vector>

// The whole map database as the rebuild makes it, built once per test or benchmark program, and
// every result key in database order (for the search, sort and CSV figures and checks).
namespace testsupport {

inline const MapDatabase& wholeDatabase()
{
    static const std::unique_ptr<MapDatabase> db = [] {
        auto built = std::make_unique<MapDatabase>();
        [[maybe_unused]] const bool complete = DatabaseBuilder(0).build(*built, {});
        built->setLoaded(true);
        return built;
    }();
    return *db;
}

inline std::vector<std::uint32_t> everyResultKey()
{
    std::vector<std::uint32_t> keys;
    keys.reserve(mapdb::MAPDB_KEY_COUNT);
    for (int rankClass = 0; rankClass < mapdb::MAPDB_CLASS_COUNT; ++rankClass) {
        for (std::uint32_t seed = 0; seed < mapdb::MAPDB_SEED_COUNT; ++seed)
            keys.push_back(mapdb::makeResultKey(rankClass, seed));
    }
    return keys;
}

}

#pragma once

#include "mapdb/DatabaseBuilder.h"
#include "mapdb/MapDatabase.h"
#include "mapgen/MapTables.h"
#include "mapgen/ReportWriter.h"
#include "mapgen/TreasureMap.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>

namespace guitest {

// 512 seeds of rank class 9 (B5..C8) from seed 0, built as the rebuild builds them.
inline constexpr int SLICE_CLASS = 9;
inline constexpr std::uint32_t SLICE_SEEDS = 512;

inline std::unique_ptr<MapDatabase> sliceDatabase()
{
    auto db = std::make_unique<MapDatabase>();
    DatabaseBuilder builder(1);
    builder.build(*db, {}, { mapdb::recordIndex(SLICE_CLASS, 0), SLICE_SEEDS });
    db->setLoaded(true);
    return db;
}

// The report the window must show for a key with the dialog's initial time table.
inline std::string expectedReport(std::uint8_t rank, std::uint32_t seed, ReportTimeTable times = {})
{
    GameRng rng;
    auto map = std::make_unique<TreasureMap>();
    map->generate(rng, rank, seed);
    return writeMapReport(*map, rng, times);
}

using testsupport::readFile;
using testsupport::TempDir;

}

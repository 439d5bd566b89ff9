#pragma once

#include "mapdb/DatabaseBuilder.h"
#include "mapdb/MapDatabase.h"
#include "mapgen/MapTables.h"
#include "mapgen/ReportWriter.h"
#include "mapgen/TreasureMap.h"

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
    [[maybe_unused]] const bool complete = builder.build(*db, {}, { mapdb::recordIndex(SLICE_CLASS, 0), SLICE_SEEDS });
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

// A directory of its own for each test, removed at the end.
class TempDir
{
public:
    TempDir()
    {
        char name[] = "/tmp/corvane101-test-XXXXXX";
        const char* made = ::mkdtemp(name);
        m_path = made != nullptr ? made : "";
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

inline std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}

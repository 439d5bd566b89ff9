#pragma once

#include "mapdb/DatabaseBuilder.h"
#include "mapdb/MapDatabase.h"
#include "mapgen/MapTables.h"
#include "mapgen/TreasureMap.h"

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

// A directory of its own for each test, removed at the end.
class TempDir
{
public:
    TempDir()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name
            = std::string("mapdb-") + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name();
        for (char& c : name) {
            if (c == '/')
                c = '_';
        }
        m_path = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const char* name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

inline std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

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
            [[maybe_unused]] const bool complete
                = builder.build(built, {}, { mapdb::recordIndex(rankClass, SLICE_SEED_FIRST), SLICE_SEED_COUNT });
        built.setLoaded(true);
        return built;
    }();
    return db;
}

}

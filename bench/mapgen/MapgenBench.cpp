#include "mapgen/MapTables.h"
#include "mapgen/ReportWriter.h"
#include "mapgen/TreasureMap.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

// Whole maps (all floors, enemy lists, chest ranks) over a spread of keys of every class,
// each key with a new seed, so that no floor layout is reused.
static void BM_GenerateMaps(benchmark::State& state)
{
    auto map = std::make_unique<TreasureMap>();
    GameRng rng;
    std::uint32_t key = 0;
    for (auto _ : state) {
        const int cls = static_cast<int>(key % maptables::RANK_CLASS_COUNT);
        const std::uint32_t seed = (key * 40503u) & 0xFFFF;
        map->generate(rng, maptables::RANK_CLASS_FIRST[cls], seed);
        benchmark::DoNotOptimize(map->mapFlags);
        ++key;
    }
    state.counters["maps/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GenerateMaps);

// The order of the database build: the twelve rank classes of one seed in a row, which
// share their floor layouts.
static void BM_GenerateMapsSeedMajor(benchmark::State& state)
{
    auto map = std::make_unique<TreasureMap>();
    GameRng rng;
    std::uint32_t key = 0;
    for (auto _ : state) {
        const int cls = static_cast<int>(key % maptables::RANK_CLASS_COUNT);
        const std::uint32_t seed = ((key / maptables::RANK_CLASS_COUNT) * 40503u) & 0xFFFF;
        map->generate(rng, maptables::RANK_CLASS_FIRST[cls], seed);
        benchmark::DoNotOptimize(map->mapFlags);
        ++key;
    }
    state.counters["maps/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GenerateMapsSeedMajor);

// The report of a 16-floor map with the default time table.
static void BM_ReportOf16Floors(benchmark::State& state)
{
    auto map = std::make_unique<TreasureMap>();
    GameRng rng;
    map->generate(rng, 0xF8, 0);
    std::string out;
    out.reserve(32768);
    for (auto _ : state) {
        writeMapReport(out, *map, rng, ReportTimeTable {});
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_ReportOf16Floors);

// Generation plus report: what the compute command does.
static void BM_ComputeCommand(benchmark::State& state)
{
    auto map = std::make_unique<TreasureMap>();
    GameRng rng;
    for (auto _ : state) {
        map->generate(rng, 0xB7, 0x3CA2);
        benchmark::DoNotOptimize(writeMapReport(*map, rng, ReportTimeTable {}));
    }
}
BENCHMARK(BM_ComputeCommand);

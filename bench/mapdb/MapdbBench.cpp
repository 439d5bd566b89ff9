#include "mapdb/CsvExport.h"
#include "mapdb/DatabaseBuilder.h"
#include "mapdb/MapDatabase.h"
#include "mapdb/MapSearch.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <numeric>

using namespace mapdb;

namespace {

// The whole database, built once for the search and sort figures.
const MapDatabase& fullDatabase()
{
    static const std::unique_ptr<MapDatabase> db = [] {
        auto built = std::make_unique<MapDatabase>();
        [[maybe_unused]] const bool complete = DatabaseBuilder(0).build(*built, {});
        built->setLoaded(true);
        return built;
    }();
    return *db;
}

std::vector<std::uint32_t> allKeys()
{
    std::vector<std::uint32_t> keys;
    keys.reserve(MAPDB_KEY_COUNT);
    for (int rankClass = 0; rankClass < MAPDB_CLASS_COUNT; ++rankClass) {
        for (std::uint32_t seed = 0; seed < MAPDB_SEED_COUNT; ++seed)
            keys.push_back(makeResultKey(rankClass, seed));
    }
    return keys;
}

}

// The rebuild of all 786,432 maps on 1 and 2 worker threads (wall time).
static void BM_FullRebuild(benchmark::State& state)
{
    auto db = std::make_unique<MapDatabase>();
    DatabaseBuilder builder(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const bool done = builder.build(*db, {});
        benchmark::DoNotOptimize(done);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * MAPDB_KEY_COUNT);
}
BENCHMARK(BM_FullRebuild)->Arg(1)->Arg(2)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// Scans the whole database once per iteration and reports the number of hits.
static void runSearch(benchmark::State& state, const MapDatabase& db, const SearchCriteria& criteria)
{
    std::vector<std::uint32_t> hits;
    for (auto _ : state) {
        const SearchOutcome outcome = searchDatabase(db, criteria, hits);
        benchmark::DoNotOptimize(outcome);
    }
    state.counters["hits"] = static_cast<double>(hits.size());
}

// A search over all records with several criteria: depth 16, boss 9, two S chests.
static void BM_SearchSeveralCriteria(benchmark::State& state)
{
    const MapDatabase& db = fullDatabase();
    SearchCriteria criteria;
    criteria.selection[CRITERION_DEPTH] = findCriterionEntry(CRITERION_DEPTH, "16");
    criteria.selection[CRITERION_BOSS] = findCriterionEntry(CRITERION_BOSS, "9");
    criteria.selection[CRITERION_CHEST_S] = findCriterionEntry(CRITERION_CHEST_S, "2");
    criteria.selection[CRITERION_WORD3] = findCriterionEntry(CRITERION_WORD3, "遺跡");
    criteria.seedRangeText = "0000-FFFF";
    runSearch(state, db, criteria);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * MAPDB_KEY_COUNT);
}
BENCHMARK(BM_SearchSeveralCriteria)->Unit(benchmark::kMillisecond);

// The same scan with no criterion at all: every record is a hit (the worst case for the
// result list).
static void BM_SearchEverything(benchmark::State& state)
{
    const MapDatabase& db = fullDatabase();
    SearchCriteria criteria;
    criteria.seedRangeText = "0000-FFFF";
    runSearch(state, db, criteria);
}
BENCHMARK(BM_SearchEverything)->Unit(benchmark::kMillisecond);

// The stable sort of 786,432 hits by one column click (column 1 seed, 2 the composite
// name, 10 level, 25 the single monster).
static void BM_SortAllHits(benchmark::State& state)
{
    const MapDatabase& db = fullDatabase();
    const std::vector<std::uint32_t> keys = allKeys();
    const int column = static_cast<int>(state.range(0));
    std::vector<std::uint32_t> work;
    for (auto _ : state) {
        state.PauseTiming();
        work = keys;
        SortState sortState;
        state.ResumeTiming();
        sortKeys(work, db, column, sortState);
        benchmark::DoNotOptimize(work.data());
    }
}
BENCHMARK(BM_SortAllHits)->Arg(1)->Arg(2)->Arg(10)->Arg(25)->Unit(benchmark::kMillisecond);

// Cell texts of one screenful (40 rows) of the list.
static void BM_CellTextsOfAScreen(benchmark::State& state)
{
    const MapDatabase& db = fullDatabase();
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (std::uint32_t row = 0; row < 40; ++row) {
            for (int column = 0; column < RESULT_COLUMN_COUNT; ++column)
                bytes += cellText(db, makeResultKey(9, 0x3C00 + row), column).size();
        }
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_CellTextsOfAScreen)->Unit(benchmark::kMicrosecond);

// The CSV text of 10,000 rows.
static void BM_CsvOf10000Rows(benchmark::State& state)
{
    const MapDatabase& db = fullDatabase();
    std::vector<std::uint32_t> keys = allKeys();
    keys.resize(10000);
    for (auto _ : state) {
        const std::string text = csvText(db, keys);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_CsvOf10000Rows)->Unit(benchmark::kMillisecond);

#include "mapdb/CriterionText.h"
#include "mapdb/CsvExport.h"
#include "mapdb/DatabaseBuilder.h"
#include "mapdb/MapDatabase.h"
#include "mapdb/MapSearch.h"
#include "tests/support/WholeDatabase.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <numeric>

using namespace mapdb;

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
    const MapDatabase& db = testsupport::wholeDatabase();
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

// A search over all records with six range criteria (typed as a player would: level 50 or
// more, 10 floors or more, enemy rank 5 or more, at least one S and one A chest, at most
// two I chests); each several-valued criterion is a table lookup per record.
static void BM_SearchSixRanges(benchmark::State& state)
{
    const MapDatabase& db = testsupport::wholeDatabase();
    SearchCriteria criteria;
    const std::pair<SearchCriterion, const char*> typed[]
        = { { CRITERION_LEVEL, "50-" }, { CRITERION_DEPTH, "10-" }, { CRITERION_ENEMY_RANK, "5-" },
              { CRITERION_CHEST_S, "1-" }, { CRITERION_CHEST_A, "1-" }, { CRITERION_CHEST_I, "-2" } };
    for (const auto& [criterion, text] : typed)
        criteria.accept(criterion, parseCriterionText(criterion, text).entries);
    criteria.seedRangeText = "0000-FFFF";
    runSearch(state, db, criteria);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * MAPDB_KEY_COUNT);
}
BENCHMARK(BM_SearchSixRanges)->Unit(benchmark::kMillisecond);

// The same scan with no criterion at all: every record is a hit (the worst case for the
// result list).
static void BM_SearchEverything(benchmark::State& state)
{
    const MapDatabase& db = testsupport::wholeDatabase();
    SearchCriteria criteria;
    criteria.seedRangeText = "0000-FFFF";
    runSearch(state, db, criteria);
}
BENCHMARK(BM_SearchEverything)->Unit(benchmark::kMillisecond);

// The stable sort of 786,432 hits by one column click (column 1 seed, 2 the composite
// name, 10 level, 25 the single monster).
static void BM_SortAllHits(benchmark::State& state)
{
    const MapDatabase& db = testsupport::wholeDatabase();
    const std::vector<std::uint32_t> keys = testsupport::everyResultKey();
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
    const MapDatabase& db = testsupport::wholeDatabase();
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
    const MapDatabase& db = testsupport::wholeDatabase();
    std::vector<std::uint32_t> keys = testsupport::everyResultKey();
    keys.resize(10000);
    for (auto _ : state) {
        const std::string text = csvText(db, keys);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_CsvOf10000Rows)->Unit(benchmark::kMillisecond);

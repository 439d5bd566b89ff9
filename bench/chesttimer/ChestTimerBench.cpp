#include "chesttimer/ChestGrid.h"
#include "chesttimer/ChestReport.h"
#include "mapgen/ReportWriter.h"
#include "mapgen/TreasureMap.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

std::string reportOf(int rank, std::uint32_t seed)
{
    GameRng rng;
    auto map = std::make_unique<TreasureMap>();
    map->generate(rng, static_cast<std::uint8_t>(rank), seed);
    return writeMapReport(*map, rng, ReportTimeTable {});
}

// One refill of the prediction grid: 21 seconds of a floor with three chests (B7 / 3CA2,
// floor 8), as the clock does it every second.
void BM_GridRefill(benchmark::State& state)
{
    auto parsed = std::make_unique<chesttimer::ParsedMap>();
    chesttimer::parseReport(reportOf(0xB7, 0x3CA2), *parsed);
    GameRng rng;
    chesttimer::PredictionGrid grid;
    std::int32_t t0 = -5;
    for (auto _ : state) {
        chesttimer::refillGrid(grid, rng, *parsed, 0x3CA2, 7, t0++);
        benchmark::DoNotOptimize(grid);
    }
}
BENCHMARK(BM_GridRefill);

// The parse of a sixteen-floor report (8D / 0001).
void BM_ParseReport(benchmark::State& state)
{
    const std::string report = reportOf(0x8D, 0x0001);
    auto parsed = std::make_unique<chesttimer::ParsedMap>();
    for (auto _ : state) {
        chesttimer::parseReport(report, *parsed);
        benchmark::DoNotOptimize(parsed->depth);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * report.size()));
}
BENCHMARK(BM_ParseReport);

}

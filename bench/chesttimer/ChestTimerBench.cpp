#include "chesttimer/ChestClock.h"
#include "chesttimer/ChestCountdown.h"
#include "chesttimer/ChestFinder.h"
#include "chesttimer/ChestGrid.h"
#include "chesttimer/ChestReport.h"
#include "chesttimer/ChestSession.h"
#include "mapgen/ReportWriter.h"
#include "mapgen/TreasureMap.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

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
    if (chesttimer::parseReport(reportOf(0xB7, 0x3CA2), *parsed) != chesttimer::ParseResult::Parsed)
        state.SkipWithError("no map");
    GameRng rng;
    chesttimer::PredictionGrid grid;
    std::int32_t t0 = -5;
    for (auto _ : state) {
        chesttimer::refillGrid(grid, rng, *parsed, 0x3CA2, 7, t0++);
        benchmark::DoNotOptimize(grid);
    }
}
BENCHMARK(BM_GridRefill);

// One 10 ms poll of the session's running clock with a target and cues (B7 / 3CA2, floor 8): a
// new second, with its refill and finder update, every hundredth poll.
void BM_SessionTick(benchmark::State& state)
{
    std::uint32_t ms = 0;
    chesttimer::ChestSession session([&ms] { return ms; });
    session.setSeedText("3CA2");
    if (session.loadReport(reportOf(0xB7, 0x3CA2)) != chesttimer::ParseResult::Parsed)
        state.SkipWithError("no map");
    session.setFloor(8);
    session.setShownSecond(10);
    session.setTarget(chesttimer::CountdownTarget { 7, 1000000, 1 });
    session.start();
    for (auto _ : state) {
        ms += 10;
        benchmark::DoNotOptimize(session.tick());
    }
}
BENCHMARK(BM_SessionTick);

// The parse of a sixteen-floor report (8D / 0001).
void BM_ParseReport(benchmark::State& state)
{
    const std::string report = reportOf(0x8D, 0x0001);
    auto parsed = std::make_unique<chesttimer::ParsedMap>();
    for (auto _ : state) {
        benchmark::DoNotOptimize(chesttimer::parseReport(report, *parsed));
        benchmark::DoNotOptimize(parsed->depth);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * report.size()));
}
BENCHMARK(BM_ParseReport);

// The finder over 600 seconds on a floor with three chests (B7 / 3CA2, floor 8), for the item
// that most of its chests can give (each such chest is predicted every second).
void BM_Finder600Seconds(benchmark::State& state)
{
    auto parsed = std::make_unique<chesttimer::ParsedMap>();
    if (chesttimer::parseReport(reportOf(0xB7, 0x3CA2), *parsed) != chesttimer::ParseResult::Parsed)
        state.SkipWithError("no map");
    std::string_view item;
    std::size_t holders = 0;
    for (const std::string_view candidate : chesttimer::floorItems(*parsed, 7)) {
        std::size_t n = 0;
        for (int column = 1; column <= 3; ++column) {
            const auto items = chesttimer::chestItems(*parsed, 7, column);
            n += static_cast<std::size_t>(std::count(items.begin(), items.end(), candidate));
        }
        if (n > holders) {
            holders = n;
            item = candidate;
        }
    }
    state.counters["chests"] = static_cast<double>(holders);
    GameRng rng;
    std::int32_t from = -5;
    for (auto _ : state) {
        const std::vector<chesttimer::FinderHit> hits
            = chesttimer::findItem(rng, *parsed, 0x3CA2, 7, item, from++, chesttimer::FINDER_SECONDS);
        benchmark::DoNotOptimize(hits.data());
    }
}
BENCHMARK(BM_Finder600Seconds)->Unit(benchmark::kMicrosecond);

}

namespace {

// One tick of the running clock when nothing changes (the same second, the same tenth of the
// countdown, no cue due): the clock's tick, the readout's countdown state and the cue check.
void BM_ClockTickNothingChanges(benchmark::State& state)
{
    std::uint32_t now = 0xFFFFF000;
    chesttimer::ChestClock clock([&now] { return now; });
    clock.start(100);
    now += 250;
    chesttimer::CueSchedule cues;
    cues.plan(now, clock.millisecondsUntil(130), {});
    const chesttimer::CountdownState shown = chesttimer::countdownState(clock.millisecondsUntil(130));
    const std::int32_t second = clock.secondsNow();
    for (auto _ : state) {
        const chesttimer::ChestClock::Tick tick = clock.tick(second, false);
        const chesttimer::CountdownState countdown = chesttimer::countdownState(clock.millisecondsUntil(130));
        const bool changed = tick.action != chesttimer::ChestClock::TickAction::Nothing || countdown != shown
            || cues.poll(now).has_value();
        benchmark::DoNotOptimize(changed);
    }
}
BENCHMARK(BM_ClockTickNothingChanges);

}

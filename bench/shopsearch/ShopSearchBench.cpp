#include "shopsearch/ShopSearch.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace shop;

namespace {

std::vector<std::uint32_t> someSeeds(int count)
{
    std::vector<std::uint32_t> seeds;
    std::uint32_t x = 0x3CA2;
    for (int i = 0; i < count; ++i) {
        x = x * 1103515245 + 12345;
        seeds.push_back((x >> 8) & 0xFFFF);
    }
    return seeds;
}

// Shop state, offer and coverage of every candidate, one connection: 86 action entries (the
// window's start settings) times 2,000 maps, six of forty products wanted.
void BM_CandidateLoop(benchmark::State& state)
{
    std::vector<ActionEntry> actions;
    if (!buildActionList(SearchSettings {}, actions))
        state.SkipWithError("the action list does not fit");
    const auto jumps = buildJumpPairs(actions);
    const auto seeds = someSeeds(2000);
    const std::vector<std::uint32_t> wanted { 0, 5, 11, 17, 23, 31 };
    const OfferDrawer drawer(40);
    const WantedSet set(wanted, 40);
    const CandidateSpace space { jumps, seeds, &drawer, &set, 1 };
    std::uint64_t candidates = 0;
    std::uint64_t hits = 0;
    for (auto _ : state) {
        candidates += findHits(space, [&](const Hit&) { return ++hits, true; });
    }
    benchmark::DoNotOptimize(hits);
    state.counters["candidates/s"] = benchmark::Counter(static_cast<double>(candidates), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CandidateLoop)->Unit(benchmark::kMillisecond);

// The offer and coverage of a single candidate, for the cost per draw.
void BM_OfferAndCover(benchmark::State& state)
{
    const std::vector<std::uint32_t> wanted { 0, 5, 11, 17, 23, 31 };
    const OfferDrawer drawer(40);
    const WantedSet set(wanted, 40);
    std::uint32_t s = 1;
    std::uint32_t acc = 0;
    for (auto _ : state) {
        s = s * 747796405u + 2891336453u;
        acc += set.cover(drawer.draw(s)).mask;
    }
    benchmark::DoNotOptimize(acc);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OfferAndCover);

// The jump-ahead pairs of the 200,061 entries of N = 20, M = 4, both inn actions, guest rooms
// 3 to 6, same offsets kept.
void BM_JumpPairsOfTheLargestList(benchmark::State& state)
{
    SearchSettings s;
    s.maxActions = 20;
    s.guestRoom = true;
    s.sameOffsets = true;
    std::vector<ActionEntry> actions;
    if (!buildActionList(s, actions) || actions.size() != 200'061)
        state.SkipWithError("unexpected action list size");
    for (auto _ : state) {
        auto pairs = buildJumpPairs(actions);
        benchmark::DoNotOptimize(pairs.data());
    }
    state.counters["entries"] = static_cast<double>(actions.size());
}
BENCHMARK(BM_JumpPairsOfTheLargestList)->Unit(benchmark::kMillisecond);

// Building that action list itself (labels included).
void BM_ActionListOfTheLargestList(benchmark::State& state)
{
    SearchSettings s;
    s.maxActions = 20;
    s.guestRoom = true;
    s.sameOffsets = true;
    for (auto _ : state) {
        std::vector<ActionEntry> actions;
        const bool fits = buildActionList(s, actions);
        benchmark::DoNotOptimize(fits);
        benchmark::DoNotOptimize(actions.data());
    }
}
BENCHMARK(BM_ActionListOfTheLargestList)->Unit(benchmark::kMillisecond);

// The whole search of a case where hits are rare: 16 of 40 products, three connections, N = 10,
// M = 4, both inn actions, guest rooms 3 to 6, same offsets kept, ten maps: 128,560 candidates,
// about 19,600 partial hits saved, no hit.
void BM_RareHitSearch(benchmark::State& state)
{
    SearchInput in;
    for (std::uint32_t seed : { 0x0032, 0x0E5C, 0x3CA2, 0x1234, 0xABCD, 0x0001, 0x7FFF, 0x8000, 0xC2FE, 0x54F8 }) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%04X", seed);
        in.mapSeeds.push_back(seed);
        in.mapLabels.push_back(hex);
    }
    for (int i = 0; i < 40; ++i)
        in.productNames.push_back(std::string("P").append(std::to_string(i)));
    for (std::uint32_t i = 0; i <= 30; i += 2)
        in.wanted.push_back(i);
    in.settings.connections = 3;
    in.settings.cutOff = 30;
    in.settings.maxActions = 10;
    in.settings.maxKinds = 4;
    in.settings.guestRoom = true;
    in.settings.sameOffsets = true;
    for (auto _ : state) {
        const SearchResult r = runShopSearch(in);
        if (r.hitCount != 0 || r.candidatesTried != 128'560)
            state.SkipWithError("unexpected search result");
    }
}
BENCHMARK(BM_RareHitSearch)->Unit(benchmark::kMillisecond);

}

#include "mapdb/DatabaseBuilder.h"

#include "gamerng/GameRng.h"
#include "mapdb/MapDatabase.h"
#include "mapgen/MapTables.h"
#include "mapgen/TreasureMap.h"
#include "platform/Threads.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

DatabaseBuilder::DatabaseBuilder(int threadCount)
    : m_threadCount(platform::workerThreads(threadCount))
{
}

DatabaseBuilder::DatabaseBuilder(int threadCount, Progress& progress)
    : DatabaseBuilder(threadCount)
{
    m_counter = &progress;
}

bool DatabaseBuilder::build(MapDatabase& target, platform::StopFlag stop, KeyRange range)
{
    const std::uint32_t first = std::min(range.first, mapdb::MAPDB_KEY_COUNT);
    const std::uint32_t count = std::min(range.count, mapdb::MAPDB_KEY_COUNT - first);
    const std::uint32_t last = first + count; // one past the last key
    m_counter->store(0, std::memory_order_relaxed);
    if (count == 0)
        return true;

    // Work goes out in chunks of seeds, and a worker makes the maps of each seed for all
    // the classes in a row: the floors of a map depend only on its seed, so the generator
    // reuses them from one class to the next.
    std::uint32_t seedFirst = 0;
    std::uint32_t seedEnd = mapdb::MAPDB_SEED_COUNT;
    if (first / mapdb::MAPDB_SEED_COUNT == (last - 1) / mapdb::MAPDB_SEED_COUNT) {
        seedFirst = first % mapdb::MAPDB_SEED_COUNT;
        seedEnd = (last - 1) % mapdb::MAPDB_SEED_COUNT + 1;
    }
    const int classFirst = static_cast<int>(first / mapdb::MAPDB_SEED_COUNT);
    const int classLast = static_cast<int>((last - 1) / mapdb::MAPDB_SEED_COUNT);

    std::atomic<std::uint32_t> nextChunk { 0 };
    std::atomic<bool> stopped { false };

    // Each worker owns its generator and its map; a key's record is written by the one
    // worker that drew its seed, so the records do not depend on the scheduling.
    auto work = [&]() {
        GameRng rng;
        auto map = std::make_unique<TreasureMap>();
        for (;;) {
            const std::uint32_t begin = seedFirst + nextChunk.fetch_add(1, std::memory_order_relaxed) * CHUNK_SEEDS;
            if (begin >= seedEnd)
                return;
            const std::uint32_t end = std::min(begin + CHUNK_SEEDS, seedEnd);
            for (std::uint32_t seed = begin; seed < end; ++seed) {
                for (int rankClass = classFirst; rankClass <= classLast; ++rankClass) {
                    const std::uint32_t index = mapdb::recordIndex(rankClass, seed);
                    if (index < first || index >= last)
                        continue;
                    if (stop.stop_requested()) {
                        stopped.store(true, std::memory_order_relaxed);
                        return;
                    }
                    map->generate(rng, maptables::RANK_CLASS_FIRST[rankClass], seed);
                    target.StoreMap(rankClass, seed, *map);
                    m_counter->fetch_add(1, std::memory_order_relaxed);
                }
            }
        }
    };

    const std::uint32_t chunks = (seedEnd - seedFirst + CHUNK_SEEDS - 1) / CHUNK_SEEDS;
    const int helpers
        = static_cast<int>(std::min<std::uint32_t>(static_cast<std::uint32_t>(m_threadCount), chunks)) - 1;
    std::vector<std::thread> workers;
    for (int i = 0; i < helpers; ++i) {
        try {
            workers.emplace_back(work);
        } catch (const std::system_error&) {
            break; // the threads already running (and this one) share the rest
        }
    }
    work();
    for (std::thread& worker : workers)
        worker.join();
    return !stopped.load(std::memory_order_relaxed);
}

namespace mapdb {

std::string buildCounterText(std::uint32_t done)
{
    char text[32];
    std::snprintf(text, sizeof text, "%05X/%05X", done, MAPDB_KEY_COUNT);
    return text;
}

int buildPercent(std::uint32_t done)
{
    return static_cast<int>(static_cast<std::uint64_t>(std::min(done, MAPDB_KEY_COUNT)) * 100 / MAPDB_KEY_COUNT);
}

namespace {

    std::string oneDecimal(double seconds)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", seconds);
        return text;
    }

}

std::string buildDoneNote(double seconds)
{
    return "データベースを作成しました：" + std::to_string(MAPDB_KEY_COUNT) + " マップ、" + oneDecimal(seconds)
        + " 秒。";
}

std::string buildCancelledNote(double seconds)
{
    return "データベースの作成を中止しました（" + oneDecimal(seconds) + " 秒）。何も保存していません。";
}

}

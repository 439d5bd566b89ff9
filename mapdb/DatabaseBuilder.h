#pragma once

#include "mapdb/MapRecord.h"
#include "platform/StopFlag.h"

#include <atomic>
#include <cstdint>
#include <string>

class MapDatabase;

namespace mapdb {
// A run of keys counted in file order (class * 65536 + seed).
struct BuildKeyRange
{
    std::uint32_t first = 0;
    std::uint32_t count = MAPDB_KEY_COUNT;
};
}

// The rebuild of the map database: every key generated with the class's representative
// rank, on worker threads that each own one GameRng and one TreasureMap. Chunks of seeds
// are handed out by an atomic counter (a worker makes all classes of a seed in a row, so
// the generator reuses the seed's floor layouts) and every key is written into its own
// record, so the result is byte-identical for any thread count.
//
// Typical use (the window and the command-line tool):
//     auto fresh = std::make_unique<MapDatabase>();
//     DatabaseBuilder builder;                       // all cores
//     if (builder.build(*fresh, stopToken)) {        // false: cancelled, nothing changed
//         database = std::move(*fresh);
//         database.setLoaded(true);
//         saved = database.Save(path);
//     }
// progress() may be read from any thread while build() runs. A background job that has a
// counter of its own (the window's job runner) hands it to the builder, which then counts
// into it instead.
class DatabaseBuilder
{
public:
    using KeyRange = mapdb::BuildKeyRange;
    using Progress = std::atomic<std::uint64_t>;

    static constexpr std::uint32_t CHUNK_SEEDS = 64;

    // threadCount 0 (or less) uses every core; the WebAssembly build has one thread.
    explicit DatabaseBuilder(int threadCount = 0);
    // Counts the keys done into progress, which must outlive the builder.
    DatabaseBuilder(int threadCount, Progress& progress);
    DatabaseBuilder(const DatabaseBuilder&) = delete;
    DatabaseBuilder& operator=(const DatabaseBuilder&) = delete;

    int threadCount() const { return m_threadCount; }

    // Generates the records of the range into target (its other records and its loaded
    // flag are left alone). The stop flag is checked before every key; returns false
    // when a stop was requested before the last key was done, true when all were done.
    // Blocks until every worker has finished.
    [[nodiscard]] bool build(MapDatabase& target, platform::StopFlag stop, KeyRange range = {});

    // Keys done since the start of the current (or last) build.
    std::uint32_t progress() const { return static_cast<std::uint32_t>(m_counter->load(std::memory_order_relaxed)); }

private:
    int m_threadCount;
    Progress m_progress { 0 };
    Progress* m_counter = &m_progress;
};

namespace mapdb {

// The progress dialog of the rebuild (UTF-8 texts; the counter text is ASCII).
inline constexpr const char* BUILD_DIALOG_TITLE = "データベース作成";
inline constexpr const char* BUILD_CANCEL_TEXT = "中止";
inline constexpr int BUILD_UPDATE_MS = 500;

// "%05X/%05X" of keys done and 786432 ("00000/C0000" at start).
std::string buildCounterText(std::uint32_t done);

// Whole percent of keys done (integer division), 0..100.
int buildPercent(std::uint32_t done);

// What the window says after a build (UTF-8), with its seconds to one decimal:
// 「データベースを作成しました：786432 マップ、4.2 秒。」 and
// 「データベースの作成を中止しました（1.3 秒）。何も保存していません。」
std::string buildDoneNote(double seconds);
std::string buildCancelledNote(double seconds);

}

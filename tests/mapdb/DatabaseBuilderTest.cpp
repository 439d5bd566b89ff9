/*
 * Checks that DatabaseBuilder fills a MapDatabase with exactly the records the generator gives for
 * a key range. The bytes must be the same whatever the thread count, and progress() must count the
 * keys done. A stop token must end the build so that the keys counted match the records written.
 * Each test builds into a fresh database and judges the result by comparing raw bytes, where
 * untouched records read as all zeros. The last tests pin the progress counter, percent and note
 * texts.
 */
#include "TestSupport.h"

#include <cstring>
#include <thread>

using namespace mapdb;

namespace {

// Compares every byte of the record's object representation with zero. A fresh database is all
// zeros, so an all-zero record means it was never written.
bool isZero(const MapRecord& r)
{
    const auto* b = reinterpret_cast<const std::uint8_t*>(&r);
    return std::all_of(b, b + sizeof r, [](std::uint8_t x) { return x == 0; });
}

// Keys across the boundary of classes 9 and 10, and not a whole number of chunks.
constexpr DatabaseBuilder::KeyRange SLICE { recordIndex(9, 0xFF00), 700 };

}

TEST(DatabaseBuilder, OneAndTwoThreadsGiveTheSameBytes)
{
    // The database spans the whole MAPDB_FILE_SIZE image, so both copies are made on the heap.
    auto single = std::make_unique<MapDatabase>();
    auto pair = std::make_unique<MapDatabase>();
    DatabaseBuilder one(1);
    DatabaseBuilder two(2);
    // Empty braces give a default stop token, which never reports a stop, so both builds run to
    // the end of the range.
    EXPECT_TRUE(one.build(*single, {}, SLICE));
    EXPECT_TRUE(two.build(*pair, {}, SLICE));
    EXPECT_EQ(one.progress(), SLICE.count);
    EXPECT_EQ(two.progress(), SLICE.count);
    // Compares the whole file, not just the slice, so a write outside the range by either thread
    // count would also show.
    EXPECT_EQ(0, std::memcmp(single->bytes().data(), pair->bytes().data(), MAPDB_FILE_SIZE));
    // Building leaves the loaded flag to the caller.
    EXPECT_FALSE(pair->isLoaded());
}

TEST(DatabaseBuilder, EveryRecordOfTheRangeIsItsGeneratedMap)
{
    auto db = std::make_unique<MapDatabase>();
    DatabaseBuilder builder(2);
    ASSERT_TRUE(builder.build(*db, {}, SLICE));
    // Walks every key of the database. Index is class * MAPDB_SEED_COUNT + seed, the same order
    // recordIndex uses. For SLICE, first is 9 * 65536 + 0xFF00 = 655104, so 256 keys fall in class
    // 9 and the other 444 start class 10 at 655360.
    for (std::uint32_t index = 0; index < MAPDB_KEY_COUNT; ++index) {
        const int rankClass = static_cast<int>(index / MAPDB_SEED_COUNT);
        const std::uint32_t seed = index % MAPDB_SEED_COUNT;
        const MapRecord& r = db->RecordAt(rankClass, seed);
        // The range is half open, [first, first + count), and every key outside it must still be
        // zero.
        if (index < SLICE.first || index >= SLICE.first + SLICE.count) {
            ASSERT_TRUE(isZero(r)) << "record outside the range was written: " << index;
            continue;
        }
        const MapRecord expected = makeMapRecord(*mapdbtest::generateKey(rankClass, seed));
        ASSERT_EQ(0, std::memcmp(&r, &expected, sizeof r)) << "class " << rankClass << " seed " << seed;
    }
}

TEST(DatabaseBuilder, StopBeforeTheStartDoesNothing)
{
    auto db = std::make_unique<MapDatabase>();
    std::stop_source stop;
    // The stop is requested before build() starts, so it must return false with no key counted and
    // no byte written.
    stop.request_stop();
    DatabaseBuilder builder(2);
    EXPECT_FALSE(builder.build(*db, stop.get_token(), SLICE));
    EXPECT_EQ(builder.progress(), 0u);
    const auto bytes = db->bytes();
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; }));
}

// A stop while the workers run ends the build before the next key of every worker: the
// keys counted are exactly the records written. (The range is the whole database, so the
// build cannot end on its own before the watcher sees the first keys done.)
TEST(DatabaseBuilder, StopDuringTheBuildEndsItBeforeTheNextKey)
{
    auto db = std::make_unique<MapDatabase>();
    DatabaseBuilder builder(2);
    std::stop_source stop;
    const DatabaseBuilder::KeyRange range {};
    // Spins until 300 keys are done, then requests the stop while the workers are still running.
    std::jthread watcher([&] {
        while (builder.progress() < 300)
            std::this_thread::yield();
        stop.request_stop();
    });
    EXPECT_FALSE(builder.build(*db, stop.get_token(), range));
    // Joins before reading progress, so the count is taken after the stop has been requested.
    watcher.join();
    const std::uint32_t done = builder.progress();
    EXPECT_GE(done, 300u);
    // Staying below range.count shows that the build ended early rather than finishing.
    EXPECT_LT(done, range.count);
    std::uint32_t written = 0;
    for (const MapRecord& r : db->records())
        written += isZero(r) ? 0 : 1;
    EXPECT_EQ(written, done);
}

TEST(DatabaseBuilder, ProgressTexts)
{
    // The counter shows the keys done and the total MAPDB_KEY_COUNT as five hex digits. 0xC0000 is
    // 786432, that is 12 classes of 65536 seeds.
    EXPECT_EQ(buildCounterText(0), "00000/C0000");
    EXPECT_EQ(buildCounterText(0x1A2B3), "1A2B3/C0000");
    EXPECT_EQ(buildCounterText(MAPDB_KEY_COUNT), "C0000/C0000");
    // The percent is truncated. 7864 * 100 = 786400 is still below 786432, so it gives 0, while
    // 7865 * 100 = 786500 reaches it and gives 1.
    EXPECT_EQ(buildPercent(0), 0);
    EXPECT_EQ(buildPercent(7864), 0);
    EXPECT_EQ(buildPercent(7865), 1);
    EXPECT_EQ(buildPercent(MAPDB_KEY_COUNT), 100);
}

TEST(DatabaseBuilder, ThreadCountDefaultsToTheCores)
{
    // Without an argument the builder picks its own thread count, which is always at least 1. An
    // explicit count is kept as given.
    EXPECT_GE(DatabaseBuilder().threadCount(), 1);
    EXPECT_EQ(DatabaseBuilder(3).threadCount(), 3);
}

TEST(DatabaseBuilder, TheWindowsBuildTextsCountInHexadecimalAndSecondsToOneDecimal)
{
    struct Case
    {
        std::uint32_t done;
        const char* counter;
        int percent;
    };
    // 393216 is exactly half of 786432, hence 50 percent.
    const Case cases[] = {
        { 0, "00000/C0000", 0 },
        { 7864, "01EB8/C0000", 0 },
        { 7865, "01EB9/C0000", 1 },
        { 393216, "60000/C0000", 50 },
        { 786432, "C0000/C0000", 100 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(buildCounterText(c.done), c.counter);
        EXPECT_EQ(buildPercent(c.done), c.percent) << c.done;
    }
    // Seconds are rounded to one decimal: 4.24 shows as 4.2 and 0.06 as 0.1. The done note always
    // states the full key count.
    EXPECT_EQ(buildDoneNote(4.24), "データベースを作成しました：786432 マップ、4.2 秒。");
    EXPECT_EQ(buildCancelledNote(0.06), "データベースの作成を中止しました（0.1 秒）。何も保存していません。");
}

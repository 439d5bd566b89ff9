#include "tests/cli/LineEnds.h"
#include "tests/mapdb/TestSupport.h"

#include "mapdb/CsvExport.h"
#include "mapdb/MapSearch.h"
#include "mapdb/Utf8Csv.h"
#include "platform/TextCodec.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace mapdb;

using clitest::withLf;

std::string tableCsv(const MapDatabase& db, std::span<const std::uint32_t> keys, std::string_view lineEnd)
{
    Utf8CsvWriter writer(lineEnd);
    std::string out = writer.header();
    // In pieces, as the tool writes it, so that texts met in one piece are reused in the next.
    for (std::size_t first = 0; first < keys.size(); first += 100)
        writer.appendRows(out, db, keys.subspan(first, std::min<std::size_t>(100, keys.size() - first)));
    return out;
}

TEST(Utf8Csv, SameTextAsTheShiftJisCsvConverted)
{
    const MapDatabase& db = mapdbtest::sliceDatabase();
    std::vector<std::uint32_t> keys;
    for (int rankClass : mapdbtest::SLICE_CLASSES) {
        for (std::uint32_t s = 0; s < mapdbtest::SLICE_SEED_COUNT; ++s)
            keys.push_back(makeResultKey(rankClass, mapdbtest::SLICE_SEED_FIRST + s));
    }
    // Never-built (all-zero) records and keys that name no record have empty cells.
    keys.push_back(makeResultKey(0, 0));
    keys.push_back(makeResultKey(3, 0xFFFF));
    keys.push_back(0x0C00); // class 12
    keys.push_back(0x01000007); // bits beyond the seed
    const std::string expected = codec::fromCp932(csvText(db, keys));
    EXPECT_EQ(tableCsv(db, keys, "\r\n"), expected);
    EXPECT_EQ(tableCsv(db, keys, "\n"), withLf(expected));
}

TEST(Utf8Csv, RecordsWithAnyFieldValues)
{
    // Records as a damaged or foreign file may hold them: every field over and past its table,
    // read from a file as the database reads one.
    std::mt19937 random(12345);
    auto upTo
        = [&random](int n) { return static_cast<std::uint8_t>(std::uniform_int_distribution<int>(0, n)(random)); };
    std::string bytes(MAPDB_BLOCK_SIZE, '\0');
    std::vector<std::uint32_t> keys;
    for (std::uint32_t seed = 0; seed < 20000; ++seed) {
        MapRecord r {};
        r.mapFlags = upTo(255);
        r.boss = upTo(14);
        r.enemyRank = upTo(255);
        r.floorCount = upTo(20);
        r.mapType = upTo(6);
        r.word1 = upTo(17);
        r.word2 = upTo(17);
        r.word3 = upTo(9);
        r.level = upTo(255);
        for (std::uint8_t& b : r.chestNibbles)
            b = upTo(255);
        r.chestTotal = upTo(255);
        const int monster = std::uniform_int_distribution<int>(0, 1100)(random);
        r.singleMonsterLow = static_cast<std::uint8_t>(monster & 0xFF);
        r.singleMonsterHigh = static_cast<std::uint8_t>(monster >> 8);
        std::memcpy(bytes.data() + seed * MAPDB_RECORD_SIZE, &r, sizeof r);
        keys.push_back(makeResultKey(0, seed));
    }
    mapdbtest::TempDir dir;
    mapdbtest::writeFile(dir / "mapdata.bin", bytes);
    MapDatabase db;
    ASSERT_TRUE(db.Load(dir / "mapdata.bin"));
    EXPECT_EQ(tableCsv(db, keys, "\n"), withLf(codec::fromCp932(csvText(db, keys))));
}

}

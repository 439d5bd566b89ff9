/*
 * Builds a two-map database in memory and checks the exact CSV bytes the export makes. csvText
 * gives a Shift_JIS header followed by one CR LF row per key, in the order of the keys given. The
 * UTF-8 literals are converted with codec::toCp932 before comparing. writeCsvFile must write that
 * same text, replacing any older file, and report failure when the directory is missing.
 */
#include "TestSupport.h"

#include "mapdb/CsvExport.h"
#include "mapdb/MapSearch.h"
#include "platform/TextCodec.h"

using namespace mapdb;
using mapdbtest::TempDir;

namespace {

// Twenty-six columns; written in UTF-8 and converted before every comparison.
const char* const HEADER
    = "R,S,地図名,ボス,地形,敵,深,名1,名2,名3,LV,S,A,B,C,D,E,F,G,H,I,宝,敵無,ｵﾝﾘｰ,敵減,ｵﾝﾘｰﾓﾝｽﾀｰ\r\n";

// Two maps with known records: one with a single-monster floor, one without.
MapDatabase twoMaps()
{
    MapDatabase db;
    // One TreasureMap is filled twice. Every field is set again before the second StoreMap.
    // setLoaded marks the database as usable, since no file was read.
    auto map = std::make_unique<TreasureMap>();
    map->mapFlags = FLOOR_ONLY_ONE | FLOOR_REDUCED;
    map->boss = 9;
    map->enemyRank = 9;
    map->floorCount = 16;
    map->mapType = 5;
    map->word1 = 16;
    map->word2 = 16;
    map->word3 = 8;
    map->level = 99;
    map->chestCounts = { 0, 1, 0, 2, 0, 0, 3, 0, 1, 2 };
    map->singleMonster = 248;
    db.StoreMap(11, 0xBEEF, *map);

    map->mapFlags = FLOOR_NO_ENEMIES;
    map->boss = 1;
    map->enemyRank = 1;
    map->floorCount = 2;
    map->mapType = 2;
    map->word1 = 1;
    map->word2 = 1;
    map->word3 = 1;
    map->level = 1;
    map->chestCounts = { 2, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    map->singleMonster = 0;
    db.StoreMap(0, 0x0007, *map);
    db.setLoaded(true);
    return db;
}

}

TEST(CsvExport, TwoRowsInListOrder)
{
    const MapDatabase db = twoMaps();
    const std::uint32_t keys[] = { makeResultKey(11, 0xBEEF), makeResultKey(0, 0x0007) };
    // The chest cells run S..I in reverse of chestCounts: {0,1,0,2,0,0,3,0,1,2} prints as
    // 2,1,0,3,0,0,2,0,1,0, and their sum 9 fills 宝.
    const std::string expected = codec::toCp932(std::string(HEADER)
        + "DD,BEEF,大いなる神々のじごくLV99,9邪眼皇帝アウルート,火山,9,16,大いなる,神々の,じごく,99,2,1,0,3,0,0,2,0,1,"
          "0,9,無,"
          "有,有,イエローサタン\r\n"
          "02,0007,はかなき花の地下道LV1,1黒竜丸,遺跡,1,2,はかなき,花の,地下道,1,0,0,0,0,0,0,0,0,0,2,2,有,無,無,\r\n");
    EXPECT_EQ(csvText(db, keys), expected);
}

TEST(CsvExport, NoRowsGiveTheHeaderAlone)
{
    const MapDatabase db = twoMaps();
    EXPECT_EQ(csvText(db, {}), codec::toCp932(HEADER));
}

TEST(CsvExport, RowsFollowTheSortedList)
{
    const MapDatabase db = twoMaps();
    std::vector<std::uint32_t> keys = { makeResultKey(11, 0xBEEF), makeResultKey(0, 0x0007) };
    SortState state;
    sortKeys(keys, db, 10, state); // LV ascending: level 1 first
    const std::string text = codec::fromCp932(csvText(db, keys));
    // Skips the header line and its CR LF to reach the first row.
    const auto firstRow = text.find("\r\n") + 2;
    EXPECT_EQ(text.substr(firstRow, 8), "02,0007,");
}

TEST(CsvExport, FileIsWrittenAndReplaced)
{
    TempDir dir;
    const MapDatabase db = twoMaps();
    const auto path = dir / "data.csv";
    // The old file is longer than the new text, so any leftover bytes would show if it were not
    // truncated.
    mapdbtest::writeFile(path, "an older, longer file that must go away entirely\r\n\r\n\r\n");
    const std::uint32_t keys[] = { makeResultKey(0, 0x0007) };
    ASSERT_TRUE(writeCsvFile(path, db, keys));
    EXPECT_EQ(mapdbtest::readFile(path), csvText(db, keys));
    EXPECT_FALSE(writeCsvFile(dir / "missing" / "data.csv", db, keys));
}

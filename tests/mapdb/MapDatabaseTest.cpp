/*
 * Pins the 17-byte MapRecord layout that makeMapRecord packs from a TreasureMap, and the record's
 * place in the file image by class and seed. Also covers FieldValue reads by field code and the
 * third-word table lookup. The Save and Load round trip is checked, along with Load on short,
 * missing, directory and FIFO paths and a Save cut short by the file-size limit. Records are
 * written with StoreMap and read back through RecordAt, recordInImage, FieldValue and the raw
 * bytes, so each access path is checked against the same packing.
 */
#include "TestSupport.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace mapdb;
using mapdbtest::TempDir;

namespace {

// Views a record as raw bytes so the packing can be checked byte by byte.
const std::uint8_t* recordBytes(const MapRecord& r) { return reinterpret_cast<const std::uint8_t*>(&r); }

// A record with a distinct value in every field.
std::unique_ptr<TreasureMap> sampleMap()
{
    // Every field gets a different value, so a field packed into the wrong byte shows up as a
    // mismatch.
    auto map = std::make_unique<TreasureMap>();
    // Together these two flags pack to 0x05 in byte 0.
    map->mapFlags = FLOOR_NO_ENEMIES | FLOOR_REDUCED;
    map->boss = 11;
    map->enemyRank = 7;
    map->floorCount = 14;
    map->mapType = 4;
    map->word1 = 13;
    map->word2 = 9;
    map->word3 = 6;
    map->level = 87;
    map->chestCounts = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }; // I .. S
    map->singleMonster = 0x0143; // 323
    return map;
}

MapRecord sampleRecord() { return makeMapRecord(*sampleMap()); }

}

TEST(MapRecord, PacksThreeSChestsAndOneIChest)
{
    auto map = std::make_unique<TreasureMap>();
    map->chestCounts[9] = 3; // S
    map->chestCounts[0] = 1; // I
    const MapRecord r = makeMapRecord(*map);
    const std::uint8_t* b = recordBytes(r);
    EXPECT_EQ(b[13], 0x30);
    EXPECT_EQ(b[9], 0x01);
    EXPECT_EQ(b[10], 0);
    EXPECT_EQ(b[11], 0);
    EXPECT_EQ(b[12], 0);
    EXPECT_EQ(b[14], 4);
}

TEST(MapRecord, PacksEveryFieldAtItsByte)
{
    const MapRecord r = sampleRecord();
    // The chest bytes pair consecutive ranks low and high: 0x21 holds 1 and 2, and 0xA9 holds 9
    // and 10. 55 is 1 + ... + 10. The single monster 0x0143 is stored low byte first as 0x43,
    // 0x01.
    const std::uint8_t expected[17]
        = { 0x05, 11, 7, 14, 4, 13, 9, 6, 87, 0x21, 0x43, 0x65, 0x87, 0xA9, 55, 0x43, 0x01 };
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ(recordBytes(r)[i], expected[i]) << "byte " << i;
}

TEST(MapRecord, NamedFieldsSitAtTheirBytes)
{
    // Byte 0 flags, 1 boss, 2 enemy rank, 3 floors, 4 map type, 5..7 name words, 8 level,
    // 9..13 chest counts (I low in 9 .. S high in 13), 14 total, 15..16 single monster.
    const std::size_t expected[] = { RECORD_MAP_FLAGS, RECORD_BOSS, RECORD_ENEMY_RANK, RECORD_FLOOR_COUNT,
        RECORD_MAP_TYPE, RECORD_WORD1, RECORD_WORD2, RECORD_WORD3, RECORD_LEVEL, RECORD_CHEST_NIBBLES };
    // The offsets of the first ten named fields are simply 0 to 9 in order.
    for (std::size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(expected[i], i);
    EXPECT_EQ(RECORD_CHEST_TOTAL, 14u);
    EXPECT_EQ(RECORD_SINGLE_MONSTER, 15u);
    EXPECT_EQ(chestCountByte(CHEST_RANK_I), 9u);
    EXPECT_EQ(chestCountShift(CHEST_RANK_I), 0);
    EXPECT_EQ(chestCountByte(CHEST_RANK_S), 13u);
    EXPECT_EQ(chestCountShift(CHEST_RANK_S), 4);

    const MapRecord r = sampleRecord();
    // The sample sets the no-enemies and reduced flags but not the only-one flag.
    EXPECT_EQ(r.noEnemiesFlag(), 1);
    EXPECT_EQ(r.onlyOneFlag(), 0);
    EXPECT_EQ(r.reducedFlag(), 1);
}

TEST(MapRecord, IsReadBackFromAFileImageByClassAndSeed)
{
    MapDatabase db;
    db.StoreMap(7, 0xC2FE, *sampleMap());
    const std::span<const std::uint8_t> image = db.bytes();
    // Offset = (class * 65536 + seed) * 17. The read-back must match RecordAt byte for byte.
    EXPECT_EQ(recordOffset(7, 0xC2FE), (7u * 65536u + 0xC2FEu) * 17u);
    const MapRecord r = recordInImage(image, 7, 0xC2FE);
    EXPECT_EQ(std::memcmp(&r, &db.RecordAt(7, 0xC2FE), sizeof r), 0);
    EXPECT_EQ(r.level, 87);
    EXPECT_EQ(r.singleMonster(), 0x0143);
    // Keys the image does not reach give an all-zero record.
    EXPECT_EQ(recordInImage(image.first(recordOffset(7, 0xC2FE) + 16), 7, 0xC2FE).level, 0);
    EXPECT_EQ(recordInImage(image, 12, 0).level, 0);
}

TEST(MapRecord, ChestCountsAreStoredModulo16AndTheTotalModulo256)
{
    auto map = std::make_unique<TreasureMap>();
    map->chestCounts = { 17, 0, 0, 0, 0, 0, 0, 0, 0, 250 };
    const MapRecord r = makeMapRecord(*map);
    EXPECT_EQ(r.chestCount(1), 1);
    EXPECT_EQ(r.chestCount(10), 250 % 16);
    EXPECT_EQ(r.chestTotal, (17 + 250) % 256);
}

TEST(MapRecord, StoreMapCopiesTheGeneratedMap)
{
    MapDatabase db;
    const auto map = mapdbtest::generateKey(7, 0xC2FE);
    db.StoreMap(7, 0xC2FE, *map);
    const MapRecord& r = db.RecordAt(7, 0xC2FE);
    EXPECT_EQ(r.mapFlags, map->mapFlags);
    EXPECT_EQ(r.boss, map->boss);
    EXPECT_EQ(r.enemyRank, map->enemyRank);
    EXPECT_EQ(r.floorCount, map->floorCount);
    EXPECT_EQ(r.mapType, map->mapType);
    EXPECT_EQ(r.word1, map->word1);
    EXPECT_EQ(r.word2, map->word2);
    EXPECT_EQ(r.word3, map->word3);
    EXPECT_EQ(r.level, map->level);
    int total = 0;
    // chestCount takes rank 1 to 10 while chestCounts is indexed 0 to 9, hence k - 1.
    for (int k = 1; k <= 10; ++k) {
        EXPECT_EQ(r.chestCount(k), map->chestCounts[static_cast<std::size_t>(k - 1)]);
        total += map->chestCounts[static_cast<std::size_t>(k - 1)];
    }
    EXPECT_EQ(r.chestTotal, total);
    EXPECT_EQ(r.singleMonster(), map->singleMonster);
    // Its neighbours stay untouched.
    EXPECT_EQ(db.RecordAt(7, 0xC2FD).boss, 0);
    EXPECT_EQ(db.RecordAt(7, 0xC2FF).boss, 0);
}

TEST(MapDatabase, LastRecordEndsTheFile)
{
    // A block is 65536 records of 17 bytes, 1114112 = 0x110000, and 12 blocks make 13369344. The
    // last key, index 786431, starts at 786431 * 17 = 13369327 and ends on the file's last byte.
    EXPECT_EQ(MAPDB_BLOCK_SIZE, 0x110000u);
    EXPECT_EQ(MAPDB_FILE_SIZE, 13369344u);
    EXPECT_EQ(recordIndex(11, 0xFFFF) * MAPDB_RECORD_SIZE, 13369327u);

    MapDatabase db;
    db.StoreMap(11, 0xFFFF, *mapdbtest::generateKey(11, 0xFFFF));
    ASSERT_EQ(db.bytes().size(), MAPDB_FILE_SIZE);
    const MapRecord& r = db.RecordAt(11, 0xFFFF);
    EXPECT_EQ(&db.bytes()[13369327], recordBytes(r));
    EXPECT_EQ(&db.bytes().back(), recordBytes(r) + 16);
}

TEST(MapDatabase, RankBytesFallIntoTheirClasses)
{
    // Pairs that straddle each class boundary, such as 0x37 and 0x38 or 0xDC and 0xDD, check both
    // edges of the ranges.
    const std::pair<int, int> cases[] = { { 0x02, 0 }, { 0x37, 0 }, { 0x38, 1 }, { 0x3C, 1 }, { 0x3D, 2 }, { 0xB7, 9 },
        { 0xDC, 10 }, { 0xDD, 11 }, { 0xF8, 11 } };
    for (const auto& [rank, rankClass] : cases)
        EXPECT_EQ(maptables::rankClassOf(rank), rankClass) << std::hex << rank;
}

TEST(MapDatabase, FieldValueReadsEveryCode)
{
    MapDatabase db;
    db.StoreMap(5, 0xABCD, *sampleMap());
    // The seed sits above the class byte: 0xABCD << 8 | 5.
    const std::uint32_t key = makeResultKey(5, 0xABCD);
    EXPECT_EQ(key, 0xABCD05u);

    const std::uint32_t expected[26]
        = { 5, 0xABCD, 11, 7, 14, 4, 13, 9, 6, 87, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1, 0, 1, 55, 18, 323 };
    for (int code = 0; code < 26; ++code)
        EXPECT_EQ(db.FieldValue(key, code), expected[code]) << "code " << code;
    for (int code : { -1, 26, 99 })
        EXPECT_EQ(db.FieldValue(key, code), 0u);
}

TEST(MapDatabase, ThirdWordIndexFollowsGroupAndMapType)
{
    // Both arguments are 1-based. Zero or out-of-table values give 0 and never index past the
    // table.
    EXPECT_EQ(word3Index(8, 5), 24); // じごく
    EXPECT_EQ(word3Index(1, 2), 2); // 地下道
    EXPECT_EQ(word3Index(5, 3), 14); // 墓場
    // Outside the table (an all-zero record): no entry, no read beyond it.
    for (auto [group, mapType] : { std::pair { 0, 0 }, { 0, 1 }, { 1, 0 }, { 9, 1 }, { 1, 6 }, { 255, 255 } })
        EXPECT_EQ(word3Index(group, mapType), 0);
}

TEST(MapDatabase, KeysOutsideTheDatabaseReadAsZero)
{
    MapDatabase db;
    db.StoreMap(11, 0, *mapdbtest::generateKey(11, 0));
    EXPECT_NE(db.FieldValue(makeResultKey(11, 0), FIELD_BOSS), 0u);
    // A class byte of 12 or a non-zero top byte puts the key outside the database. recordOfKey
    // then gives nullptr and FieldValue gives 0.
    EXPECT_EQ(db.FieldValue(0x0000000C, FIELD_BOSS), 0u); // class 12
    EXPECT_EQ(db.FieldValue(0x0100000B, FIELD_BOSS), 0u); // high byte set
    EXPECT_EQ(db.recordOfKey(0xFFFFFFFF), nullptr);
}

TEST(MapDatabase, SaveAndLoadRoundTrip)
{
    TempDir dir;
    MapDatabase db;
    // Keys at the first, a middle and the very last position of the image.
    db.StoreMap(0, 0, *mapdbtest::generateKey(0, 0));
    db.StoreMap(6, 0x1234, *mapdbtest::generateKey(6, 0x1234));
    db.StoreMap(11, 0xFFFF, *mapdbtest::generateKey(11, 0xFFFF));
    const auto path = dir / "mapdata.bin";
    ASSERT_TRUE(db.Save(path));
    const std::string file = mapdbtest::readFile(path);
    ASSERT_EQ(file.size(), MAPDB_FILE_SIZE);
    EXPECT_EQ(0, std::memcmp(file.data(), db.bytes().data(), MAPDB_FILE_SIZE));

    MapDatabase loaded;
    EXPECT_FALSE(loaded.isLoaded());
    ASSERT_TRUE(loaded.Load(path));
    EXPECT_TRUE(loaded.isLoaded());
    EXPECT_EQ(0, std::memcmp(loaded.bytes().data(), db.bytes().data(), MAPDB_FILE_SIZE));
    // Nothing but the database itself is left in the directory.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(MapDatabase, ShortFileLoadsAsFarAsItGoes)
{
    TempDir dir;
    MapDatabase full;
    // Four records are built but only two and a half of them are written to the file.
    for (std::uint32_t seed = 0; seed < 4; ++seed)
        full.StoreMap(0, seed, *mapdbtest::generateKey(0, seed));
    const auto path = dir / "mapdata.bin";
    // Two whole records and half of the third.
    mapdbtest::writeFile(
        path, std::string(reinterpret_cast<const char*>(full.bytes().data()), 2 * MAPDB_RECORD_SIZE + 8));

    MapDatabase db;
    ASSERT_TRUE(db.Load(path));
    EXPECT_TRUE(db.isLoaded());
    // 2 * 17 + 8 = 42 bytes cover two whole records and the first 8 bytes of the third.
    EXPECT_EQ(0, std::memcmp(&db.RecordAt(0, 0), &full.RecordAt(0, 0), 2 * MAPDB_RECORD_SIZE + 8));
    EXPECT_EQ(0, std::memcmp(&db.RecordAt(0, 2), &full.RecordAt(0, 2), 8));
    // Everything past the file's length stays zero. A short file is loaded as far as it goes and
    // still counts as loaded.
    const auto rest = db.bytes().subspan(2 * MAPDB_RECORD_SIZE + 8);
    EXPECT_TRUE(std::all_of(rest.begin(), rest.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST(MapDatabase, MissingFileLeavesTheLoadedFlag)
{
    TempDir dir;
    MapDatabase db;
    // A failed Load returns false and leaves the loaded flag unchanged, whether it was false or
    // true.
    EXPECT_FALSE(db.Load(dir / "absent.bin"));
    EXPECT_FALSE(db.isLoaded());
    db.setLoaded(true);
    EXPECT_FALSE(db.Load(dir / "absent.bin"));
    EXPECT_TRUE(db.isLoaded());
}

TEST(MapDatabase, ADirectoryOrAFifoNamedLikeTheFileIsNoDatabase)
{
    TempDir dir;
    std::filesystem::create_directory(dir / "mapdata.bin");
    MapDatabase db;
    EXPECT_FALSE(db.Load(dir / "mapdata.bin"));
    EXPECT_FALSE(db.isLoaded());

    // A FIFO without a writer would block an ordinary open for ever.
    const std::filesystem::path fifo = dir / "fifo.bin";
    // POSIX mkfifo creates a named pipe with owner-only read and write. Load must refuse it rather
    // than open it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    EXPECT_FALSE(db.Load(fifo));
    EXPECT_FALSE(db.isLoaded());
}

TEST(MapDatabase, SaveIntoAMissingDirectoryFails)
{
    TempDir dir;
    MapDatabase db;
    EXPECT_FALSE(db.Save(dir / "no-such-dir" / "mapdata.bin"));
}

// A save that fails half way (the file-size limit cuts the write short) leaves the old
// database file as it was and no temporary file behind.
TEST(MapDatabase, FailedSaveKeepsTheOldFile)
{
    TempDir dir;
    const auto path = dir / "mapdata.bin";
    const std::string old = "the previous database";
    mapdbtest::writeFile(path, old);

    MapDatabase db;
    db.StoreMap(3, 3, *mapdbtest::generateKey(3, 3));

    // The limit is set to 1 MiB, well under the 13369344-byte image. Ignoring SIGXFSZ keeps the
    // process alive, and a write past the limit then fails instead.
    rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 1 << 20;
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // Save's result converts to bool and also offers ok().
    const bool ok = db.Save(path).ok();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(ok);
    EXPECT_EQ(mapdbtest::readFile(path), old);
    // The only entry left is the old database file. No temporary file remains.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

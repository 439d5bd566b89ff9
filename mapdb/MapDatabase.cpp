/*
 * Turns generated maps into the 17-byte records of the in-memory database and moves the whole
 * record image to and from disk. Load reads the file straight into the record buffer. Save writes
 * bytes() through fileutil::saveFile. StoreMap puts one record at its class * 65536 + seed
 * position. FieldValue reads a single field of a result key for the list, the sort and the CSV.
 */
#include "mapdb/MapDatabase.h"

#include "mapgen/MapTables.h"
#include "mapgen/TreasureMap.h"
#include "platform/AtomicFile.h"
#include "platform/RegularFile.h"

#include <cstdio>
#include <string_view>

namespace mapdb {

// Forwards to maptables::word3Index; FieldValue and the search both reach it through this name.
int word3Index(int group, int mapType) { return maptables::word3Index(group, mapType); }

}

MapRecord makeMapRecord(const TreasureMap& map)
{
    MapRecord r {};
    r.mapFlags = map.mapFlags;
    r.boss = map.boss;
    r.enemyRank = map.enemyRank;
    r.floorCount = map.floorCount;
    r.mapType = map.mapType;
    r.word1 = map.word1;
    r.word2 = map.word2;
    r.word3 = map.word3;
    r.level = map.level;
    // total adds the ten counts; the cast on storing keeps the sum modulo 256, so counts summing
    // to 300 store 44.
    int total = 0;
    for (int chestRank = 1; chestRank <= CHEST_RANK_COUNT; ++chestRank) {
        const int count = map.chestCounts[static_cast<std::size_t>(chestRank - 1)];
        r.setChestCount(chestRank, count);
        total += count;
    }
    r.chestTotal = static_cast<std::uint8_t>(total);
    // Little-endian split that singleMonster() reverses: id 0x1234 stores 0x34 here and 0x12 in
    // the high byte.
    r.singleMonsterLow = static_cast<std::uint8_t>(map.singleMonster & 0xFF);
    r.singleMonsterHigh = static_cast<std::uint8_t>(map.singleMonster >> 8);
    return r;
}

// Value-initialised records make the buffer of 786432 records all zero until a load or build fills
// it.
MapDatabase::MapDatabase()
    : m_records(mapdb::MAPDB_KEY_COUNT, MapRecord {})
{
}

bool MapDatabase::Load(const std::filesystem::path& path)
{
    // Only a regular file is a database: a directory or a FIFO of that name is missing (and is
    // never waited on).
    std::FILE* f = fileutil::openRegularFileStream(path);
    if (!f)
        return false;
    // The blocks lie one after the other in memory as in the file, so reading up to a
    // block per class in class order is one read of up to the whole image.
    auto* out = reinterpret_cast<char*>(m_records.data());
    std::size_t done = 0;
    while (done < mapdb::MAPDB_FILE_SIZE) {
        const std::size_t n = std::fread(out + done, 1, mapdb::MAPDB_FILE_SIZE - done, f);
        // End of file or a read error stops the loop; records past the bytes read keep their
        // previous contents.
        if (n == 0)
            break;
        done += n;
    }
    std::fclose(f);
    // A file shorter than the image, even an empty one, still marks the database loaded.
    m_loaded = true;
    return true;
}

fileutil::SaveResult MapDatabase::Save(const std::filesystem::path& path) const
{
    const std::span<const std::uint8_t> image = bytes();
    return fileutil::saveFile(path, std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
}

void MapDatabase::StoreMap(int rankClass, std::uint32_t seed, const TreasureMap& map)
{
    // Only the one element of this key is written, so threads storing different keys never share a
    // record.
    m_records[mapdb::recordIndex(rankClass, seed)] = makeMapRecord(map);
}

std::uint32_t MapDatabase::FieldValue(std::uint32_t key, int code) const
{
    using namespace mapdb;
    // Class and seed are decoded from the key before any record lookup, so these two codes give a
    // value even for a key that recordOfKey rejects.
    if (code == FIELD_CLASS)
        return static_cast<std::uint32_t>(keyClass(key));
    if (code == FIELD_SEED)
        return keySeed(key);
    const MapRecord* r = recordOfKey(key);
    if (!r)
        return 0;
    switch (code) {
    case FIELD_BOSS:
        return r->boss;
    case FIELD_ENEMY_RANK:
        return r->enemyRank;
    case FIELD_FLOOR_COUNT:
        return r->floorCount;
    case FIELD_MAP_TYPE:
        return r->mapType;
    case FIELD_WORD1:
        return r->word1;
    case FIELD_WORD2:
        return r->word2;
    case FIELD_WORD3_GROUP:
        return r->word3;
    case FIELD_LEVEL:
        return r->level;
    case FIELD_NO_ENEMIES:
        return r->mapFlags & 1u;
    case FIELD_ONLY_ONE:
        return (r->mapFlags >> 1) & 1u;
    case FIELD_REDUCED:
        return (r->mapFlags >> 2) & 1u;
    case FIELD_CHEST_TOTAL:
        return r->chestTotal;
    case FIELD_WORD3_INDEX:
        return static_cast<std::uint32_t>(word3Index(r->word3, r->mapType));
    case FIELD_SINGLE_MONSTER:
        return static_cast<std::uint32_t>(r->singleMonster());
    default:
        // Chest codes map to chest rank code - 9: FIELD_CHEST_I (10) reads rank 1 and
        // FIELD_CHEST_S (19) reads rank 10.
        if (code >= FIELD_CHEST_I && code <= FIELD_CHEST_S)
            return static_cast<std::uint32_t>(r->chestCount(code - FIELD_CHEST_I + 1));
        return 0;
    }
}

#pragma once

#include "mapdb/MapRecord.h"
#include "platform/AtomicFile.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

struct TreasureMap;

namespace mapdb {

// Field codes of FieldValue: what the list columns, the sort and the CSV read from a
// result key.
enum FieldCode : int
{
    FIELD_CLASS = 0,
    FIELD_SEED = 1,
    FIELD_BOSS = 2,
    FIELD_ENEMY_RANK = 3,
    FIELD_FLOOR_COUNT = 4,
    FIELD_MAP_TYPE = 5,
    FIELD_WORD1 = 6,
    FIELD_WORD2 = 7,
    FIELD_WORD3_GROUP = 8,
    FIELD_LEVEL = 9,
    FIELD_CHEST_I = 10, // 10..19: the count of chests of chest rank code - 9
    FIELD_CHEST_H = 11,
    FIELD_CHEST_G = 12,
    FIELD_CHEST_F = 13,
    FIELD_CHEST_E = 14,
    FIELD_CHEST_D = 15,
    FIELD_CHEST_C = 16,
    FIELD_CHEST_B = 17,
    FIELD_CHEST_A = 18,
    FIELD_CHEST_S = 19,
    FIELD_NO_ENEMIES = 20, // floor flag bit 0
    FIELD_ONLY_ONE = 21, // floor flag bit 1
    FIELD_REDUCED = 22, // floor flag bit 2
    FIELD_CHEST_TOTAL = 23,
    FIELD_WORD3_INDEX = 24, // 1..24 in the list of distinct third words, 0 outside the table
    FIELD_SINGLE_MONSTER = 25,
};

// Index 1..24 of the third name word of (group 1..8, map type 1..5) in the list of 24
// distinct third words; 0 for anything outside the table (an all-zero record).
int word3Index(int group, int mapType);

}

// Every map the game can make, one record per rank class and seed, held whole in memory
// (12 blocks of 65536 records, in file order). One program-wide instance; the buffer is
// allocated zero-filled on construction and kept for the run.
class MapDatabase
{
public:
    MapDatabase();

    MapDatabase(MapDatabase&&) noexcept = default;
    MapDatabase& operator=(MapDatabase&&) noexcept = default;
    MapDatabase(const MapDatabase&) = default;
    MapDatabase& operator=(const MapDatabase&) = default;

    // Reads the file as far as it goes into the blocks in class order (a short file leaves
    // the rest as it was, all zero in a fresh database) and marks the database loaded.
    // A file that cannot be opened returns false and leaves everything unchanged.
    bool Load(const std::filesystem::path& path);

    // Writes the whole image (13,369,344 bytes) to a temporary file and renames it over
    // path, so a failure leaves the previous file intact (see fileutil::saveFile); a failure
    // carries the system's reason.
    [[nodiscard]] fileutil::SaveResult Save(const std::filesystem::path& path) const;

    const MapRecord& RecordAt(int rankClass, std::uint32_t seed) const
    {
        return m_records[mapdb::recordIndex(rankClass, seed)];
    }

    // Fills the record of (rankClass, seed) from a generated map. Threads may store into
    // different records at the same time.
    void StoreMap(int rankClass, std::uint32_t seed, const TreasureMap& map);

    // The value of field code `code` for a result key; 0 for unknown codes and for keys
    // outside the database.
    std::uint32_t FieldValue(std::uint32_t key, int code) const;

    bool isLoaded() const { return m_loaded; }
    void setLoaded(bool loaded) { m_loaded = loaded; }

    // The file image: all records in file order.
    std::span<const MapRecord> records() const { return m_records; }
    std::span<const std::uint8_t> bytes() const
    {
        return { reinterpret_cast<const std::uint8_t*>(m_records.data()), mapdb::MAPDB_FILE_SIZE };
    }

    // Record of a result key, nullptr when the key names no record.
    const MapRecord* recordOfKey(std::uint32_t key) const
    {
        if ((key >> 24) != 0 || mapdb::keyClass(key) >= mapdb::MAPDB_CLASS_COUNT)
            return nullptr;
        return &m_records[mapdb::recordIndex(mapdb::keyClass(key), mapdb::keySeed(key))];
    }

private:
    std::vector<MapRecord> m_records;
    bool m_loaded = false;
};

// Fills one record from a generated map, byte by byte as the file stores it.
MapRecord makeMapRecord(const TreasureMap& map);

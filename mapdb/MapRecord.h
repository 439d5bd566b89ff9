#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

// The summary of one generated map as the database file stores it: 17 bytes, no padding,
// the single-monster id little-endian. The record holds neither the rank nor the seed;
// both follow from its position in the file.
struct MapRecord
{
    std::uint8_t mapFlags; // OR of the floor flags of all floors (bits 0..2)
    std::uint8_t boss; // 1..12
    std::uint8_t enemyRank; // 1..9
    std::uint8_t floorCount; // 2..16
    std::uint8_t mapType; // 1..5
    std::uint8_t word1; // 1..16
    std::uint8_t word2; // 1..16
    std::uint8_t word3; // group of the third name word, 1..8
    std::uint8_t level; // 1..99
    // Chest counts, nibble n = chest rank n + 1 (I, H, ..., A, S): nibble n lies in
    // chestNibbles[n / 2], in the low four bits when n is even.
    std::uint8_t chestNibbles[5];
    std::uint8_t chestTotal; // sum of the ten counts, modulo 256
    std::uint8_t singleMonsterLow;
    std::uint8_t singleMonsterHigh;

    // Count of chests of chest rank 1 (I) .. 10 (S).
    constexpr int chestCount(int chestRank) const
    {
        const int n = chestRank - 1;
        const std::uint8_t b = chestNibbles[n / 2];
        return (n % 2 == 0) ? (b & 0x0F) : (b >> 4);
    }

    constexpr void setChestCount(int chestRank, int count)
    {
        const int n = chestRank - 1;
        std::uint8_t& b = chestNibbles[n / 2];
        const auto v = static_cast<std::uint8_t>(count & 0x0F);
        b = (n % 2 == 0) ? static_cast<std::uint8_t>((b & 0xF0) | v) : static_cast<std::uint8_t>((b & 0x0F) | (v << 4));
    }

    constexpr int singleMonster() const { return singleMonsterLow | (singleMonsterHigh << 8); }

    // The three floor flags of mapFlags, each 0 or 1: a floor without monsters (bit 0), a
    // floor with exactly one kind left (bit 1), a floor whose kinds were cut off (bit 2).
    constexpr int noEnemiesFlag() const { return mapFlags & 1; }
    constexpr int onlyOneFlag() const { return (mapFlags >> 1) & 1; }
    constexpr int reducedFlag() const { return (mapFlags >> 2) & 1; }

    // The record stored at `bytes` (17 bytes of a file image, in file order).
    static MapRecord fromBytes(std::span<const std::uint8_t, 17> bytes)
    {
        MapRecord r;
        std::memcpy(&r, bytes.data(), sizeof r);
        return r;
    }
};

static_assert(sizeof(MapRecord) == 17, "the database file packs records without padding");
static_assert(alignof(MapRecord) == 1);

// Where each field lies in the 17 bytes, for code that tests or reads raw record bytes.
namespace mapdb {
inline constexpr std::size_t RECORD_MAP_FLAGS = offsetof(MapRecord, mapFlags); // 0
inline constexpr std::size_t RECORD_BOSS = offsetof(MapRecord, boss); // 1
inline constexpr std::size_t RECORD_ENEMY_RANK = offsetof(MapRecord, enemyRank); // 2
inline constexpr std::size_t RECORD_FLOOR_COUNT = offsetof(MapRecord, floorCount); // 3
inline constexpr std::size_t RECORD_MAP_TYPE = offsetof(MapRecord, mapType); // 4
inline constexpr std::size_t RECORD_WORD1 = offsetof(MapRecord, word1); // 5
inline constexpr std::size_t RECORD_WORD2 = offsetof(MapRecord, word2); // 6
inline constexpr std::size_t RECORD_WORD3 = offsetof(MapRecord, word3); // 7
inline constexpr std::size_t RECORD_LEVEL = offsetof(MapRecord, level); // 8
inline constexpr std::size_t RECORD_CHEST_NIBBLES = offsetof(MapRecord, chestNibbles); // 9..13
inline constexpr std::size_t RECORD_CHEST_TOTAL = offsetof(MapRecord, chestTotal); // 14
inline constexpr std::size_t RECORD_SINGLE_MONSTER = offsetof(MapRecord, singleMonsterLow); // 15..16

// The byte of the chest-count nibble of chest rank 1 (I) .. 10 (S), and its shift in it.
constexpr std::size_t chestCountByte(int chestRank)
{
    return RECORD_CHEST_NIBBLES + static_cast<std::size_t>(chestRank - 1) / 2;
}
constexpr int chestCountShift(int chestRank) { return ((chestRank - 1) % 2) * 4; }

// Chest ranks as the record counts them (I lowest, S highest).
inline constexpr int CHEST_RANK_I = 1;
inline constexpr int CHEST_RANK_S = 10;
}

namespace mapdb {

inline constexpr int MAPDB_CLASS_COUNT = 12;
inline constexpr std::uint32_t MAPDB_SEED_COUNT = 0x10000;
inline constexpr std::uint32_t MAPDB_KEY_COUNT = MAPDB_CLASS_COUNT * MAPDB_SEED_COUNT; // 786432 = 0xC0000
inline constexpr std::size_t MAPDB_RECORD_SIZE = sizeof(MapRecord);
inline constexpr std::size_t MAPDB_BLOCK_SIZE = MAPDB_SEED_COUNT * MAPDB_RECORD_SIZE; // 0x110000
inline constexpr std::size_t MAPDB_FILE_SIZE = MAPDB_CLASS_COUNT * MAPDB_BLOCK_SIZE; // 13,369,344
inline constexpr const char* MAPDB_FILE_NAME = "mapdata.bin";

// Result key: bits 0..7 the rank class, bits 8..23 the seed, bits 24..31 zero.
constexpr std::uint32_t makeResultKey(int rankClass, std::uint32_t seed)
{
    return ((seed & 0xFFFF) << 8) | static_cast<std::uint32_t>(rankClass & 0xFF);
}
constexpr int keyClass(std::uint32_t key) { return static_cast<int>(key & 0xFF); }
constexpr std::uint32_t keySeed(std::uint32_t key) { return (key >> 8) & 0xFFFF; }

// Position of a record in the file, counted in records: class * 65536 + seed.
constexpr std::uint32_t recordIndex(int rankClass, std::uint32_t seed)
{
    return static_cast<std::uint32_t>(rankClass) * MAPDB_SEED_COUNT + seed;
}

// Byte offset of the record of (class, seed) in the file: (class * 65536 + seed) * 17.
constexpr std::size_t recordOffset(int rankClass, std::uint32_t seed)
{
    return static_cast<std::size_t>(recordIndex(rankClass, seed & 0xFFFF)) * MAPDB_RECORD_SIZE;
}

// The record of (class, seed) in a file image of MAPDB_FILE_SIZE bytes (a shorter image
// gives an all-zero record for the keys it does not reach).
inline MapRecord recordInImage(std::span<const std::uint8_t> image, int rankClass, std::uint32_t seed)
{
    const std::size_t offset = recordOffset(rankClass, seed);
    if (rankClass < 0 || rankClass >= MAPDB_CLASS_COUNT || offset + MAPDB_RECORD_SIZE > image.size())
        return MapRecord {};
    return MapRecord::fromBytes(image.subspan(offset).first<MAPDB_RECORD_SIZE>());
}

}

#pragma once

#include <cstddef>
#include <cstdint>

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
};

static_assert(sizeof(MapRecord) == 17, "the database file packs records without padding");
static_assert(alignof(MapRecord) == 1);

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

}

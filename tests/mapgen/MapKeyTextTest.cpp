#include "mapgen/MapKeyText.h"

#include <gtest/gtest.h>

#include <optional>

TEST(MapKeyText, ComputeCommandReadsRankAndSeed)
{
    struct Case
    {
        const char* rank;
        const char* seed;
        bool valid;
        int rankByte;
        std::uint32_t seedValue;
    };
    for (const Case& c : { Case { "B7", "3CA2", true, 0xB7, 0x3CA2 }, Case { "01", "0", false, 0x01, 0 },
             Case { "F9", "0", false, 0xF9, 0 }, Case { "F8", "0", true, 0xF8, 0 }, Case { "02", "0", true, 0x02, 0 },
             Case { "xyz", "10", true, 0x02, 0x10 }, Case { "1B7", "zz", true, 0xB7, 0 },
             Case { "8D", "12345", true, 0x8D, 0x12345 } }) {
        const mapkey::MapKeyEntry key = mapkey::parseMapKey(c.rank, c.seed);
        EXPECT_EQ(key.rankValid, c.valid) << c.rank;
        EXPECT_EQ(key.rank, c.rankByte) << c.rank;
        EXPECT_EQ(key.seed, c.seedValue) << c.seed;
    }
}

// The pairs the map window's rank and seed boxes are typed with: an invalid rank is the rank
// message, a longer rank keeps its last two digits, a seed is read whole or as 0.
TEST(MapKeyText, TheWindowsBoxesReadAsTheComputeCommandReadsThem)
{
    struct Case
    {
        const char* rank;
        const char* seed;
        int expectedRank; // 0: the rank message
        std::uint32_t expectedSeed;
    };
    const Case cases[] = {
        { "01", "3CA2", 0, 0 },
        { "F9", "3CA2", 0, 0 },
        { "F8", "3CA2", 0xF8, 0x3CA2 },
        { "02", "3CA2", 0x02, 0x3CA2 },
        { "1B7", "3CA2", 0xB7, 0x3CA2 },
        { "xyz", "3CA2", 0x02, 0x3CA2 },
        { "B7", "12345", 0xB7, 0x12345 },
        { "B7", "", 0xB7, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rank) + " " + c.seed);
        const mapkey::MapKeyEntry key = mapkey::parseMapKey(c.rank, c.seed);
        EXPECT_EQ(key.rankValid, c.expectedRank != 0);
        if (c.expectedRank != 0) {
            EXPECT_EQ(key.rank, c.expectedRank);
            EXPECT_EQ(key.seed, c.expectedSeed);
        }
    }
}

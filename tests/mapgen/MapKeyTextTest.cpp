#include "mapgen/MapKeyText.h"

#include <gtest/gtest.h>

#include <optional>

TEST(MapKeyText, ScanHexReadsLikeScanf)
{
    struct Case {
        const char* text;
        std::optional<std::uint32_t> value;
    };
    for (const Case& c : { Case { "3CA2", 0x3CA2 }, Case { "  b7", 0xB7 }, Case { "1B7xyz", 0x1B7 },
             Case { "xyz", std::nullopt }, Case { "", std::nullopt }, Case { "-1", 0xFFFFFFFF },
             Case { "+10", 0x10 }, Case { "0x1F", 0x1F }, Case { "12345", 0x12345 },
             Case { "123456789", 0x23456789 } }) {
        EXPECT_EQ(mapkey::scanHex(c.text), c.value) << c.text;
    }
    EXPECT_EQ(mapkey::scanDecimal(" -12x"), -12);
    EXPECT_EQ(mapkey::scanDecimal("x12"), std::nullopt);
}

TEST(MapKeyText, ComputeCommandReadsRankAndSeed)
{
    struct Case {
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

#pragma once

#include "gamerng/GameRng.h"
#include "mapgen/MapLimits.h"

#include <array>
#include <cstdint>

enum CellValue : std::uint8_t
{
    CELL_FLOOR = 0,
    CELL_WALL = 1,
    CELL_CORRIDOR = 2,
    CELL_PARTITION = 3,
    CELL_UP = 4,
    CELL_DOWN = 5,
    CELL_CHEST = 6,
    CELL_DOOR = 8,
};

enum FloorFlag : std::uint8_t
{
    FLOOR_NO_ENEMIES = 1,
    FLOOR_ONLY_ONE = 2,
    FLOOR_REDUCED = 4,
};

inline constexpr int MAX_LIST = 8;
// A floor's enemy list ends at its ElistOfs; every position of its enemy-table row takes
// ENEMY_SLOT_BYTES, and positions that would end beyond ENEMY_LIST_LIMIT are dropped.
inline constexpr std::uint32_t ENEMY_LIST_LIMIT = 0x2BD0;
inline constexpr std::uint32_t ENEMY_SLOT_BYTES = 20;

struct MapPoint
{
    std::uint8_t x = 0;
    std::uint8_t y = 0;
};

struct MapRoom
{
    std::uint8_t x0, y0, x1, y1;
    // Door points in the game's order; (0, 0) is absent.
    MapPoint left1, left2, right1, right2, top1, top2, bottom1, bottom2;
};

struct MapArea
{
    std::uint8_t x0, y0, x1, y1;
    std::uint8_t rowCut;
    std::uint8_t columnCut;
    std::uint8_t room; // index into MapFloor::rooms
};

struct MapSplit
{
    std::uint8_t x0, y0, x1, y1;
    std::uint8_t first; // area above or left of the line
    std::uint8_t second; // area below or right of it
    std::uint8_t orientation; // 1 row cut, 2 column cut
};

struct MapFloor
{
    std::uint8_t number;
    std::uint8_t bigRoomUsed;
    std::uint8_t width, height;
    std::uint8_t upX, upY;
    std::uint8_t downX, downY;
    std::uint8_t chestCount;
    std::array<std::uint8_t, MAX_CHESTS> chestRank;
    std::array<MapPoint, MAX_CHESTS> chestPos;
    std::uint8_t areaCount, splitCount, roomCount;
    std::array<MapArea, 16> areas;
    std::array<MapSplit, 16> splits;
    std::array<MapRoom, 16> rooms;
    // grid[y][x]. Typed as the 8-bit cell enum rather than a plain byte, so that writes to
    // the grid are not assumed to alias the generator's state (keeps the hot loop in registers).
    CellValue grid[GRID_SIDE][GRID_SIDE];

    // Enemy list of the floor.
    std::uint8_t floorRank;
    std::uint8_t listCount;
    std::uint8_t openCells;
    std::uint8_t openEdges;
    std::uint32_t ElistOfs;
    std::uint8_t floorFlags;
    std::uint8_t presentCount;
    std::array<std::uint16_t, MAX_LIST> present;

    std::uint8_t cell(int x, int y) const { return grid[y][x]; }
    static_assert(sizeof(CellValue) == 1);
};

// The generated map of one key. Fixed-size; generate() overwrites it in place and
// allocates nothing. Floors beyond floorCount keep stale contents and are never read.
struct TreasureMap
{
    std::uint8_t rank;
    std::uint32_t seed;
    std::uint8_t boss;
    std::uint8_t floorCount;
    std::uint8_t enemyRank;
    std::uint8_t mapType;
    std::uint8_t level;
    std::uint8_t word1;
    std::uint8_t word2;
    std::uint8_t word3;
    char name[33]; // Shift_JIS, zero-terminated
    std::array<MapFloor, MAX_FLOORS> floors;
    std::array<std::uint8_t, CHEST_RANK_COUNT> chestCounts;
    std::uint8_t mapFlags;
    std::uint16_t singleMonster;

    // A floor's layout depends only on the seed and the floor number, so the maps of one seed
    // share it across all ranks. generate() keeps the layouts it built and, for the same seed,
    // rebuilds only what the rank changes (enemy lists, chest ranks): generating the ranks of
    // one seed in a row costs little more than one map. Whoever edits a floor's layout by hand
    // must call forgetLayouts().
    std::uint32_t layoutSeed = 0;
    std::uint8_t layoutFloors = 0; // floors 1..layoutFloors hold the layouts of layoutSeed

    // rank must lie in 2..248.
    void generate(GameRng& rng, std::uint8_t rank, std::uint32_t seed);
    void forgetLayouts() { layoutFloors = 0; }

    // Item names (Shift_JIS) of the chests of floor floorIndex (0-based) opened at time t,
    // in chest order; returns the number of chests. Reseeds rng; changes nothing in the map.
    int chestContentsAt(GameRng& rng, int floorIndex, std::int32_t t, const char* items[MAX_CHESTS]) const;

    const MapFloor& floor(int number) const { return floors[static_cast<std::size_t>(number - 1)]; }
};

// The number of leading positions of the floor's enemy-table row that stay on the floor.
int enemyListCap(const MapFloor& floor);

// Row index (0..161) of the chest item table drawn for chest rank (1..10) by one
// scaled(100) value v (0..99). Shared by chestContentsAt and the chest timer.
int chestItemIndex(int chestRank, int v);

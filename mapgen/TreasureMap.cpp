#include "mapgen/TreasureMap.h"

#include "mapgen/MapTables.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

using namespace maptables;

namespace {

constexpr bool isWall(std::uint8_t v) { return v == CELL_WALL || v == CELL_PARTITION; }

// The up-stairs search is bounded by the game (100 tested candidates); the down-stairs
// retry is not. Real floors need well under a hundred rounds; this bound only guards
// against a floor that would never finish.
constexpr int STAIRS_ROUND_LIMIT = 1'000'000;

constexpr std::uint8_t REJECTED_PATTERNS[] = { 0x2E, 0x3A, 0x8B, 0x8E, 0xA3, 0xAB, 0xAE, 0xB8, 0xBA, 0xE2, 0xE8, 0xEA };

int floorSide(std::uint32_t seed, int j)
{
    const std::uint32_t s = seed + static_cast<std::uint32_t>(j);
    if (j <= 4)
        return static_cast<int>(s % 5 + 10);
    if (j <= 8)
        return static_cast<int>(s % 4 + 12);
    if (j <= 12)
        return static_cast<int>(s % 3 + 14);
    return 16;
}

// Bit x set when cell x of the row is open, that is not 1 or 3: (v | 2) != 3.
std::uint32_t openMask(const CellValue (&row)[GRID_SIDE])
{
#if defined(__SSE2__)
    const __m128i cells = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
    const __m128i wall = _mm_cmpeq_epi8(_mm_or_si128(cells, _mm_set1_epi8(2)), _mm_set1_epi8(3));
    return ~static_cast<std::uint32_t>(_mm_movemask_epi8(wall)) & 0xFFFF;
#elif defined(__wasm_simd128__)
    const v128_t cells = wasm_v128_load(row);
    const v128_t wall = wasm_i8x16_eq(wasm_v128_or(cells, wasm_i8x16_splat(2)), wasm_i8x16_splat(3));
    return ~wasm_i8x16_bitmask(wall) & 0xFFFF;
#else
    std::uint32_t mask = 0;
    for (int x = 0; x < GRID_SIDE; ++x)
        mask |= static_cast<std::uint32_t>((row[x] | 2) != 3) << x;
    return mask;
#endif
}

void fillWithWall(MapFloor& f)
{
#if defined(__SSE2__)
    const __m128i wall = _mm_set1_epi8(CELL_WALL);
    for (auto& row : f.grid)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row), wall);
#elif defined(__wasm_simd128__)
    const v128_t wall = wasm_i8x16_splat(CELL_WALL);
    for (auto& row : f.grid)
        wasm_v128_store(row, wall);
#else
    for (auto& row : f.grid)
        std::fill(std::begin(row), std::end(row), CELL_WALL);
#endif
}

class FloorBuilder
{
public:
    FloorBuilder(GameRng& rng, MapFloor& floor)
        : m_rng(rng)
        , m_floor(floor)
    {
    }

    void build(std::uint32_t seed, int number, int side)
    {
        MapFloor& f = m_floor;
        f.number = static_cast<std::uint8_t>(number);
        f.width = f.height = static_cast<std::uint8_t>(side);
        f.chestCount = 0;
        f.chestRank = {};
        f.chestPos = {};
        m_rng.setState(seed + static_cast<std::uint32_t>(number));
        fillWithWall(f);
        f.areaCount = 1;
        f.splitCount = 0;
        f.roomCount = 0;
        f.bigRoomUsed = 0;
        f.areas[0]
            = MapArea { 1, 1, static_cast<std::uint8_t>(side - 2), static_cast<std::uint8_t>(side - 2), 0, 0, 0 };
        cutArea(0);
        for (int a = 0; a < f.areaCount; ++a)
            placeRoom(a);
        for (int a = 0; a < f.areaCount; ++a)
            roughenRoom(a);
        for (int s = 0; s < f.splitCount; ++s)
            connectRooms(f.splits[static_cast<std::size_t>(s)]);
        for (int x = 0; x < side; ++x) {
            f.grid[0][x] = CELL_WALL;
            f.grid[side - 1][x] = CELL_WALL;
        }
        for (int y = 0; y < side; ++y) {
            f.grid[y][0] = CELL_WALL;
            f.grid[y][side - 1] = CELL_WALL;
        }
        placeStairs();
        if (number > 2)
            placeChests();
    }

private:
    CellValue& at(int x, int y) { return m_floor.grid[y][x]; }

    // Cuts an area in two along a row or a column, then cuts both halves the same way, in an
    // order a coin toss decides, until 15 areas exist or the pieces are too small.
    void cutArea(int index)
    {
        MapFloor& f = m_floor;
        if (f.areaCount >= 15)
            return;
        MapArea& area = f.areas[static_cast<std::size_t>(index)];
        bool alongRow;
        if (area.columnCut)
            alongRow = true;
        else if (area.rowCut)
            alongRow = false;
        else
            alongRow = m_rng.lowBit() == 0;

        const int newIndex = f.areaCount;
        MapArea& added = f.areas[static_cast<std::size_t>(newIndex)];
        MapSplit& split = f.splits[f.splitCount];
        if (alongRow) {
            const int h = area.y1 - area.y0 + 1;
            if (h < 7 || area.rowCut)
                return;
            const int y = area.y0 + 3 + m_rng.between(0, h - 7);
            for (int x = area.x0; x <= area.x1; ++x)
                at(x, y) = CELL_PARTITION;
            split = MapSplit { area.x0, static_cast<std::uint8_t>(y), area.x1, static_cast<std::uint8_t>(y),
                static_cast<std::uint8_t>(index), static_cast<std::uint8_t>(newIndex), 1 };
            added = MapArea { area.x0, static_cast<std::uint8_t>(y + 1), area.x1, area.y1, 0, 0, 0 };
            area.y1 = static_cast<std::uint8_t>(y - 1);
            area.rowCut = 1;
        } else {
            const int w = area.x1 - area.x0 + 1;
            if (w < 7 || area.columnCut)
                return;
            const int x = area.x0 + 3 + m_rng.between(0, w - 7);
            for (int y = area.y0; y <= area.y1; ++y)
                at(x, y) = CELL_PARTITION;
            split = MapSplit { static_cast<std::uint8_t>(x), area.y0, static_cast<std::uint8_t>(x), area.y1,
                static_cast<std::uint8_t>(index), static_cast<std::uint8_t>(newIndex), 2 };
            added = MapArea { static_cast<std::uint8_t>(x + 1), area.y0, area.x1, area.y1, 0, 0, 0 };
            area.x1 = static_cast<std::uint8_t>(x - 1);
            area.columnCut = 1;
        }
        f.areaCount += 1;
        f.splitCount += 1;
        if (m_rng.lowBit() != 0) {
            cutArea(index);
            cutArea(newIndex);
        } else {
            cutArea(newIndex);
            cutArea(index);
        }
    }

    // Places a room of drawn size and position inside the area, then its door points.
    void placeRoom(int index)
    {
        MapFloor& f = m_floor;
        MapArea& area = f.areas[static_cast<std::size_t>(index)];
        const int x0 = area.x0, y0 = area.y0, x1 = area.x1, y1 = area.y1;
        const int w = x1 - x0 + 1, h = y1 - y0 + 1;
        if (w < 3 || h < 3)
            return;
        int rx0, ry0, rx1, ry1;
        if (m_rng.between(0, 1) == 1) {
            rx0 = m_rng.between(x0, x0 + w / 3);
            ry0 = m_rng.between(y0, y0 + h / 3);
        } else {
            rx0 = m_rng.between(x0 + 1, x0 + w / 3);
            ry0 = m_rng.between(y0 + 1, y0 + h / 3);
        }
        if (m_rng.between(0, 1) == 1) {
            rx1 = m_rng.between(x0 + 2 * (w / 3), x1);
            ry1 = m_rng.between(y0 + 2 * (h / 3), y1);
        } else {
            rx1 = m_rng.between(x0 + 2 * (w / 3), x1 - 1);
            ry1 = m_rng.between(y0 + 2 * (h / 3), y1 - 1);
        }
        const int roomIndex = f.roomCount++;
        MapRoom& room = f.rooms[static_cast<std::size_t>(roomIndex)];
        room = MapRoom {};
        room.x0 = static_cast<std::uint8_t>(rx0);
        room.y0 = static_cast<std::uint8_t>(ry0);
        room.x1 = static_cast<std::uint8_t>(rx1);
        room.y1 = static_cast<std::uint8_t>(ry1);
        area.room = static_cast<std::uint8_t>(roomIndex);
        for (int y = ry0; y <= ry1; ++y) {
            for (int x = rx0; x <= rx1; ++x)
                at(x, y) = CELL_FLOOR;
        }
        placeDoorPoints(room);
    }

    MapPoint point(int x, int y) { return MapPoint { static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y) }; }

    void placeDoorPoints(MapRoom& r)
    {
        const int W = r.x1 - r.x0 + 1;
        if (W < 5) {
            r.top1 = point(m_rng.between(r.x0, r.x1), r.y0);
            r.bottom1 = point(m_rng.between(r.x0, r.x1), r.y1);
        } else {
            const int m = r.x0 + W / 2 - 1;
            r.top1 = point(m_rng.between(r.x0, m), r.y0);
            r.top2 = point(m_rng.between(m + 1, r.x1), r.y0);
            r.bottom1 = point(m_rng.between(r.x0, m), r.y1);
            r.bottom2 = point(m_rng.between(m + 1, r.x1), r.y1);
        }
        const int H = r.y1 - r.y0 + 1;
        if (H < 5) {
            r.left1 = point(r.x0, m_rng.between(r.y0, r.y1));
            r.right1 = point(r.x1, m_rng.between(r.y0, r.y1));
        } else {
            const int m = r.y0 + H / 2 - 1;
            r.left1 = point(r.x0, m_rng.between(r.y0, m));
            r.left2 = point(r.x0, m_rng.between(m + 1, r.y1));
            r.right1 = point(r.x1, m_rng.between(r.y0, m));
            r.right2 = point(r.x1, m_rng.between(m + 1, r.y1));
        }
        for (const MapPoint& p : { r.left1, r.left2, r.right1, r.right2, r.top1, r.top2, r.bottom1, r.bottom2 }) {
            if (p.x != 0 || p.y != 0)
                at(p.x, p.y) = CELL_DOOR;
        }
    }

    // Roughens the room: every edge cell of the room either grows outward or shrinks inward.
    // Each edge is walked along its cells; (dx, dy) points outward, (ix, iy) along the edge.
    void roughenRoom(int areaIndex)
    {
        MapFloor& f = m_floor;
        const MapArea& area = f.areas[static_cast<std::size_t>(areaIndex)];
        const MapRoom& r = f.rooms[area.room];
        const int hw = (r.x1 - r.x0 + 1) / 2;
        const int hh = (r.y1 - r.y0 + 1) / 2;
        bool big = false;
        if (f.bigRoomUsed == 0)
            big = m_rng.between(0, 15) == 0;
        int up, down, left, right;
        if (big) {
            up = r.y0 - 1;
            down = f.height - r.y1 - 1;
            left = r.x0 - 1;
            right = f.width - r.x1 - 1;
            f.bigRoomUsed = 1;
        } else {
            up = r.y0 - area.y0;
            down = area.y1 - r.y1;
            left = r.x0 - area.x0;
            right = area.x1 - r.x1;
        }

        // Top, bottom, left, right; along each edge in ascending order. The shrink test of the
        // right edge looks at the cell of row y in column y0 + 1, not at the cell beyond the
        // edge; the draws follow that test.
        roughenEdge<1, 0, 0, 1>(r.x0, r.y0, r.x1 - r.x0 + 1, up, hh, 0, -1);
        roughenEdge<1, 0, 0, -1>(r.x0, r.y1, r.x1 - r.x0 + 1, down, hh, 0, 1);
        roughenEdge<0, 1, 1, 0>(r.x0, r.y0, r.y1 - r.y0 + 1, left, hw, -1, 0);
        roughenEdge<0, 1, -1, 0>(r.x1, r.y0, r.y1 - r.y0 + 1, right, hw, r.y0 + 1 - r.x1, 0);
    }

    // One edge of a room: `count` cells from (x, y) stepping by (ax, ay); (dx, dy) points into
    // the room; the cell tested before a shrink lies at the edge cell plus (ox, oy).
    //
    // For each edge cell that is not wall the game flips a coin. Heads: the cell grows outward
    // by n = between(0, reach) cells (door points stay). Tails: unless the cell is a door point
    // or the tested cell is CELL_WALL or a door point, it shrinks inward by up to
    // n = between(0, half) cells, stopping at a door point, before a CELL_WALL one step further
    // in, or where a side neighbour is open while the cell beyond it is CELL_WALL.
    template <int ax, int ay, int dx, int dy>
    void roughenEdge(int x, int y, int count, int reach, int half, int ox, int oy)
    {
        constexpr int sx = dy != 0 ? 1 : 0, sy = dx != 0 ? 1 : 0; // across the walk
        for (int i = 0; i < count; ++i, x += ax, y += ay) {
            const std::uint8_t v = at(x, y);
            if (isWall(v))
                continue;
            if (m_rng.between(0, 1) == 1) {
                const int n = m_rng.between(0, reach);
                for (int j = 1; j <= n; ++j) {
                    CellValue& c = at(x - dx * j, y - dy * j);
                    c = c == CELL_DOOR ? CELL_DOOR : CELL_FLOOR;
                }
                continue;
            }
            if (v == CELL_DOOR)
                continue;
            const std::uint8_t o = at(x + ox, y + oy);
            if (o == CELL_WALL || o == CELL_DOOR)
                continue;
            const int n = m_rng.between(0, half);
            for (int j = 0; j < n; ++j) {
                const int px = x + dx * j, py = y + dy * j;
                if (at(px, py) == CELL_DOOR || at(px + dx, py + dy) == CELL_WALL
                    || (at(px + sx, py + sy) != CELL_WALL && at(px + sx + dx, py + sy + dy) == CELL_WALL)
                    || (at(px - sx, py - sy) != CELL_WALL && at(px - sx + dx, py - sy + dy) == CELL_WALL))
                    break;
                at(px, py) = CELL_WALL;
            }
        }
    }

    // Joins the rooms on both sides of a cut: a corridor from each of the two facing door
    // points of the first room to each of the second room's, each with a 1 in 8 chance of a spur.
    void connectRooms(const MapSplit& s)
    {
        const MapFloor& f = m_floor;
        const MapRoom& ra = f.rooms[f.areas[s.first].room];
        const MapRoom& rb = f.rooms[f.areas[s.second].room];
        const bool rowCut = s.orientation == 1;
        const MapPoint a1 = rowCut ? ra.bottom1 : ra.right1;
        const MapPoint a2 = rowCut ? ra.bottom2 : ra.right2;
        const MapPoint b1 = rowCut ? rb.top1 : rb.left1;
        const MapPoint b2 = rowCut ? rb.top2 : rb.left2;
        const MapPoint order[4][2] = { { a1, b1 }, { a2, b1 }, { a1, b2 }, { a2, b2 } };
        for (const auto& pair : order) {
            const bool spur = m_rng.between(0, 7) == 0;
            digCorridor(s, pair[0], pair[1], spur);
        }
    }

    void digCorridor(const MapSplit& s, MapPoint a, MapPoint b, bool spur)
    {
        if (a.x == 0 || a.y == 0 || b.x == 0 || b.y == 0)
            return;
        if (s.orientation == 1) {
            const int sy = s.y0;
            for (int y = a.y + 1; y <= sy; ++y)
                at(a.x, y) = CELL_CORRIDOR;
            for (int y = b.y - 1; y >= sy + 1; --y)
                at(b.x, y) = CELL_CORRIDOR;
            const int lo = std::min(a.x, b.x), hi = std::max(a.x, b.x);
            if (a.x != b.x) {
                for (int x = lo; x <= hi; ++x)
                    at(x, sy) = CELL_CORRIDOR;
            }
            if (spur) {
                extendSpur(hi + 1, sy, 1, 0);
                extendSpur(lo - 1, sy, -1, 0);
            }
        } else {
            const int sx = s.x0;
            for (int x = a.x + 1; x <= sx; ++x)
                at(x, a.y) = CELL_CORRIDOR;
            for (int x = b.x - 1; x >= sx + 1; --x)
                at(x, b.y) = CELL_CORRIDOR;
            const int lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
            if (a.y != b.y) {
                for (int y = lo; y <= hi; ++y)
                    at(sx, y) = CELL_CORRIDOR;
            }
            if (spur) {
                extendSpur(sx, hi + 1, 0, 1);
                extendSpur(sx, lo - 1, 0, -1);
            }
        }
    }

    // From (x, y) onward in direction (dx, dy), up to the grid's edge: when an open cell
    // is met, the wall cells before it become corridor; when none is met, nothing changes.
    void extendSpur(int x, int y, int dx, int dy)
    {
        int steps = 0;
        for (int cx = x, cy = y; cx >= 0 && cx < GRID_SIDE && cy >= 0 && cy < GRID_SIDE; cx += dx, cy += dy, ++steps) {
            if (!isWall(at(cx, cy))) {
                for (int j = 0; j < steps; ++j)
                    at(x + dx * j, y + dy * j) = CELL_CORRIDOR;
                return;
            }
        }
    }

    bool wallAt(int x, int y) { return isWall(at(x, y)); }

    bool blockedCorner(int x, int y)
    {
        const bool n = wallAt(x, y - 1), e = wallAt(x + 1, y), s = wallAt(x, y + 1), w = wallAt(x - 1, y);
        return (n && e) || (n && w) || (s && e) || (s && w);
    }

    std::uint8_t wallPattern(int x, int y)
    {
        if (wallAt(x, y))
            return 0xFF;
        std::uint8_t p = 0;
        if (wallAt(x - 1, y - 1))
            p |= 0x80;
        if (wallAt(x, y - 1))
            p |= 0x80 | 0x40 | 0x20;
        if (wallAt(x + 1, y - 1))
            p |= 0x20;
        if (wallAt(x + 1, y))
            p |= 0x20 | 0x10 | 0x08;
        if (wallAt(x + 1, y + 1))
            p |= 0x08;
        if (wallAt(x, y + 1))
            p |= 0x08 | 0x04 | 0x02;
        if (wallAt(x - 1, y + 1))
            p |= 0x02;
        if (wallAt(x - 1, y))
            p |= 0x02 | 0x01 | 0x80;
        return p;
    }

    bool rejectedPattern(int x, int y)
    {
        const std::uint8_t p = wallPattern(x, y);
        return std::find(std::begin(REJECTED_PATTERNS), std::end(REJECTED_PATTERNS), p) != std::end(REJECTED_PATTERNS);
    }

    const MapRoom& drawRoom(int& index)
    {
        index = m_rng.between(0, m_floor.roomCount - 1);
        return m_floor.rooms[static_cast<std::size_t>(index)];
    }

    // Places the up stairs on a drawn cell of a drawn room (rejecting, for the first 100
    // tries, blocked corners and rejected wall patterns), then the down stairs on another cell,
    // preferably in another room; a down-stairs cell on a blocked corner starts over.
    void placeStairs()
    {
        MapFloor& f = m_floor;
        int tries = 0;
        int sameRoomRedraws = 0;
        for (int round = 0;; ++round) {
            int ri;
            const MapRoom& r = drawRoom(ri);
            const int ux = m_rng.between(r.x0, r.x1);
            const int uy = m_rng.between(r.y0, r.y1);
            if (tries < 100 && (blockedCorner(ux, uy) || rejectedPattern(ux, uy))) {
                ++tries;
                continue;
            }
            at(ux, uy) = CELL_UP;
            f.upX = static_cast<std::uint8_t>(ux);
            f.upY = static_cast<std::uint8_t>(uy);

            int rj, dx, dy;
            do {
                drawRoom(rj);
                while (rj == ri && sameRoomRedraws < 25) {
                    ++sameRoomRedraws;
                    drawRoom(rj);
                }
                const MapRoom& r2 = f.rooms[static_cast<std::size_t>(rj)];
                dx = m_rng.between(r2.x0, r2.x1);
                dy = m_rng.between(r2.y0, r2.y1);
            } while (rj == ri && dx == ux && dy == uy);

            if (blockedCorner(dx, dy) && round < STAIRS_ROUND_LIMIT) {
                ++tries;
                continue;
            }
            at(dx, dy) = CELL_DOWN;
            f.downX = static_cast<std::uint8_t>(dx);
            f.downY = static_cast<std::uint8_t>(dy);
            return;
        }
    }

    // Places one to three chests on drawn cells of drawn rooms, never on stairs or on another
    // chest; floor 3 rejects its first 100 candidates.
    void placeChests()
    {
        MapFloor& f = m_floor;
        const int count = m_rng.between(1, 3);
        f.chestCount = static_cast<std::uint8_t>(count);
        int tries = 0;
        int placed = 0;
        while (placed < count) {
            int ri;
            const MapRoom& r = drawRoom(ri);
            const int x = m_rng.between(r.x0, r.x1);
            const int y = m_rng.between(r.y0, r.y1);
            const std::uint8_t v = at(x, y);
            if (tries < 100 && f.number == 3) {
                ++tries;
                continue;
            }
            if (v == CELL_CHEST)
                continue;
            if (v == CELL_UP || v == CELL_DOWN) {
                ++tries;
                continue;
            }
            at(x, y) = CELL_CHEST;
            f.chestPos[static_cast<std::size_t>(placed)] = point(x, y);
            ++placed;
        }
    }

    GameRng& m_rng;
    MapFloor& m_floor;
};

// The floor's open cells and the edges between two open cells (inner columns 1..14 of rows
// 1..14, with their neighbours above and to the left). They depend on the layout alone, so a
// layout reused for another rank keeps them.
void countOpenCells(MapFloor& f)
{
    // Rows 0..15 as bit masks of open cells (a cell is open unless it is 1 or 3, that is
    // unless (v | 2) == 3); the counts then take a few popcounts per row.
    std::uint32_t open[GRID_SIDE];
    for (int y = 0; y < GRID_SIDE; ++y)
        open[y] = openMask(f.grid[y]);
    constexpr std::uint32_t INNER = 0x7FFE; // columns 1..14
    int openCells = 0;
    int openEdges = 0;
    for (int y = 1; y <= 14; ++y) {
        const std::uint32_t row = open[y] & INNER;
        openCells += std::popcount(row);
        openEdges += std::popcount(row & open[y - 1]) + std::popcount(row & (open[y] << 1));
    }
    f.openCells = static_cast<std::uint8_t>(openCells);
    f.openEdges = static_cast<std::uint8_t>(openEdges);
}

// The floor's remaining monster kinds, from its open cells (countOpenCells) and the sizes of
// its row.
void computeEnemyList(TreasureMap& map, MapFloor& f)
{
    f.floorRank = static_cast<std::uint8_t>(map.enemyRank + (f.number - 1) / 4);
    const EnemyRow& row = ENEMY_TABLE[TERRAIN_GROUP[map.mapType]][f.floorRank - 1];
    f.listCount = row.count;

    // The offset grows with the floor's open cells and edges and with the row's monsters.
    constexpr std::int32_t ELIST_BASE = 0x1320; // the offset of a floor without open cells
    constexpr std::int32_t ELIST_CELL_BYTES = 16; // added per open cell
    constexpr std::int32_t ELIST_EDGE_BYTES = 8; // added per open edge, twice
    constexpr std::int32_t ELIST_CELL_ROOM = 0x1020; // past this much cell and edge bytes, the first edge term shrinks
    constexpr std::int32_t ELIST_HEADER_BYTES = 4; // added once
    constexpr std::int32_t ELIST_MONSTER_BYTES = 8; // added per monster of the row on top of its size value
    const std::int32_t cells = f.openCells;
    const std::int32_t edges = f.openEdges;
    std::int32_t e = ELIST_BASE + ELIST_CELL_BYTES * cells;
    const std::int32_t d = ELIST_CELL_ROOM - (ELIST_CELL_BYTES * cells + ELIST_EDGE_BYTES * edges);
    // Past the room the first three terms stay at ELIST_BASE + ELIST_CELL_ROOM - 8 (0x2338).
    if (d < 0)
        e += ELIST_EDGE_BYTES * (edges + d / 8 - 1);
    else
        e += ELIST_EDGE_BYTES * edges;
    e += ELIST_HEADER_BYTES;
    e += ELIST_EDGE_BYTES * edges;
    e += static_cast<std::int32_t>(ENEMY_SLOT_BYTES) * row.count;
    for (int k = 0; k < row.count; ++k)
        e += monsterSize(row.ids[k]) + ELIST_MONSTER_BYTES;
    f.ElistOfs = static_cast<std::uint32_t>(e);

    const int cap = enemyListCap(f);
    int present = 0;
    int cut = 0;
    f.present = {};
    for (int k = 0; k < row.count; ++k) {
        const std::uint16_t id = row.ids[k];
        // Chest monsters keep their position k but never remain on the floor.
        if (isChestMonster(id))
            continue;
        if (k < cap)
            f.present[static_cast<std::size_t>(present++)] = id;
        else
            ++cut;
    }
    f.presentCount = static_cast<std::uint8_t>(present);
    f.floorFlags = 0;
    if (present == 0)
        f.floorFlags = FLOOR_NO_ENEMIES;
    else if (present == 1)
        f.floorFlags = FLOOR_ONLY_ONE;
    else if (cut > 0)
        f.floorFlags = FLOOR_REDUCED;
    if (present == 1)
        map.singleMonster = f.present[0];
    map.mapFlags |= f.floorFlags;
}

}

int enemyListCap(const MapFloor& floor)
{
    if (floor.ElistOfs > ENEMY_LIST_LIMIT)
        return 0;
    return static_cast<int>((ENEMY_LIST_LIMIT - floor.ElistOfs) / ENEMY_SLOT_BYTES);
}

void TreasureMap::generate(GameRng& rng, std::uint8_t rankValue, std::uint32_t seedValue)
{
    rank = rankValue;
    seed = seedValue;
    const int key = rankValue;

    rng.setState(seedValue);
    mapFlags = 0;
    for (int i = 0; i < 12; ++i)
        rng.nextMod(100);
    mapType = static_cast<std::uint8_t>(pickByPercent(rng, MAP_TYPE_PERCENT));
    floorCount = static_cast<std::uint8_t>(pickInKeyedRow(rng, FLOOR_COUNT_ROWS, key));
    enemyRank = static_cast<std::uint8_t>(pickInKeyedRow(rng, ENEMY_RANK_ROWS, key));
    boss = static_cast<std::uint8_t>(pickWeightedInKeyedRow(rng, BOSS_ROWS, BOSS_WEIGHTS, key));
    for (int row = 1; row <= 12; ++row)
        rng.inRange(CHEST_RANK_TABLE[row].lowest, CHEST_RANK_TABLE[row].highest);
    word1 = static_cast<std::uint8_t>(pickInKeyedRow(rng, WORD1_ROWS, enemyRank));
    word2 = static_cast<std::uint8_t>(pickInKeyedRow(rng, WORD2_ROWS, boss));
    word3 = static_cast<std::uint8_t>(pickInKeyedRow(rng, WORD3_ROWS, floorCount));
    const int rawLevel = 3 * (floorCount + enemyRank + boss) - 17 + static_cast<int>(rng.nextMod(11));
    level = static_cast<std::uint8_t>(std::clamp(rawLevel, 1, 99));

    // The name goes straight into its field (cut to the field), with no string in between.
    char levelText[4];
    const auto levelEnd = std::to_chars(std::begin(levelText), std::end(levelText), level).ptr;
    std::size_t length = 0;
    putMapName(word1Name(word1), word2Name(word2), word3Name(word3, mapType),
        std::string_view(levelText, static_cast<std::size_t>(levelEnd - levelText)), [&](std::string_view part) {
            const std::size_t n = std::min(part.size(), sizeof name - 1 - length);
            std::memcpy(name + length, part.data(), n);
            length += n;
        });
    name[length] = '\0';

    singleMonster = 0;
    if (layoutSeed != seedValue) {
        layoutSeed = seedValue;
        layoutFloors = 0;
    }
    for (int j = 1; j <= floorCount; ++j) {
        MapFloor& f = floors[static_cast<std::size_t>(j - 1)];
        if (j > layoutFloors) {
            FloorBuilder(rng, f).build(seedValue, j, floorSide(seedValue, j));
            countOpenCells(f);
            layoutFloors = static_cast<std::uint8_t>(j);
        }
        computeEnemyList(*this, f);
    }

    chestCounts = {};
    for (int fi = 0; fi < floorCount; ++fi) {
        MapFloor& f = floors[static_cast<std::size_t>(fi)];
        if (f.chestCount == 0)
            continue;
        rng.setState(seedValue + static_cast<std::uint32_t>(fi) + 1u);
        for (int i = 0; i < 2 * f.chestCount; ++i)
            rng.next();
        const ChestRankRange range = CHEST_RANK_TABLE[enemyRank + fi / 4];
        for (int j = 0; j < f.chestCount; ++j) {
            const int r = rng.scaledRange(range.lowest, range.highest);
            f.chestRank[static_cast<std::size_t>(j)] = static_cast<std::uint8_t>(r);
            chestCounts[static_cast<std::size_t>(r - 1)] += 1;
        }
    }
}

int chestItemIndex(int chestRank, int v)
{
    int sum = 0;
    const int end = CHEST_GROUP_START[chestRank];
    for (int i = CHEST_GROUP_START[chestRank - 1]; i < end; ++i) {
        sum += CHEST_ITEMS[i].percent;
        if (v < sum)
            return i;
    }
    return end - 1;
}

int TreasureMap::chestContentsAt(GameRng& rng, int floorIndex, std::int32_t t, const char* items[MAX_CHESTS]) const
{
    const MapFloor& f = floors[static_cast<std::size_t>(floorIndex)];
    rng.setState(static_cast<std::uint32_t>(f.number) + seed + static_cast<std::uint32_t>(t));
    for (int j = 0; j < f.chestCount; ++j) {
        const int v = rng.scaled(100);
        items[j] = chestItemName(chestItemIndex(f.chestRank[static_cast<std::size_t>(j)], v)).data();
    }
    return f.chestCount;
}

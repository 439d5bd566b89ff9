/*
 * Builds the map report as CP932 text with CR LF line ends. The header gives rank, seed, name,
 * boss, floor count, enemy rank and map type. Optional sections follow for floors with one
 * monster, none, or a reduced list, then chest counts by rank and chest letters per floor. After
 * that comes one block per floor with its enemy-list offset, monster names, grid drawing and an
 * optional time table of chest contents. Fixed texts are converted once and cached in a static
 * ReportTexts. The time-table rows reseed the caller's rng.
 */
#include "mapgen/ReportWriter.h"

#include "mapgen/MapTables.h"
#include "mapgen/ReportGlyphs.h"
#include "platform/TextCodec.h"
#include "platform/TextScan.h"

#include <charconv>
#include <cstdio>

using namespace maptables;

namespace {

// Holds the CP932 copies of the report's fixed texts. glyph maps each cell value below 9 to its
// drawing: walls and partitions use the wall glyph, stairs and chests use their own glyphs, and
// the rest use a full-width blank.
struct ReportTexts
{
    std::string glyph[9];
    std::string upGlyph = codec::toCp932(UP_GLYPH);
    std::string chestGlyph = codec::toCp932(CHEST_GLYPH);
    std::string floorCount = codec::toCp932("階層=");
    std::string enemyRank = codec::toCp932("敵RANK=");
    std::string onlyOne = codec::toCp932("ｵﾝﾘｰﾌﾛｱ=");
    std::string noEnemies = codec::toCp932("敵無ﾌﾛｱ=");
    std::string reduced = codec::toCp932("敵減ﾌﾛｱ=");
    std::string chests = codec::toCp932("宝箱=");
    std::string elistTail = codec::toCp932("(2B30以上で敵消失開始,2B80近辺-ｵﾝﾘｰ化,2BD0-敵無)\r\n");

    ReportTexts()
    {
        const std::string space = codec::toCp932("　");
        const std::string wall = codec::toCp932(WALL_GLYPH);
        glyph[CELL_FLOOR] = space;
        glyph[CELL_WALL] = wall;
        glyph[CELL_CORRIDOR] = space;
        glyph[CELL_PARTITION] = wall;
        glyph[CELL_UP] = upGlyph;
        glyph[CELL_DOWN] = codec::toCp932(DOWN_GLYPH);
        glyph[CELL_CHEST] = chestGlyph;
        // Value 7 has no named cell kind and draws as a blank.
        glyph[7] = space;
        glyph[CELL_DOOR] = space;
    }
};

const ReportTexts& texts()
{
    static const ReportTexts instance;
    return instance;
}

// snprintf returns the full length even when it had to truncate, so every format written through
// here must fit in 128 bytes.
template <typename... Args> void appendf(std::string& out, const char* format, Args... args)
{
    char buffer[128];
    const int n = std::snprintf(buffer, sizeof buffer, format, args...);
    out.append(buffer, static_cast<std::size_t>(n));
}

// "%-Ns": pads with blanks to width bytes and never cuts.
void appendPadded(std::string& out, std::string_view text, std::size_t width)
{
    // Text longer than the width is kept whole, so a 24-byte heading at width 20 pushes the later
    // columns right.
    out.append(text);
    if (text.size() < width)
        out.append(width - text.size(), ' ');
}

// Writes one floor: its number and size, enemy-list offset, monster names, grid, and, when a shown
// table meets a floor with chests, one row of chest contents per time step.
void writeFloorBlock(std::string& out, const TreasureMap& map, int fi, GameRng& rng, const ReportTimeTable& times)
{
    const ReportTexts& tx = texts();
    const MapFloor& f = map.floors[static_cast<std::size_t>(fi)];
    out += "\r\n";
    appendf(out, "B%d %dx%d\r\n", f.number, f.width, f.height);
    appendf(out, "ElistOfs=%04X", f.ElistOfs);
    out += tx.elistTail;

    // Uses the same row that computeEnemyList picked, so position k here is counted against the
    // cap the same way. floorRank must be at least 1.
    const EnemyRow& row = ENEMY_TABLE[TERRAIN_GROUP[map.mapType]][f.floorRank - 1];
    const int cap = enemyListCap(f);
    for (int k = 0; k < f.listCount; ++k) {
        const int id = row.ids[k];
        // Chest monsters are left out of the list but keep their position, so they still use up
        // places under the cap.
        if (isChestMonster(id))
            continue;
        out += monsterName(id);
        // Marks monsters that fall at or past the cap; with a cap of 3, positions 3 and later get
        // "(X)".
        if (k >= cap)
            out += "(X)";
        out += "\r\n";
    }

    for (int y = 0; y < f.height; ++y) {
        for (int x = 0; x < f.width; ++x) {
            const std::uint8_t v = f.grid[y][x];
            // A chest cell shows the rank letter of the chest stored at that position. A chest
            // cell with no matching position keeps the plain chest glyph.
            if (v == CELL_CHEST) {
                std::string_view glyph = tx.chestGlyph;
                for (int j = 0; j < f.chestCount; ++j) {
                    if (f.chestPos[static_cast<std::size_t>(j)].x == x
                        && f.chestPos[static_cast<std::size_t>(j)].y == y) {
                        glyph = chestLetterFull(f.chestRank[static_cast<std::size_t>(j)]);
                        break;
                    }
                }
                out += glyph;
            } else if (v == CELL_UP) {
                // Only the recorded up-stairs cell draws as stairs; any other cell holding CELL_UP
                // draws as floor.
                out += (x == f.upX && y == f.upY) ? tx.upGlyph : tx.glyph[CELL_FLOOR];
            } else {
                out += v < 9 ? tx.glyph[v] : tx.glyph[CELL_FLOOR];
            }
        }
        out += "\r\n";
    }

    // The table needs chests on the floor and shown() to hold: start and count non-negative and
    // the box checked.
    if (f.chestCount == 0 || !times.shown())
        return;
    appendPadded(out, "time", 5);
    out += ' ';
    for (int j = 0; j < f.chestCount; ++j) {
        // Each column heading is the chest's rank letter followed by its position, such as
        // "(4,7)". It is padded to 20 bytes so it lines up with the item names below.
        std::string heading(chestLetterFull(f.chestRank[static_cast<std::size_t>(j)]));
        appendf(
            heading, "(%d,%d)", f.chestPos[static_cast<std::size_t>(j)].x, f.chestPos[static_cast<std::size_t>(j)].y);
        appendPadded(out, heading, 20);
        out += ' ';
    }
    out += "\r\n";
    const char* items[MAX_CHESTS];
    // chestContentsAt reseeds rng from the floor number, the seed and t, so each row depends only
    // on its own time and not on earlier rows.
    for (std::int64_t step = 0; step < times.count; ++step) {
        const std::int32_t t = static_cast<std::int32_t>(times.start + step);
        char number[16];
        const auto end = std::to_chars(number, number + sizeof number, t).ptr;
        appendPadded(out, std::string_view(number, static_cast<std::size_t>(end - number)), 5);
        out += ' ';
        // items[j] points at an item name held in the cached name tables, so it stays valid after
        // this loop.
        const int n = map.chestContentsAt(rng, fi, t, items);
        for (int j = 0; j < n; ++j) {
            appendPadded(out, items[j], 20);
            out += ' ';
        }
        out += "\r\n";
    }
}

}

std::string timeTableCutNote(std::int32_t asked)
{
    return "長さ " + std::to_string(asked) + " は大きすぎるため、時刻表は " + std::to_string(TIME_TABLE_ROWS_MAX)
        + " 行で打ち切りました。";
}

// Each box is cut to 255 bytes before scanning. A box without a leading number gives -1, which
// turns the table off through shown().
ReportTimeTable ReportTimeTable::fromTexts(std::string_view startText, std::string_view countText, bool checked)
{
    return { textscan::scanDecimalPrefix(startText.substr(0, 255)).value_or(-1),
        textscan::scanDecimalPrefix(countText.substr(0, 255)).value_or(-1), checked };
}

// Writes the header lines first, then the enemy sections, the chest summary, and finally the floor
// blocks. Anything already in out is discarded.
void writeMapReport(std::string& out, const TreasureMap& map, GameRng& rng, const ReportTimeTable& times)
{
    const ReportTexts& tx = texts();
    out.clear();
    // Rank and seed appear both in hex and in decimal; rank 0x32 with seed 0x1A2B gives
    // "RANK,SEED=32 1A2B(50 6699)".
    appendf(out, "RANK,SEED=%02X %04X(%d %d)\r\n", static_cast<unsigned>(map.rank), static_cast<unsigned>(map.seed),
        static_cast<int>(map.rank), static_cast<int>(map.seed));
    out += map.name;
    out += "\r\nBOSS=";
    out += bossName(map.boss);
    out += "\r\n";
    out += tx.floorCount;
    appendf(out, "%d\r\n", map.floorCount);
    out += tx.enemyRank;
    appendf(out, "%d\r\n", map.enemyRank);
    appendf(out, "maptype=%d ", map.mapType);
    out += mapTypeName(map.mapType);
    out += "\r\n";

    // generate ORs every floor's flags into mapFlags, so a section appears only when at least one
    // floor carries that flag.
    if (map.mapFlags & FLOOR_ONLY_ONE) {
        out += tx.onlyOne;
        for (int fi = 0; fi < map.floorCount; ++fi) {
            const MapFloor& f = map.floors[static_cast<std::size_t>(fi)];
            if (!(f.floorFlags & FLOOR_ONLY_ONE))
                continue;
            appendf(out, "B%d(", f.number);
            // A floor flagged as having one monster keeps exactly one present monster, in
            // present[0].
            out += monsterName(f.present[0]);
            out += ") ";
        }
        out += "\r\n";
    }
    if (map.mapFlags & FLOOR_NO_ENEMIES) {
        out += tx.noEnemies;
        for (int fi = 0; fi < map.floorCount; ++fi) {
            const MapFloor& f = map.floors[static_cast<std::size_t>(fi)];
            // A floor without enemies lists its enemy-list offset in hex instead of names.
            if (f.floorFlags & FLOOR_NO_ENEMIES)
                appendf(out, "B%d(%04X) ", f.number, f.ElistOfs);
        }
        out += "\r\n";
    }
    if (map.mapFlags & FLOOR_REDUCED) {
        out += tx.reduced;
        for (int fi = 0; fi < map.floorCount; ++fi) {
            const MapFloor& f = map.floors[static_cast<std::size_t>(fi)];
            if (!(f.floorFlags & FLOOR_REDUCED))
                continue;
            appendf(out, "B%d(", f.number);
            for (int k = 0; k < f.presentCount; ++k) {
                out += monsterName(f.present[static_cast<std::size_t>(k)]);
                // Names are separated by commas, and the last one closes the bracket with ") ".
                out += k + 1 < f.presentCount ? "," : ") ";
            }
        }
        out += "\r\n";
    }

    out += tx.chests;
    // Goes from rank 10 (S) down to rank 1 (I) and skips ranks with no chests. chestCounts is
    // indexed by rank - 1, while CHEST_LETTER_HALF is indexed by rank.
    for (int rank = CHEST_RANK_COUNT; rank >= 1; --rank) {
        const int count = map.chestCounts[static_cast<std::size_t>(rank - 1)];
        if (count != 0)
            appendf(out, "%c%d ", CHEST_LETTER_HALF[rank], count);
    }
    out += "\r\n";
    for (int fi = 0; fi < map.floorCount; ++fi) {
        const MapFloor& f = map.floors[static_cast<std::size_t>(fi)];
        if (f.chestCount == 0)
            continue;
        // An extra blank after one-digit floor numbers lines up the colons, as in "B3 :" above
        // "B12:".
        appendf(out, f.number < 10 ? "B%d :" : "B%d:", f.number);
        for (int j = 0; j < f.chestCount; ++j) {
            out += ' ';
            out += chestLetterFull(f.chestRank[static_cast<std::size_t>(j)]);
        }
        out += "\r\n";
    }

    // The floor blocks come last because their time tables reseed rng for every row.
    for (int fi = 0; fi < map.floorCount; ++fi)
        writeFloorBlock(out, map, fi, rng, times);
}

std::string writeMapReport(const TreasureMap& map, GameRng& rng, const ReportTimeTable& times)
{
    std::string out;
    // Reserves 16384 bytes before writing; the overload it calls only clears out, which keeps that
    // capacity.
    out.reserve(16384);
    writeMapReport(out, map, rng, times);
    return out;
}

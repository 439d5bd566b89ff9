/*
 * Turns a rank text and a seed text into a generated treasure map and its report, and hands the
 * results to JavaScript as byte arrays and plain objects. mapReport writes the report with a time
 * table that is capped to the window's row limit. windowReport writes the report with an empty
 * time table. mapFloors parses that second report back into floors, and floorDrawing turns each
 * floor into a grid of cell kinds and a list of chests. Every call shares one generator, one map
 * and one report buffer, and regenerates the map before it writes.
 */
#include "web/core/Bridge.h"
#include "web/core/BridgeBytes.h"

#include "chesttimer/ChestReport.h"
#include "gamerng/GameRng.h"
#include "mapgen/MapKeyText.h"
#include "mapgen/ReportGlyphs.h"
#include "mapgen/ReportWriter.h"
#include "mapgen/TreasureMap.h"
#include "platform/TextCodec.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>

using emscripten::val;

namespace webcore {

namespace {

    // One generator and one map for the module's whole life, as in the map window.
    struct ReportState
    {
        GameRng rng;
        TreasureMap map;
        std::string report;
    };
    ReportState& state()
    {
        // Created on the first call and kept until exit, so the generator's state carries over
        // from one call to the next. Each call overwrites the map and the report.
        static const std::unique_ptr<ReportState> instance = std::make_unique<ReportState>();
        return *instance;
    }

    // The glyphs of a floor drawing, as the report writes them.
    struct FloorGlyphs
    {
        // Converted to CP932 once so that they match the two-byte cells of the parsed report rows
        // byte for byte.
        std::string wall = codec::toCp932(maptables::WALL_GLYPH);
        std::string up = codec::toCp932(maptables::UP_GLYPH);
        std::string down = codec::toCp932(maptables::DOWN_GLYPH);
        std::string chest = codec::toCp932(maptables::CHEST_GLYPH);
    };
    const FloorGlyphs& glyphs()
    {
        static const FloorGlyphs instance;
        return instance;
    }

    // Tries the fixed glyphs first, then the letters for chest ranks 1 to 10. The letter of rank
    // 3, for example, gives DRAWN_CHEST + 3. Any other glyph counts as floor.
    std::uint8_t cellKindOf(std::string_view glyph)
    {
        const FloorGlyphs& g = glyphs();
        if (glyph == g.wall)
            return DRAWN_WALL;
        if (glyph == g.up)
            return DRAWN_UP;
        if (glyph == g.down)
            return DRAWN_DOWN;
        if (glyph == g.chest)
            return DRAWN_CHEST;
        for (int rank = 1; rank <= 10; ++rank)
            if (glyph == chesttimer::chestLetter(rank))
                return static_cast<std::uint8_t>(DRAWN_CHEST + rank);
        return DRAWN_FLOOR;
    }

}

val mapReport(const std::string& rankText, const std::string& seedText, const std::string& startText,
    const std::string& countText, bool checked)
{
    val result = object();
    const mapkey::MapKeyEntry key = mapkey::parseMapKey(rankText, seedText);
    result.set("rankValid", key.rankValid);
    // With a bad rank no map is generated: the text is the rank message in CP932, with no cut and
    // an empty note.
    if (!key.rankValid) {
        result.set("cut", false);
        result.set("cutNote", std::string());
        result.set("text", bytesOf(codec::toCp932(mapkey::RANK_MESSAGE)));
        return result;
    }
    ReportTimeTable times = ReportTimeTable::fromTexts(startText, countText, checked);
    // Read before capRows because capping can lower the count, and the note reports the count that
    // was asked for.
    const std::int32_t asked = times.count;
    const bool cut = times.capRows();
    ReportState& s = state();
    s.map.generate(s.rng, key.rank, key.seed);
    // Writes into the shared buffer, which bytesOf then copies out.
    writeMapReport(s.report, s.map, s.rng, times);
    result.set("cut", cut);
    // The window's own words, with the window's cap (UTF-8).
    result.set("cutNote", cut ? timeTableCutNote(asked) : std::string());
    result.set("text", bytesOf(s.report));
    return result;
}

std::string windowReport(std::string_view rankText, std::string_view seedText)
{
    const mapkey::MapKeyEntry key = mapkey::parseMapKey(rankText, seedText);
    if (!key.rankValid)
        return codec::toCp932(mapkey::RANK_MESSAGE);
    ReportState& s = state();
    s.map.generate(s.rng, key.rank, key.seed);
    // An empty time table leaves the report without time rows. The text is returned by value, not
    // kept in the shared buffer.
    return writeMapReport(s.map, s.rng, ReportTimeTable {});
}

// floorIndex must be a floor of the parsed map. Each glyph takes two bytes, so the width is half
// the byte length of the longest row, and cells are stored row-major. Rows of 10 and 12 bytes give
// a width of 6: the shorter row fills x 0 to 4, and x 5 keeps the floor default. A trailing odd
// byte is ignored.
val floorDrawing(const chesttimer::ParsedMap& map, int floorIndex)
{
    const auto f = static_cast<std::size_t>(floorIndex);
    val floor = object();
    const int height = map.mapRowCount[f];
    int width = 0;
    for (int y = 0; y < height && y < chesttimer::CHEST_TIMER_MAP_ROWS; ++y)
        width = std::max(width, static_cast<int>(map.mapRows[f][static_cast<std::size_t>(y)].size() / 2));
    // Rows at or past CHEST_TIMER_MAP_ROWS are never read, so they stay floor.
    std::string cells(static_cast<std::size_t>(width * height), static_cast<char>(DRAWN_FLOOR));
    for (int y = 0; y < height && y < chesttimer::CHEST_TIMER_MAP_ROWS; ++y) {
        const std::string_view row = map.mapRows[f][static_cast<std::size_t>(y)];
        for (int x = 0; x < width && static_cast<std::size_t>(2 * x + 2) <= row.size(); ++x)
            cells[static_cast<std::size_t>(y * width + x)]
                = static_cast<char>(cellKindOf(row.substr(static_cast<std::size_t>(2 * x), 2)));
    }
    // Floors are numbered from 1 for display.
    floor.set("number", floorIndex + 1);
    floor.set("width", width);
    floor.set("height", height);
    floor.set("cells", bytesOf(cells));
    // The chests in the timer's column order, where the report's time heading placed them.
    val chests = val::array();
    const auto letters = chesttimer::headingLetters(map, floorIndex);
    // chestOrder maps each timer column c to a position index k, while the heading letters are
    // indexed by column.
    for (int c = 0; c < map.positionedCount[f]; ++c) {
        const int k = map.chestOrder[f][static_cast<std::size_t>(c)];
        const chesttimer::ChestPosition& at = map.chestPositions[f][static_cast<std::size_t>(k)];
        val chest = object();
        chest.set("column", c + 1);
        chest.set("x", at.x);
        chest.set("y", at.y);
        chest.set("rank", static_cast<int>(map.chestRanks[f][static_cast<std::size_t>(k)]));
        chest.set("letter", bytesOf(letters[static_cast<std::size_t>(c)]));
        chests.call<void>("push", chest);
    }
    floor.set("chests", chests);
    return floor;
}

val mapFloors(const std::string& rankText, const std::string& seedText)
{
    val result = object();
    // The map is generated again, and its report is parsed back rather than read from the map.
    const std::string report = windowReport(rankText, seedText);
    auto parsed = std::make_unique<chesttimer::ParsedMap>();
    // Heap-allocated, and only the Parsed result counts as success.
    const bool parsedOk = chesttimer::parseReport(report, *parsed) == chesttimer::ParseResult::Parsed;
    result.set("parsed", parsedOk);
    val floors = val::array();
    // On a failed parse there is no name and the floor list is empty.
    if (parsedOk) {
        result.set("name", bytesOf(parsed->name));
        // The depth is capped at CHEST_TIMER_FLOORS.
        for (int f = 0; f < parsed->depth && f < chesttimer::CHEST_TIMER_FLOORS; ++f)
            floors.call<void>("push", floorDrawing(*parsed, f));
    }
    result.set("floors", floors);
    return result;
}

}

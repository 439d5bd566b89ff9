#pragma once

#include "chesttimer/ChestReport.h"

#include <emscripten/val.h>

#include <cstdint>
#include <string>
#include <string_view>

// The functions the web app calls in the core. Every text argument is CP932 bytes (a
// Uint8Array on the page); every text result is a Uint8Array of CP932 bytes.
namespace webcore {

// The kinds of a floor drawing's cells, read from the glyphs of the report's floor rows.
// A chest cell is DRAWN_CHEST plus its chest rank (1..10), or DRAWN_CHEST alone when the
// report shows "宝" there.
enum DrawnCell : std::uint8_t
{
    DRAWN_FLOOR = 0,
    DRAWN_WALL = 1,
    DRAWN_UP = 2,
    DRAWN_DOWN = 3,
    DRAWN_CHEST = 10,
};

// The map window's compute command: { rankValid, cut, text } with the map report for the
// typed key and time-table settings, or the rank message.
emscripten::val mapReport(const std::string& rankText, const std::string& seedText, const std::string& startText,
    const std::string& countText, bool checked);

// What the map window answers the chest timer: the report with the default time table, or
// the rank message.
std::string windowReport(std::string_view rankText, std::string_view seedText);

// The floors as the chest timer parses them out of that report, for drawing: { parsed, name,
// floors: [{ number, width, height, cells, chests: [{ column, x, y, rank, letter }] }] }.
emscripten::val mapFloors(const std::string& rankText, const std::string& seedText);
emscripten::val floorDrawing(const chesttimer::ParsedMap& map, int floorIndex);

// The page's registered maps and highlight lists (maps, colours: [red, blue, green, purple],
// each entry the bytes of one line) after a settings file or the map shown is added:
// { changed, maps, colours, status }.
emscripten::val importPelmoraSettings(
    const emscripten::val& maps, const emscripten::val& colours, const std::string& file, const std::string& name);
emscripten::val registerPelmoraMap(const emscripten::val& maps, const emscripten::val& colours, const std::string& rank,
    const std::string& seed, const std::string& name);
// { rank, seed } texts of a registered-map entry.
emscripten::val mapKeyOfEntry(const std::string& entry);
// { rank, seed } texts of a map key pasted from the clipboard, or null when the text holds none.
emscripten::val pastedMapKey(const std::string& clipboardText);

}

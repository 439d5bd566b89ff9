#pragma once

#include "chesttimer/ChestClock.h"
#include "chesttimer/ChestCountdown.h"
#include "chesttimer/ChestGrid.h"
#include "chesttimer/ChestReport.h"
#include "chesttimer/PelmoraSettings.h"
#include "gamerng/GameRng.h"

#include <emscripten/val.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The chest timer of the web app: one map, its floor on view, the seconds clock, the grid,
// the target with its countdown and cues, the calibration and the finder. The page passes
// the milliseconds of its clock into every call that reads the time; nothing here reads a
// clock of its own.
namespace webcore {

class WebChestTimer
{
public:
    WebChestTimer();

    // The map window's answer for this key, parsed: 0 parsed, 1 the rank message, 2 a text
    // that is no map report. The floor goes back to 1.
    int load(const std::string& rankText, const std::string& seedText);
    // The text the map window gave for the last key (the report or the rank message).
    emscripten::val answer() const;
    int depth() const { return m_map->depth; }
    emscripten::val name() const;
    // The drawing of the floor on view.
    emscripten::val drawing() const;

    int floor() const { return m_floorIndex + 1; }
    // Shows floor n (1..depth); false, and nothing changes, for a floor the map does not have.
    bool setFloor(int n);
    // The second of the first grid row (the seconds box).
    std::int32_t shown() const { return m_shown; }
    void setShown(std::int32_t seconds);
    void setPeek(bool peek, double nowMs);

    // { seconds: Int32Array(21), cells: [[text, text, text] x 21], letters: [3 texts],
    //   highlight: Int8Array(63) (-1 or the colour list), running: row index or -1,
    //   target: row index or -1 }
    emscripten::val grid() const;

    void start(double nowMs);
    void stop();
    bool running() const { return m_clock.isRunning(); }
    // One tick of the running clock: { refilled, cue: 0 none, 1 short, 2 long }.
    emscripten::val tick(double nowMs);
    // { second, phase: 0 ahead, 1 now, 2 passed, 3 stopped, 4 no target, tenths, text }
    emscripten::val readout(double nowMs);

    // The item cell in grid row 0..20 and column 1..3 becomes the target; false for an empty
    // cell.
    bool setTargetCell(int row, int column, double nowMs);
    bool setTarget(int floor, std::int32_t seconds, int column, double nowMs);
    void clearTarget();
    // { floor, seconds, column, letter, item } or null.
    emscripten::val target() const;

    // Moves the clock by whole seconds (kept for later starts of this session).
    void nudge(std::int32_t seconds, double nowMs);
    std::int32_t calibration() const { return m_calibration; }
    // The items the target's chest can give.
    emscripten::val missItems() const;
    // The shift that explains the item the target's chest gave: a number, or null when no
    // second within the window fits.
    emscripten::val explainMiss(const std::string& actualItem);

    // The items the chests of the floor on view can give, and where the chosen one comes out
    // in the next seconds from the running (or shown) second: [{ seconds, column, letter, item }].
    emscripten::val floorItems() const;
    emscripten::val find(const std::string& item, double nowMs);

    void setCues(bool enabled, int shortCount, int spacingMs, int volume, double nowMs);
    // The highlight lists (red, blue, green, purple), each a list of CP932 texts.
    void setHighlights(const emscripten::val& colourLists);

private:
    std::uint32_t seed() const;
    void refill();
    void replanCues();
    std::int32_t rowSeconds(int row) const;
    void setNow(double nowMs);

    std::unique_ptr<chesttimer::ParsedMap> m_map;
    std::string m_answer;
    std::string m_seedText;
    GameRng m_rng;
    std::uint32_t m_nowMs = 0;
    chesttimer::ChestClock m_clock;
    chesttimer::CueSchedule m_cues;
    chesttimer::CueSettings m_cueSettings;
    chesttimer::PelmoraSettings m_settings;
    std::optional<chesttimer::CountdownTarget> m_target;
    chesttimer::PredictionGrid m_grid {};
    int m_floorIndex = 0;
    std::int32_t m_shown = -5;
    std::int32_t m_calibration = 0;
    bool m_peek = false;
};

}

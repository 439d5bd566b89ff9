#pragma once

#include "chesttimer/ChestSession.h"
#include "chesttimer/PelmoraSettings.h"

#include <emscripten/val.h>

#include <cstdint>
#include <memory>
#include <string>

// The chest timer of the web app: the core's ChestSession (the same object pelmora draws)
// behind embind. The page passes the milliseconds of its own monotonic clock into every call
// that reads the time; texts cross as CP932 bytes.
namespace webcore {

// The map key a kept state holds ({ rank, seed } as CP932 bytes), or null when it holds none.
emscripten::val keptKey(const std::string& kept);
// What a timer link's texts were read as, where not as written (CP932 lines). from: null or
// the link's text.
emscripten::val timerLinkNotes(const std::string& rank, const std::string& seed, const emscripten::val& from);
emscripten::val missingFloorNote(const std::string& floor, int depth);
// The cue settings' ranges and defaults, the tones and the flash lengths, as both faces offer
// them.
emscripten::val cueLimits();
// The timer's words on its controls (UTF-8), as pelmora shows them.
emscripten::val timerCaptions();

class WebChestTimer
{
public:
    WebChestTimer();

    // The map window's answer for this key, parsed: 0 parsed (floor 1 on view), 1 the rank
    // message, 2 a text that is no map report.
    int load(const std::string& rankText, const std::string& seedText);
    // The text the map window gave for the last key (the report or the rank message).
    emscripten::val answer() const;
    int depth() const { return m_session->depth(); }
    emscripten::val name() const;
    emscripten::val depthText() const;
    // The drawing of the floor on view, or null before a map.
    emscripten::val drawing() const;

    int floor() const { return m_session->floorNumber(); }
    // Shows floor n; false, and nothing changes, for a floor the map does not have.
    bool setFloor(int n);
    std::int32_t shown() const { return m_session->shownSecond().value_or(0); }
    void setShown(std::int32_t seconds);
    void setPeek(bool peek);

    // { seconds: Int32Array(21), cells: [[3 texts] x 21], letters: [3 texts],
    //   highlight: Int8Array(63) (-1 or the colour list), running: row 0..20 or -1,
    //   target: row or -1, targetColumn }
    emscripten::val grid() const;

    void start(double nowMs);
    void stop();
    bool running() const { return m_session->isRunning(); }
    // One poll of the running clock: { changed (grid or second), cue: 0 none, 1 short,
    // 2 long, flashing, readoutChanged }.
    emscripten::val tick(double nowMs);
    // { second, countdown, target, shift, flashing } texts of the readout at this time.
    emscripten::val readout(double nowMs);

    // A tap on grid row 0..20, column 1..3: the item there becomes the target.
    bool chooseCell(int row, int column, double nowMs);
    bool chooseFinderLine(int line, double nowMs);
    void clearTarget();
    bool hasTarget() const { return m_session->hasTarget(); }
    // { floor, seconds, column } of the target, or null.
    emscripten::val target() const;
    // The chest the floor drawing marks: grid column 1..3, 0 for none.
    int markedChest() const { return m_session->markedChest(); }
    emscripten::val chestInfo() const;

    void nudge(std::int32_t seconds, double nowMs);
    std::int32_t calibration() const { return m_session->calibration(); }
    emscripten::val missItems() const;
    // { outcome: 0 no target, 1 not found, 2 no shift, 3 shift, shift, text }.
    emscripten::val explainMiss(const std::string& actualItem);
    bool applyOffer(double nowMs);

    emscripten::val finderItems() const;
    void setFinderItem(const std::string& item, double nowMs);
    // { lines: [{ seconds, column, letter, item, text }], empty: text }.
    emscripten::val finder() const;

    void setCues(bool enabled, int shortCount, int spacingMs, int volume, int offsetMs);
    // { enabled, shortCount, spacingMs, volume, offsetMs } as the session holds them (in range).
    emscripten::val cues() const;
    // The cues still to come: [{ long, inMs }], inMs from nowMs to the cue's moment (the
    // player's shift included), earliest first.
    emscripten::val upcomingCues(double nowMs);

    // What the timer keeps between visits (the key as loaded, floor, second, shift, target,
    // cues), as CP932 bytes to store as they are.
    emscripten::val keptState() const;
    // Takes back a kept state: the shift and cues always; the floor, the second and the target
    // when it was kept for the map now loaded (its key texts equal the loaded ones). True then.
    bool restore(const std::string& kept);
    // The first floor whose chests the grid shows (1 when none has).
    int firstFloorWithChests() const { return m_session->firstFloorWithChests(); }
    // "この階には宝箱がありません" for a floor without chests, else empty.
    emscripten::val noChests() const;
    // The highlight lists (red, blue, green, purple), each a list of CP932 texts.
    void setHighlights(const emscripten::val& colourLists);

private:
    void setNow(double nowMs);

    std::unique_ptr<chesttimer::ChestSession> m_session;
    chesttimer::PelmoraSettings m_settings;
    std::string m_answer;
    std::string m_rank;
    std::string m_seed;
};

}

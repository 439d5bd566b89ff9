#pragma once

#include "chesttimer/ChestClock.h"
#include "chesttimer/ChestCountdown.h"
#include "chesttimer/ChestFinder.h"
#include "chesttimer/ChestGrid.h"
#include "chesttimer/ChestReport.h"
#include "chesttimer/TimerState.h"
#include "gamerng/GameRng.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One sitting at the chest timer: the parsed map, the floor on view, the second on view, the
// running clock, the target, the calibration shift, the cues and the item finder. Every
// question a front end asks (what the grid holds, what the readout says, which row and cell
// are marked, which chest the floor drawing marks, what the finder lists, what a miss
// proposes, which cue sounds) is answered here, so that a front end only turns clicks and
// keys into calls and draws the answers.
//
// Plain values in and out: texts are Shift_JIS (CP932) byte strings, numbers are ints, time is
// read only from the injected millisecond source (or set by hand, setManualMilliseconds). No
// threads, nothing blocks. Every answer given as std::optional has a plain twin (hasX() with
// xValue()) for bindings without optionals.
//
// How a front end drives it:
//   1. Create it (with the clock to use), setSeedText(seed text) of the map key, then
//      loadReport(report text) with the map's report; on Parsed show floor 1: setFloor(1) (or
//      enterFloorText("1") where the floor is a typed text).
//   2. Floor choice: setFloor(n) / enterFloorText(text); draw floorLines(), cellText(c, 0) for the
//      headings and chestTip(c) for their tips. The second on view: setShownSecond(t) /
//      enterSecondText(text). Both refill the grid: draw cellText(column, row) for rows
//      1..CHEST_TIMER_GRID_ROWS (column 0 is the second). A refill that meets a text that is no
//      number answers FloorNotANumber / SecondNotANumber and empties the item cells.
//   3. start() at the moment the game's count starts (from the shown second plus the
//      calibration), stop() to stop. While running call tick() about every 10 ms: it moves the
//      shown second (secondChanged: show shownSecondText()), refills the grid when the second or
//      the peek (setPeek, Return held) changes, and says which cue sounds now.
//   4. Target: chooseCell(column, row) for a click on the grid (it also marks that column's chest
//      on the floor drawing), chooseFinderLine(i), setTarget(...) or clearTarget(). The readout
//      is readoutSecondText() and readoutCountdownText(); runningRow() and targetCell() say which
//      grid row and cell to mark; markedChest() / markedChestPosition() / chestInfoText() what the
//      floor drawing marks and the "N列の宝箱" line.
//   5. nudge(+1 / -1) moves the clock by whole seconds and keeps the shift for later starts.
//      After a miss: missItems() lists what the target's chest can give; explainMiss(item) gives
//      the proposed shift; applyOffer() applies it.
//   6. Finder: finderItems() for the floor's items, setFinderItem(item), then finderLines() (the
//      next FINDER_SECONDS seconds at which a chest gives it) and takeFinderChange() to update a
//      drawn list without rebuilding it every second.
namespace chesttimer {

// The finder lists at most this many lines.
inline constexpr int FINDER_MAX_LINES = 200;
// How long the readout flashes on a cue, in milliseconds of the clock.
inline constexpr std::uint32_t CUE_FLASH_SHORT_MS = 150;
inline constexpr std::uint32_t CUE_FLASH_LONG_MS = 500;

// A grid cell: column 0..3, row 0..CHEST_TIMER_GRID_ROWS (row 0 the headings).
struct GridCell
{
    int column = 0;
    int row = 0;
    friend bool operator==(const GridCell&, const GridCell&) = default;
};

// What a refill met.
enum class RefillResult
{
    Filled,
    FloorNotANumber, // the floor text is no integer: the item cells are empty
    SecondNotANumber, // the second text is no integer: the item cells are empty
};

enum class TickCue
{
    None,
    Short,
    Long,
};

// What one clock tick changed.
struct TickResult
{
    bool secondChanged = false; // the shown second moved (show shownSecondText())
    bool gridChanged = false; // the grid was refilled
    RefillResult refill = RefillResult::Filled;
    TickCue cue = TickCue::None; // a cue to sound now, at cueSettings().volume
    bool flashChanged = false; // readoutFlashing() changed
    // readoutSecondText() or readoutCountdownText() differs from what the last tick reported
    // (the countdown moves with the clock between ticks), or a call since then (start, stop,
    // nudge, target, second on view) may have changed it.
    bool readoutChanged = false;
};

// A line of the finder: at second `seconds` the chest in grid column `column` (its letter)
// gives `item`.
struct FinderLine
{
    std::int32_t seconds = 0;
    int column = 0;
    std::string letter; // Shift_JIS
    std::string item; // Shift_JIS
    std::string text; // the list line (Shift_JIS)
    friend bool operator==(const FinderLine&, const FinderLine&) = default;
};

// How the finder's lines changed since the last takeFinderChange(): either rebuilt, or
// `droppedFront` lines left the top and lines after the kept ones joined at the end.
struct FinderChange
{
    bool rebuilt = false;
    int droppedFront = 0;
    friend bool operator==(const FinderChange&, const FinderChange&) = default;
};

// What a miss proposes.
enum class MissOutcome
{
    NoTarget,
    NotFound, // no second within CALIBRATION_WINDOW gives that item
    NoShift, // the target's own second gives it
    Shift, // shift seconds explain it
};
struct MissProposal
{
    MissOutcome outcome = MissOutcome::NoTarget;
    std::int32_t shift = 0;
    std::string text; // the proposal as the panel says it (Shift_JIS)
};

class ChestSession
{
public:
    explicit ChestSession(MillisecondSource now = monotonicMilliseconds);
    // The clock reads the session through its address.
    ChestSession(const ChestSession&) = delete;
    ChestSession& operator=(const ChestSession&) = delete;

    // ---- Time ----
    // From now on the clock reads `ms` (and whatever later calls set) instead of its source:
    // for a front end that reads its own monotonic clock.
    void setManualMilliseconds(std::uint32_t ms);
    std::uint32_t nowMilliseconds() const;

    // ---- Map ----
    // Parses a map report. Parsed: the map is new, the target is cleared, the front end then
    // shows floor 1. NotAMapReport: only the map name changed.
    [[nodiscard]] ParseResult loadReport(std::string_view reportCp932);
    // After NotAMapReport: what to tell the player (the text's first line, which for the map
    // window's rank message says what is wrong); empty after a parsed report.
    const std::string& loadMessage() const { return m_loadMessage; }
    const ParsedMap& map() const { return m_map; }
    int depth() const { return m_map.depth; }
    const std::string& mapName() const { return m_map.name; }
    std::string depthText() const; // "14階層"

    // The seed the predictions use: the hexadecimal value of the seed text (every byte shifts
    // the value, non-digits count as 0).
    void setSeedText(std::string_view seedCp932);
    void setSeed(std::uint32_t seed) { m_seed = seed; }
    std::uint32_t seed() const { return m_seed; }

    // ---- Floor ----
    // A floor number text (clamped into 1..depth; no number shows floor 1 and refills to
    // FloorNotANumber). Refills the grid.
    RefillResult enterFloorText(std::string_view text);
    RefillResult setFloor(int floorNumber);
    int floorIndex() const { return m_floorIndex; }
    int floorNumber() const { return m_floorIndex + 1; }
    // The floor number a navigation step goes to from the floor text on view (a text that is no
    // number counts as floor 1).
    int steppedFloorNumber(FloorStep step) const;
    // The sixteen lines of the floor drawing (Shift_JIS).
    std::vector<std::string> floorLines() const;
    // The tip of heading column 1..3: "N列の宝箱 Ｘ: 位置 (x, y)", empty without a chest.
    std::string chestTip(int column) const;

    // ---- Second on view and the grid ----
    // The seconds text of the first grid row (no number refills to SecondNotANumber).
    RefillResult enterSecondText(std::string_view text);
    RefillResult setShownSecond(std::int32_t seconds);
    // The second on view when its text is a number.
    std::optional<std::int32_t> shownSecond() const { return m_shown; }
    bool hasShownSecond() const { return m_shown.has_value(); }
    // The second on view, 0 when its text is no number (as the clock reads it).
    std::int32_t shownSecondValue() const { return m_shown.value_or(0); }
    // The text of the second on view as last entered or moved by the clock.
    const std::string& shownSecondText() const { return m_shownText; }
    // Return held: the grid shows CHEST_TIMER_PEEK_SECONDS later. Takes effect at the next
    // refill (the running clock refills at its next tick).
    void setPeek(bool on) { m_peek = on; }
    bool peek() const { return m_peek; }
    // Refills the grid from the floor, second and peek on view.
    RefillResult refill();
    RefillResult lastRefill() const { return m_lastRefill; }
    // Grid texts: row 0 the chest letters (column 0 empty), column 0 the seconds, the other
    // cells the predicted items (empty below second 7 and without a chest).
    std::string cellText(int column, int row) const;
    // The second of grid row 1..CHEST_TIMER_GRID_ROWS.
    std::int32_t rowSeconds(int row) const;

    // ---- Clock ----
    // Starts the clock at the shown second (0 when it is no number) plus the calibration. True
    // when that moved the shown second (the grid was refilled).
    bool start();
    void stop();
    bool isRunning() const { return m_clock.isRunning(); }
    // One poll of the running clock (about every 10 ms).
    TickResult tick();
    // Moves the clock by whole seconds, the running clock at once, and keeps the shift for
    // later starts. True when the shown second moved.
    bool nudge(std::int32_t seconds);
    std::int32_t calibration() const { return m_calibration; }
    std::string shiftText() const; // "補正 +2 秒"

    // ---- Readout and marks ----
    // The running second, or the shown second's text while stopped.
    std::string readoutSecondText() const;
    // "あと 12.3 秒", "いま！", "通過" while running; "（停止中）" or "通過" while stopped with a
    // target; empty without one.
    std::string readoutCountdownText() const;
    bool readoutFlashing() const { return m_flashing; }
    // The grid row (1..) of the running second, 0 when the clock stops or it is not on view.
    int runningRow() const;
    // The target's cell when it is on view (its floor, its second in a row, an item in it).
    std::optional<GridCell> targetCell() const;
    bool isTargetCell(int column, int row) const;
    // The target's cell, { 0, 0 } when it is not on view.
    GridCell targetCellValue() const { return targetCell().value_or(GridCell {}); }

    // ---- Target ----
    void setTarget(const CountdownTarget& target);
    void clearTarget();
    const std::optional<CountdownTarget>& target() const { return m_target; }
    bool hasTarget() const { return m_target.has_value(); }
    // The target, all zero without one (see hasTarget()).
    CountdownTarget targetValue() const { return m_target.value_or(CountdownTarget { 0, 0, 0 }); }
    // The item predicted for the target (Shift_JIS), empty without one.
    const std::string& targetItem() const { return m_targetItem; }
    // "目標: 8階 20秒 1列 Ａ やくそう" or "目標: なし（表のアイテムを押す）".
    std::string targetText() const;
    // A click on grid cell (column, row): a chest column marks its chest; an item cell becomes
    // the target. True when the target was set.
    bool chooseCell(int column, int row);

    // ---- The chest marked on the floor drawing ----
    // Shows the chest of column 1..3 (a heading under the mouse, a click in its column); 0 or a
    // column without a chest shows none. The target's chest is shown when the target is chosen
    // and whenever its floor comes on view.
    void showChest(int column);
    int markedChest() const { return m_markedChest; }
    // The marked chest's position on the floor drawing (x the character, y the line).
    std::optional<ChestPosition> markedChestPosition() const;
    // The same, (0, 0) when markedChest() is 0.
    ChestPosition markedChestPositionValue() const { return markedChestPosition().value_or(ChestPosition {}); }
    // "N列の宝箱 Ｘ: 位置 (x, y)" for the marked chest, empty for none.
    std::string chestInfoText() const;

    // ---- Cues ----
    // Takes the settings brought into their ranges.
    void setCueSettings(const CueSettings& settings);
    const CueSettings& cueSettings() const { return m_cueSettings; }
    // The cues still to come, earliest first, each with the milliseconds from now to its
    // moment (the player's shift included): a front end that schedules its tones ahead on an
    // audio clock reads them here. tick() still reports each cue at its moment, for the flash.
    struct UpcomingCue
    {
        CueKind kind = CueKind::Short;
        std::int32_t inMs = 0;
        friend bool operator==(const UpcomingCue&, const UpcomingCue&) = default;
    };
    std::vector<UpcomingCue> upcomingCues() const;

    // ---- Kept between visits ----
    // The floor, the second on view, the shift, the target and the cue settings (the key texts
    // are the front end's to fill in).
    TimerState keptState() const;
    // Takes back what a kept state holds: the shift and the cue settings always; the floor, the
    // second on view and the target only when `sameMap` (the state was kept for the map now
    // loaded). The clock stays as it is.
    void restore(const TimerState& state, bool sameMap);
    // Sets the calibration shift (as nudges would add up to it).
    void setCalibration(std::int32_t seconds);

    // ---- Floors without chests ----
    // The first floor (number) whose chests the grid shows; 1 when no floor has one.
    int firstFloorWithChests() const;
    // "この階には宝箱がありません" when the floor on view has no chest the grid shows, else empty.
    std::string noChestsText() const;

    // ---- Calibration after a miss ----
    // The items the target's chest can give (Shift_JIS, table order).
    std::vector<std::string> missItems() const;
    // The shift that explains that the target's chest gave `actualItem`; kept as the offer.
    MissProposal explainMiss(std::string_view actualItemCp932);
    bool hasOffer() const { return m_offer.has_value(); }
    std::int32_t offer() const { return m_offer.value_or(0); }
    const std::string& offerText() const { return m_offerText; }
    // Applies the offered shift (nudge). True when there was one.
    bool applyOffer();

    // ---- Finder ----
    // The items the floor's chests can give (Shift_JIS, table order).
    std::vector<std::string> finderItems() const;
    // The item to find (empty: none). Searches at once.
    void setFinderItem(std::string_view itemCp932);
    const std::string& finderItem() const { return m_finderItem; }
    // The next FINDER_SECONDS seconds, from the running or shown second on, at which a chest of
    // the floor gives the item; at most FINDER_MAX_LINES lines. Kept up to date by every
    // refill.
    const std::vector<FinderLine>& finderLines() const { return m_finderLines; }
    // "600秒先までに出ません" when an item is chosen and no line found it, else empty.
    std::string finderEmptyText() const;
    FinderChange takeFinderChange();
    // Makes finder line i the target. False when there is no such line.
    bool chooseFinderLine(int line);

private:
    struct FinderQuery
    {
        int floorIndex = -1;
        std::uint32_t seed = 0;
        std::string item;
        std::int32_t from = 0;
        friend bool operator==(const FinderQuery&, const FinderQuery&) = default;
    };

    std::uint32_t readTime() const;
    void refreshFinder();
    void replanCues();
    void markTargetChestOnFloor();
    bool showClockSecond();
    std::string chestText(int column) const;
    std::int32_t finderFrom() const;
    // The next tick reports the readout as changed, whatever it says.
    void forgetReportedReadout() { m_reportedReadout.reset(); }

    MillisecondSource m_source;
    std::optional<std::uint32_t> m_manualMs;
    ChestClock m_clock;
    mutable GameRng m_rng;
    ParsedMap m_map;
    std::string m_loadMessage;
    std::uint32_t m_seed = 0;
    std::string m_floorText = "1";
    bool m_floorIsNumber = true;
    int m_floorIndex = 0;
    std::optional<std::int32_t> m_shown = -5;
    std::string m_shownText = "-5";
    bool m_peek = false;
    PredictionGrid m_grid {};
    bool m_gridFilled = false;
    std::uint64_t m_refills = 0;
    RefillResult m_lastRefill = RefillResult::Filled;
    std::int32_t m_calibration = 0;
    std::optional<CountdownTarget> m_target;
    std::string m_targetItem;
    std::optional<std::int32_t> m_offer;
    std::string m_offerText;
    CueSettings m_cueSettings;
    CueSchedule m_cues;
    bool m_flashing = false;
    // The readout's texts (second, countdown) as the last tick reported them; none after a
    // call that may have changed them.
    std::optional<std::pair<std::string, std::string>> m_reportedReadout;
    std::uint32_t m_flashUntil = 0;
    int m_markedChest = 0;
    std::string m_finderItem;
    std::optional<FinderQuery> m_finderQuery;
    std::vector<FinderHit> m_finderHits;
    std::vector<FinderLine> m_finderLines;
    FinderChange m_finderChange;
};

}

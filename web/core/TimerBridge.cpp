/*
 * Wraps a ChestSession for the page. Each time-dependent method first turns the page's
 * performance.now() milliseconds into the session's manual clock ticks, then calls the session and
 * packs the results into JavaScript objects with texts as bytes. load comes first: it builds the
 * report from rank and seed, parses it and selects floor 1. Until a map with floors is loaded,
 * drawing gives null and finderItems an empty array. setHighlights colours the grid, keptState and
 * restore carry the timer's state with the rank and seed it belongs to, and the free functions
 * supply captions, limits and notes.
 */
#include "web/core/TimerBridge.h"
#include "web/core/Bridge.h"
#include "web/core/BridgeBytes.h"

#include "chesttimer/TimerCaptions.h"
#include "mapgen/MapKeyText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

using emscripten::val;
using namespace chesttimer;

namespace webcore {

namespace {

    // The page's milliseconds (performance.now()) modulo 2^32, as the clock takes its ticks.
    std::uint32_t tickOf(double nowMs)
    {
        // NaN, infinities and negative times all read as tick 0.
        if (!std::isfinite(nowMs) || nowMs < 0)
            return 0;
        // Fractions are dropped, then the value wraps at 2^32. For example, 4294967301.9 ms floors
        // to 4294967301, which wraps to tick 5.
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::fmod(std::floor(nowMs), 4294967296.0)));
    }

    int cueNumber(TickCue cue)
    {
        // Short gives 1 and Long gives 2. None, and any value outside the switch, fall through to
        // 0.
        switch (cue) {
        case TickCue::Short:
            return 1;
        case TickCue::Long:
            return 2;
        case TickCue::None:
            break;
        }
        return 0;
    }

}

WebChestTimer::WebChestTimer()
    : m_session(std::make_unique<ChestSession>())
{
    // The manual clock starts at tick 0 so the session has a defined time before the first setNow.
    m_session->setManualMilliseconds(0);
}

void WebChestTimer::setNow(double nowMs) { m_session->setManualMilliseconds(tickOf(nowMs)); }

int WebChestTimer::load(const std::string& rankText, const std::string& seedText)
{
    m_rank = rankText;
    m_seed = seedText;
    // The report text is kept for answer(), and rank and seed are kept for keptState and restore.
    m_answer = windowReport(rankText, seedText);
    m_session->setSeedText(seedText);
    // Return codes: 0 means loaded with floor 1 selected. 1 means the rank itself is invalid. 2
    // means the rank is valid but the report did not parse.
    if (m_session->loadReport(m_answer) != ParseResult::Parsed)
        return mapkey::parseMapKey(rankText, seedText).rankValid ? 2 : 1;
    (void)m_session->setFloor(1);
    return 0;
}

val WebChestTimer::answer() const { return bytesOf(m_answer); }
val WebChestTimer::name() const { return bytesOf(m_session->mapName()); }
val WebChestTimer::depthText() const { return bytesOf(m_session->depthText()); }

val WebChestTimer::drawing() const
{
    // A depth below 1 means no floors are loaded, so there is nothing to draw.
    if (m_session->depth() < 1)
        return val::null();
    return floorDrawing(m_session->map(), m_session->floorIndex());
}

bool WebChestTimer::setFloor(int n)
{
    // n counts floors from 1 and must fit both the loaded depth and CHEST_TIMER_FLOORS. Otherwise
    // nothing changes and false is returned.
    if (n < 1 || n > m_session->depth() || n > CHEST_TIMER_FLOORS)
        return false;
    (void)m_session->setFloor(n);
    return true;
}

void WebChestTimer::setShown(std::int32_t seconds) { (void)m_session->setShownSecond(seconds); }

void WebChestTimer::setPeek(bool peek)
{
    m_session->setPeek(peek);
    // A stopped clock shows the peek at once; a running one at its next tick.
    if (!m_session->isRunning())
        (void)m_session->refill();
}

val WebChestTimer::grid() const
{
    const ChestSession& s = *m_session;
    // Highlights are flattened row by row. Row r, column c lands at r * CHEST_TIMER_CHESTS + c -
    // 1, so row 1, column 1 is index CHEST_TIMER_CHESTS. A value of -1 means no list holds the
    // cell's text.
    std::array<std::int32_t, CHEST_TIMER_GRID_ROWS> seconds {};
    std::array<std::int8_t, CHEST_TIMER_GRID_ROWS * CHEST_TIMER_CHESTS> highlight {};
    val cells = val::array();
    for (int r = 0; r < CHEST_TIMER_GRID_ROWS; ++r) {
        // Grid rows are 0-based here but 1-based in the session. Session row 0 holds the column
        // letters, read below.
        seconds[static_cast<std::size_t>(r)] = s.rowSeconds(r + 1);
        val row = val::array();
        for (int c = 1; c <= CHEST_TIMER_CHESTS; ++c) {
            const std::string text = s.cellText(c, r + 1);
            row.call<void>("push", bytesOf(text));
            // The desktop grid's colours: each list that holds the text overrides the ones before.
            std::int8_t colour = -1;
            // The scan runs from the last list down and stops at the first match, so the
            // highest-numbered matching list decides. The colour is that list's index.
            if (const auto style = cellStyleFor(text, false, m_settings))
                for (int h = HIGHLIGHT_COUNT - 1; h >= 0 && colour < 0; --h)
                    if (*style == HIGHLIGHT_STYLES[h])
                        colour = static_cast<std::int8_t>(h);
            highlight[static_cast<std::size_t>(r * CHEST_TIMER_CHESTS + c - 1)] = colour;
        }
        cells.call<void>("push", row);
    }
    val letters = val::array();
    for (int c = 1; c <= CHEST_TIMER_CHESTS; ++c)
        letters.call<void>("push", bytesOf(s.cellText(c, 0)));
    const std::optional<GridCell> target = s.targetCell();
    val result = object();
    // The memory views look into local arrays. Constructing a new typed array from them copies the
    // values, so the result stays valid after this function returns.
    result.set(
        "seconds", val::global("Int32Array").new_(emscripten::typed_memory_view(seconds.size(), seconds.data())));
    result.set(
        "highlight", val::global("Int8Array").new_(emscripten::typed_memory_view(highlight.size(), highlight.data())));
    result.set("cells", cells);
    result.set("letters", letters);
    // The session's row is 1-based, so a runningRow of 0 becomes -1 here.
    result.set("running", s.runningRow() - 1);
    // With no target, the page gets row -1 and column 0. Otherwise the column stays 1-based, as
    // chooseCell takes it.
    result.set("target", target ? target->row - 1 : -1);
    result.set("targetColumn", target ? target->column : 0);
    return result;
}

void WebChestTimer::start(double nowMs)
{
    // The clock is set first so start counts from the page's current time.
    setNow(nowMs);
    (void)m_session->start();
}

void WebChestTimer::stop() { m_session->stop(); }

val WebChestTimer::tick(double nowMs)
{
    setNow(nowMs);
    const TickResult t = m_session->tick();
    val result = object();
    // Grid and second changes are merged into one redraw flag, and readout and flash changes into
    // another.
    result.set("changed", t.gridChanged || t.secondChanged);
    result.set("cue", cueNumber(t.cue));
    result.set("flashing", m_session->readoutFlashing());
    result.set("readoutChanged", t.readoutChanged || t.flashChanged);
    return result;
}

val WebChestTimer::readout(double nowMs)
{
    setNow(nowMs);
    val result = object();
    result.set("second", bytesOf(m_session->readoutSecondText()));
    result.set("countdown", bytesOf(m_session->readoutCountdownText()));
    result.set("target", bytesOf(m_session->targetText()));
    result.set("shift", bytesOf(m_session->shiftText()));
    result.set("flashing", m_session->readoutFlashing());
    return result;
}

bool WebChestTimer::chooseCell(int row, int column, double nowMs)
{
    // row is a 0-based grid row and column is 1-based. Out-of-range values return false before the
    // clock or the session is touched.
    if (row < 0 || row >= CHEST_TIMER_GRID_ROWS || column < 1 || column > CHEST_TIMER_CHESTS)
        return false;
    setNow(nowMs);
    return m_session->chooseCell(column, row + 1);
}

bool WebChestTimer::chooseFinderLine(int line, double nowMs)
{
    setNow(nowMs);
    return m_session->chooseFinderLine(line);
}

void WebChestTimer::clearTarget() { m_session->clearTarget(); }

val WebChestTimer::target() const
{
    const auto& target = m_session->target();
    if (!target)
        return val::null();
    val result = object();
    result.set("floor", target->floorIndex + 1);
    result.set("seconds", target->seconds);
    result.set("column", target->column);
    result.set("item", bytesOf(m_session->targetItem()));
    return result;
}

val WebChestTimer::chestInfo() const { return bytesOf(m_session->chestInfoText()); }

void WebChestTimer::nudge(std::int32_t seconds, double nowMs)
{
    setNow(nowMs);
    (void)m_session->nudge(seconds);
}

val WebChestTimer::missItems() const { return bytesListOf(m_session->missItems()); }

val WebChestTimer::explainMiss(const std::string& actualItem)
{
    const MissProposal proposal = m_session->explainMiss(actualItem);
    val result = object();
    // The outcome crosses as its integer value.
    result.set("outcome", static_cast<int>(proposal.outcome));
    result.set("shift", proposal.shift);
    result.set("text", bytesOf(proposal.text));
    return result;
}

bool WebChestTimer::applyOffer(double nowMs)
{
    setNow(nowMs);
    return m_session->applyOffer();
}

val WebChestTimer::finderItems() const
{
    // Without floors the page gets an empty array, not the session's list.
    if (m_session->depth() < 1)
        return val::array();
    return bytesListOf(m_session->finderItems());
}

void WebChestTimer::setFinderItem(const std::string& item, double nowMs)
{
    setNow(nowMs);
    m_session->setFinderItem(item);
}

val WebChestTimer::finder() const
{
    val lines = val::array();
    for (const FinderLine& line : m_session->finderLines()) {
        val entry = object();
        entry.set("seconds", line.seconds);
        entry.set("column", line.column);
        entry.set("letter", bytesOf(line.letter));
        entry.set("item", bytesOf(line.item));
        entry.set("text", bytesOf(line.text));
        lines.call<void>("push", entry);
    }
    val result = object();
    result.set("lines", lines);
    result.set("empty", bytesOf(m_session->finderEmptyText()));
    return result;
}

void WebChestTimer::setCues(bool enabled, int shortCount, int spacingMs, int volume, int offsetMs)
{
    // The session brings every value into its range.
    m_session->setCueSettings(CueSettings { enabled, shortCount, spacingMs, volume, offsetMs });
}

namespace {

    // Shared by cues() and by the defaults in cueLimits, so both give the page objects of the same
    // shape.
    val cueSettingsOf(const CueSettings& c)
    {
        val result = object();
        result.set("enabled", c.enabled);
        result.set("shortCount", c.shortCount);
        result.set("spacingMs", c.spacingMs);
        result.set("volume", c.volume);
        result.set("offsetMs", c.offsetMs);
        return result;
    }

    val toneOf(const CueTone& tone)
    {
        val result = object();
        result.set("hertz", tone.hertz);
        result.set("ms", tone.milliseconds);
        return result;
    }

    val range(int min, int max, int step)
    {
        val result = object();
        result.set("min", min);
        result.set("max", max);
        result.set("step", step);
        return result;
    }

}

val WebChestTimer::cues() const { return cueSettingsOf(m_session->cueSettings()); }

// The clock is updated first so each inMs is measured from the page's current time.
val WebChestTimer::upcomingCues(double nowMs)
{
    setNow(nowMs);
    val list = val::array();
    for (const ChestSession::UpcomingCue& cue : m_session->upcomingCues()) {
        val entry = object();
        entry.set("long", cue.kind == CueKind::Long);
        entry.set("inMs", cue.inMs);
        list.call<void>("push", entry);
    }
    return list;
}

val WebChestTimer::keptState() const
{
    // The rank and seed saved with the state are those of the last load.
    TimerState state = m_session->keptState();
    state.rank = m_rank;
    state.seed = m_seed;
    return bytesOf(formatTimerState(state));
}

bool WebChestTimer::restore(const std::string& kept)
{
    const TimerState state = parseTimerState(kept);
    // The state counts as the same map only when a map with floors is loaded and both rank and
    // seed match. The session receives that flag, and the page gets it back.
    const bool sameMap = m_session->depth() >= 1 && state.rank == m_rank && state.seed == m_seed;
    m_session->restore(state, sameMap);
    return sameMap;
}

val WebChestTimer::noChests() const { return bytesOf(m_session->noChestsText()); }

val keptKey(const std::string& kept)
{
    const TimerState state = parseTimerState(kept);
    // A kept state with neither rank nor seed gives null, meaning there is no key to reload.
    if (state.rank.empty() && state.seed.empty())
        return val::null();
    val result = object();
    result.set("rank", bytesOf(state.rank));
    result.set("seed", bytesOf(state.seed));
    return result;
}

val timerLinkNotes(const std::string& rank, const std::string& seed, const val& from)
{
    std::optional<std::string> fromText;
    // Both null and undefined mean there is no from text.
    if (!from.isNull() && !from.isUndefined())
        fromText = from.as<std::string>();
    std::optional<std::string_view> fromView;
    // The view points into fromText, which lives until the call below returns.
    if (fromText)
        fromView = *fromText;
    return bytesListOf(chesttimer::timerLinkNotes(rank, seed, fromView));
}

val missingFloorNote(const std::string& floor, int depth)
{
    return bytesOf(chesttimer::missingFloorNote(floor, depth));
}

val timerCaptions()
{
    // Each caption constant is sent under the key the page looks it up by.
    return webcore::wordsOf({
        { "registeredMaps", REGISTERED_MAPS_ITEM },
        { "mapName", MAP_NAME_PLACEHOLDER },
        { "clearTarget", CLEAR_TARGET_CAPTION },
        { "finderItems", FINDER_ITEMS_CAPTION },
        { "missItems", MISS_ITEMS_CAPTION },
        { "cueCount", CUE_COUNT_CAPTION },
        { "listsNotKept", LISTS_NOT_KEPT_NOTE },
        { "generate", GENERATE_CAPTION },
        { "paste", PASTE_CAPTION },
        { "manageMaps", MANAGE_MAPS_CAPTION },
        { "registerMap", REGISTER_MAP_CAPTION },
        { "removeMap", REMOVE_MAP_CAPTION },
        { "importSettings", IMPORT_SETTINGS_CAPTION },
        { "depth", DEPTH_PLACEHOLDER },
        { "notAReport", NOT_A_REPORT_MESSAGE },
        { "firstFloor", FIRST_FLOOR_CAPTION },
        { "previousFloor", PREVIOUS_FLOOR_CAPTION },
        { "nextFloor", NEXT_FLOOR_CAPTION },
        { "lastFloor", LAST_FLOOR_CAPTION },
        { "firstFloorShort", FIRST_FLOOR_SHORT },
        { "previousFloorShort", PREVIOUS_FLOOR_SHORT },
        { "nextFloorShort", NEXT_FLOOR_SHORT },
        { "lastFloorShort", LAST_FLOOR_SHORT },
        { "floorBox", FLOOR_BOX_CAPTION },
        { "start", START_CAPTION },
        { "stop", STOP_CAPTION },
        { "startStopKey", START_STOP_KEY },
        { "second", SECOND_CAPTION },
        { "suspend", SUSPEND_CAPTION },
        { "openAtOnce", OPEN_AT_ONCE_CAPTION },
        { "nudgeBack", NUDGE_BACK_CAPTION },
        { "nudgeBackTip", NUDGE_BACK_TIP },
        { "nudgeForward", NUDGE_FORWARD_CAPTION },
        { "nudgeForwardTip", NUDGE_FORWARD_TIP },
        { "finderGroup", FINDER_GROUP_CAPTION },
        { "shiftGroup", SHIFT_GROUP_CAPTION },
        { "explainMiss", EXPLAIN_MISS_CAPTION },
        { "applyShift", APPLY_SHIFT_CAPTION },
        { "cueGroup", CUE_GROUP_CAPTION },
        { "cueHint", CUE_HINT },
        { "cueEnable", CUE_ENABLE_CAPTION },
        { "cueCountUnit", CUE_COUNT_UNIT },
        { "cueSpacing", CUE_SPACING_CAPTION },
        { "milliseconds", MILLISECONDS_UNIT },
        { "cueVolume", CUE_VOLUME_CAPTION },
        { "cueOffset", CUE_OFFSET_CAPTION },
        { "cueOffsetTip", CUE_OFFSET_TIP },
        { "title", TIMER_VIEW_TITLE },
        { "badgeTip", BADGE_TIP },
    });
}

val cueLimits()
{
    val result = object();
    result.set("shortCount", range(0, CUE_MAX_SHORT, 1));
    result.set("spacingMs", range(CUE_SPACING_MIN_MS, CUE_SPACING_MAX_MS, CUE_SPACING_STEP_MS));
    result.set("volume", range(0, CUE_VOLUME_MAX, 1));
    result.set("offsetMs", range(CUE_OFFSET_MIN_MS, CUE_OFFSET_MAX_MS, CUE_OFFSET_STEP_MS));
    // The defaults are those of a default-constructed CueSettings.
    result.set("defaults", cueSettingsOf(CueSettings {}));
    result.set("shortTone", toneOf(SHORT_CUE_TONE));
    result.set("longTone", toneOf(LONG_CUE_TONE));
    result.set("edgeMs", CUE_TONE_EDGE_MS);
    // These two flash lengths are converted to int before they are set.
    result.set("flashShortMs", static_cast<int>(CUE_FLASH_SHORT_MS));
    result.set("flashLongMs", static_cast<int>(CUE_FLASH_LONG_MS));
    return result;
}

void WebChestTimer::setHighlights(const val& colourLists)
{
    // m_settings persists between calls, so lists the page leaves out are cleared to empty rather
    // than kept from an earlier call. Lists beyond HIGHLIGHT_COUNT are ignored.
    const unsigned lists = colourLists["length"].as<unsigned>();
    for (unsigned c = 0; c < HIGHLIGHT_COUNT; ++c)
        m_settings.colours[c]
            = c < lists ? emscripten::vecFromJSArray<std::string>(colourLists[c]) : std::vector<std::string> {};
}

}

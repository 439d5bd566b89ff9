#include "web/core/TimerBridge.h"
#include "web/core/Bridge.h"
#include "web/core/BridgeBytes.h"

#include "chesttimer/ChestFinder.h"
#include "mapgen/MapKeyText.h"
#include "platform/TextCodec.h"
#include "platform/TextScan.h"

#include <algorithm>
#include <cmath>
#include <string_view>

using emscripten::val;
using namespace chesttimer;

namespace webcore {

namespace {

    // The page's milliseconds (performance.now() or Date.now()) modulo 2^32, as the clock
    // takes its ticks.
    std::uint32_t tickOf(double nowMs)
    {
        if (!std::isfinite(nowMs))
            return 0;
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::fmod(std::floor(std::fabs(nowMs)), 4294967296.0)));
    }

    enum ReadoutPhase : int
    {
        READOUT_AHEAD = 0,
        READOUT_NOW = 1,
        READOUT_PASSED = 2,
        READOUT_STOPPED = 3,
        READOUT_NO_TARGET = 4,
    };

}

WebChestTimer::WebChestTimer()
    : m_map(std::make_unique<ParsedMap>())
    , m_clock([this] { return m_nowMs; })
{
}

void WebChestTimer::setNow(double nowMs) { m_nowMs = tickOf(nowMs); }

int WebChestTimer::load(const std::string& rankText, const std::string& seedText)
{
    m_answer = windowReport(rankText, seedText);
    m_seedText = seedText;
    m_target.reset();
    m_cues.clear();
    m_floorIndex = 0;
    const ParseResult parsed = parseReport(m_answer, *m_map);
    if (parsed != ParseResult::Parsed) {
        m_map->depth = 0;
        m_map->resetChests();
        refill();
        return mapkey::parseMapKey(rankText, seedText).rankValid ? 2 : 1;
    }
    refill();
    return 0;
}

val WebChestTimer::answer() const { return bytesOf(m_answer); }
val WebChestTimer::name() const { return bytesOf(m_map->name); }

val WebChestTimer::drawing() const
{
    if (m_map->depth < 1)
        return val::null();
    return floorDrawing(*m_map, m_floorIndex);
}

bool WebChestTimer::setFloor(int n)
{
    if (n < 1 || n > m_map->depth || n > CHEST_TIMER_FLOORS)
        return false;
    m_floorIndex = n - 1;
    refill();
    return true;
}

std::uint32_t WebChestTimer::seed() const { return textscan::hexValueShiftingEveryByte(m_seedText); }

void WebChestTimer::refill()
{
    const std::int32_t t0 = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(m_shown) + (m_peek ? static_cast<std::uint32_t>(CHEST_TIMER_PEEK_SECONDS) : 0u));
    refillGrid(m_grid, m_rng, *m_map, seed(), m_floorIndex, t0);
}

void WebChestTimer::setShown(std::int32_t seconds)
{
    m_shown = seconds;
    refill();
}

void WebChestTimer::setPeek(bool peek, double nowMs)
{
    setNow(nowMs);
    m_peek = peek;
    // A stopped clock shows the peek at the next refill, a running one at its next tick.
}

std::int32_t WebChestTimer::rowSeconds(int row) const { return m_grid[static_cast<std::size_t>(row)].seconds; }

val WebChestTimer::grid() const
{
    val result = object();
    std::array<std::int32_t, CHEST_TIMER_GRID_ROWS> seconds {};
    std::array<std::int8_t, CHEST_TIMER_GRID_ROWS * CHEST_TIMER_CHESTS> highlight {};
    val cells = val::array();
    const std::optional<std::int32_t> runningSecond
        = m_clock.isRunning() ? std::optional<std::int32_t>(m_clock.secondsNow()) : std::nullopt;
    int runningRow = -1;
    int targetRow = -1;
    for (int r = 0; r < CHEST_TIMER_GRID_ROWS; ++r) {
        const PredictionRow& row = m_grid[static_cast<std::size_t>(r)];
        seconds[static_cast<std::size_t>(r)] = row.seconds;
        cells.call<void>("push", bytesListOf(row.cells));
        for (int c = 0; c < CHEST_TIMER_CHESTS; ++c) {
            const auto style = cellStyleFor(row.cells[static_cast<std::size_t>(c)], false, m_settings);
            std::int8_t colour = -1;
            for (int h = HIGHLIGHT_COUNT - 1; style && h >= 0 && colour < 0; --h)
                if (*style == HIGHLIGHT_STYLES[h])
                    colour = static_cast<std::int8_t>(h);
            highlight[static_cast<std::size_t>(r * CHEST_TIMER_CHESTS + c)] = colour;
        }
        if (runningSecond && row.seconds == *runningSecond && runningRow < 0)
            runningRow = r;
        if (m_target && m_target->floorIndex == m_floorIndex && row.seconds == m_target->seconds && targetRow < 0)
            targetRow = r;
    }
    result.set("seconds", val::global("Int32Array").new_(emscripten::typed_memory_view(seconds.size(), seconds.data())));
    result.set("highlight",
        val::global("Int8Array").new_(emscripten::typed_memory_view(highlight.size(), highlight.data())));
    result.set("cells", cells);
    result.set("letters", bytesListOf(headingLetters(*m_map, m_floorIndex)));
    result.set("running", runningRow);
    result.set("target", targetRow);
    result.set("targetColumn", targetRow >= 0 ? m_target->column : 0);
    return result;
}

void WebChestTimer::start(double nowMs)
{
    setNow(nowMs);
    // The shift found by calibration stays in effect for every start of this session.
    m_clock.start(static_cast<std::int32_t>(static_cast<std::uint32_t>(m_shown) + static_cast<std::uint32_t>(m_calibration)));
    if (m_clock.secondsNow() != m_shown)
        setShown(m_clock.secondsNow());
    replanCues();
}

void WebChestTimer::stop()
{
    m_clock.stop();
    m_cues.clear();
}

val WebChestTimer::tick(double nowMs)
{
    setNow(nowMs);
    val result = object();
    bool refilled = false;
    const ChestClock::Tick t = m_clock.tick(m_shown, m_peek);
    if (t.action == ChestClock::TickAction::ShowSeconds) {
        setShown(t.seconds);
        refilled = true;
    } else if (t.action == ChestClock::TickAction::Refill) {
        refill();
        refilled = true;
    }
    int cue = 0;
    if (const std::optional<CueKind> due = m_cues.poll(m_nowMs))
        cue = *due == CueKind::Long ? 2 : 1;
    result.set("refilled", refilled);
    result.set("cue", cue);
    return result;
}

val WebChestTimer::readout(double nowMs)
{
    setNow(nowMs);
    val result = object();
    const bool isRunning = m_clock.isRunning();
    result.set("second", isRunning ? m_clock.secondsNow() : m_shown);
    int phase = READOUT_NO_TARGET;
    std::int64_t tenths = 0;
    std::string text;
    if (m_target && isRunning) {
        const CountdownState state = countdownState(m_clock.millisecondsUntil(m_target->seconds));
        phase = state.phase == CountdownState::Phase::Ahead ? READOUT_AHEAD
            : state.phase == CountdownState::Phase::Now     ? READOUT_NOW
                                                            : READOUT_PASSED;
        tenths = state.tenths;
        text = countdownText(state);
    } else if (m_target) {
        // With the clock stopped, a target before the second on view has passed too.
        if (m_target->seconds < m_shown) {
            phase = READOUT_PASSED;
            text = countdownText(countdownState(-1000));
        } else {
            phase = READOUT_STOPPED;
        }
    }
    result.set("phase", phase);
    result.set("tenths", static_cast<double>(tenths));
    result.set("text", bytesOf(codec::toCp932(text)));
    return result;
}

bool WebChestTimer::setTargetCell(int row, int column, double nowMs)
{
    if (row < 0 || row >= CHEST_TIMER_GRID_ROWS || column < 1 || column > CHEST_TIMER_CHESTS)
        return false;
    if (m_grid[static_cast<std::size_t>(row)].cells[static_cast<std::size_t>(column - 1)].empty())
        return false;
    return setTarget(m_floorIndex + 1, rowSeconds(row), column, nowMs);
}

bool WebChestTimer::setTarget(int floor, std::int32_t seconds, int column, double nowMs)
{
    if (floor < 1 || floor > m_map->depth || column < 1 || column > m_map->positionedCount[static_cast<std::size_t>(floor - 1)])
        return false;
    setNow(nowMs);
    m_target = CountdownTarget { floor - 1, seconds, column };
    replanCues();
    return true;
}

void WebChestTimer::clearTarget()
{
    m_target.reset();
    m_cues.clear();
}

val WebChestTimer::target() const
{
    if (!m_target)
        return val::null();
    const auto f = static_cast<std::size_t>(m_target->floorIndex);
    const int k = m_map->chestOrder[f][static_cast<std::size_t>(m_target->column - 1)];
    GameRng rng;
    const std::string_view item
        = predictChest(rng, seed(), m_target->floorIndex, m_target->seconds, k, m_map->chestRanks[f][static_cast<std::size_t>(k)]);
    val result = object();
    result.set("floor", m_target->floorIndex + 1);
    result.set("seconds", m_target->seconds);
    result.set("column", m_target->column);
    result.set("letter", bytesOf(headingLetters(*m_map, m_target->floorIndex)[static_cast<std::size_t>(m_target->column - 1)]));
    result.set("item", bytesOf(item));
    return result;
}

void WebChestTimer::replanCues()
{
    if (m_target && m_clock.isRunning())
        m_cues.plan(m_clock.now(), m_clock.millisecondsUntil(m_target->seconds), m_cueSettings);
    else
        m_cues.clear();
}

void WebChestTimer::nudge(std::int32_t seconds, double nowMs)
{
    setNow(nowMs);
    m_calibration = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_calibration) + static_cast<std::uint32_t>(seconds));
    if (m_clock.isRunning()) {
        m_clock.shift(seconds);
        if (m_clock.secondsNow() != m_shown)
            setShown(m_clock.secondsNow());
        replanCues();
    }
}

val WebChestTimer::missItems() const
{
    if (!m_target)
        return val::array();
    return bytesListOf(chestItems(*m_map, m_target->floorIndex, m_target->column));
}

val WebChestTimer::explainMiss(const std::string& actualItem)
{
    if (!m_target)
        return val::null();
    const std::optional<std::int32_t> shift = calibrationShift(
        m_rng, *m_map, seed(), m_target->floorIndex, m_target->column, m_target->seconds, actualItem);
    return shift ? val(*shift) : val::null();
}

val WebChestTimer::floorItems() const
{
    if (m_map->depth < 1)
        return val::array();
    return bytesListOf(chesttimer::floorItems(*m_map, m_floorIndex));
}

val WebChestTimer::find(const std::string& item, double nowMs)
{
    setNow(nowMs);
    val hits = val::array();
    if (m_map->depth < 1 || !isChestItem(item))
        return hits;
    const std::int32_t from = m_clock.isRunning() ? m_clock.secondsNow() : m_shown;
    for (const FinderHit& hit : findItem(m_rng, *m_map, seed(), m_floorIndex, item, from)) {
        val line = object();
        line.set("seconds", hit.seconds);
        line.set("column", hit.column);
        line.set("letter", bytesOf(hit.letter));
        line.set("item", bytesOf(hit.item));
        hits.call<void>("push", line);
    }
    return hits;
}

void WebChestTimer::setCues(bool enabled, int shortCount, int spacingMs, int volume, double nowMs)
{
    setNow(nowMs);
    m_cueSettings.enabled = enabled;
    m_cueSettings.shortCount = std::clamp(shortCount, 0, CUE_MAX_SHORT);
    m_cueSettings.spacingMs = std::clamp(spacingMs, 100, 5000);
    m_cueSettings.volume = std::clamp(volume, 0, 100);
    replanCues();
}

void WebChestTimer::setHighlights(const val& colourLists)
{
    const unsigned lists = colourLists["length"].as<unsigned>();
    for (unsigned c = 0; c < HIGHLIGHT_COUNT; ++c)
        m_settings.colours[c] = c < lists ? emscripten::vecFromJSArray<std::string>(colourLists[c]) : std::vector<std::string> {};
}

}

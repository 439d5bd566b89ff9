#include "web/core/TimerBridge.h"
#include "web/core/Bridge.h"
#include "web/core/BridgeBytes.h"

#include "mapgen/MapKeyText.h"

#include <algorithm>
#include <array>
#include <cmath>

using emscripten::val;
using namespace chesttimer;

namespace webcore {

namespace {

    // The page's milliseconds (performance.now()) modulo 2^32, as the clock takes its ticks.
    std::uint32_t tickOf(double nowMs)
    {
        if (!std::isfinite(nowMs) || nowMs < 0)
            return 0;
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::fmod(std::floor(nowMs), 4294967296.0)));
    }

    int cueNumber(TickCue cue)
    {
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
    m_session->setManualMilliseconds(0);
}

void WebChestTimer::setNow(double nowMs) { m_session->setManualMilliseconds(tickOf(nowMs)); }

int WebChestTimer::load(const std::string& rankText, const std::string& seedText)
{
    m_answer = windowReport(rankText, seedText);
    m_session->setSeedText(seedText);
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
    if (m_session->depth() < 1)
        return val::null();
    return floorDrawing(m_session->map(), m_session->floorIndex());
}

bool WebChestTimer::setFloor(int n)
{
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
    std::array<std::int32_t, CHEST_TIMER_GRID_ROWS> seconds {};
    std::array<std::int8_t, CHEST_TIMER_GRID_ROWS * CHEST_TIMER_CHESTS> highlight {};
    val cells = val::array();
    for (int r = 0; r < CHEST_TIMER_GRID_ROWS; ++r) {
        seconds[static_cast<std::size_t>(r)] = s.rowSeconds(r + 1);
        val row = val::array();
        for (int c = 1; c <= CHEST_TIMER_CHESTS; ++c) {
            const std::string text = s.cellText(c, r + 1);
            row.call<void>("push", bytesOf(text));
            // The desktop grid's colours: each list that holds the text overrides the ones before.
            std::int8_t colour = -1;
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
    result.set(
        "seconds", val::global("Int32Array").new_(emscripten::typed_memory_view(seconds.size(), seconds.data())));
    result.set(
        "highlight", val::global("Int8Array").new_(emscripten::typed_memory_view(highlight.size(), highlight.data())));
    result.set("cells", cells);
    result.set("letters", letters);
    result.set("running", s.runningRow() - 1);
    result.set("target", target ? target->row - 1 : -1);
    result.set("targetColumn", target ? target->column : 0);
    return result;
}

void WebChestTimer::start(double nowMs)
{
    setNow(nowMs);
    (void)m_session->start();
}

void WebChestTimer::stop() { m_session->stop(); }

val WebChestTimer::tick(double nowMs)
{
    setNow(nowMs);
    const TickResult t = m_session->tick();
    val result = object();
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

void WebChestTimer::setCues(bool enabled, int shortCount, int spacingMs, int volume)
{
    CueSettings settings;
    settings.enabled = enabled;
    settings.shortCount = std::clamp(shortCount, 0, CUE_MAX_SHORT);
    settings.spacingMs = std::clamp(spacingMs, 100, 5000);
    settings.volume = std::clamp(volume, 0, 100);
    m_session->setCueSettings(settings);
}

void WebChestTimer::setHighlights(const val& colourLists)
{
    const unsigned lists = colourLists["length"].as<unsigned>();
    for (unsigned c = 0; c < HIGHLIGHT_COUNT; ++c)
        m_settings.colours[c]
            = c < lists ? emscripten::vecFromJSArray<std::string>(colourLists[c]) : std::vector<std::string> {};
}

}

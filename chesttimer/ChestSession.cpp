/*
 * Keeps one chest-timer session: the parsed map, the floor and second on view, the prediction
 * grid, the running clock, the target with its cues, and the item finder. Floor and second inputs
 * store their text, then call refill(), which fills the grid from map, seed, floor and second and
 * then refreshes the finder. tick() polls the clock; a new second or a peek change goes through
 * showClockSecond() into refill(), and due cues start the readout flash. Target, clock and shift
 * changes replan the cues and forget the reported readout, so the next tick reports it as changed.
 * The mutable m_rng is shared by the grid, target prediction, finder and miss calibration.
 */
#include "chesttimer/ChestSession.h"

#include "chesttimer/TimerCaptions.h"
#include "platform/TextCodec.h"
#include "platform/TextScan.h"

#include <algorithm>
#include <cstdio>

namespace chesttimer {

namespace {

    // The session's fixed phrases, converted to Shift_JIS once.
    struct Phrases
    {
        std::string floors = codec::toCp932("階層");
        std::string notAReport = codec::toCp932(NOT_A_REPORT_MESSAGE);
        std::string chestOfColumn = codec::toCp932("列の宝箱 ");
        std::string position = codec::toCp932(": 位置 (");
        std::string stopped = codec::toCp932("（停止中）");
        // Built as the countdown text for a target 1000 ms in the past, so a stopped readout with
        // a passed target uses the same word as the running one.
        std::string passed = codec::toCp932(countdownText(countdownState(-1000)));
        std::string targetHead = codec::toCp932("目標: ");
        std::string floor = codec::toCp932("階 ");
        std::string second = codec::toCp932("秒 ");
        std::string column = codec::toCp932("列 ");
        std::string noTarget = codec::toCp932("目標: なし（表のアイテムを押す）");
        std::string shiftHead = codec::toCp932("補正 ");
        std::string seconds = codec::toCp932(" 秒");
        // The window is baked into the text when the phrases are first built.
        std::string notFound = codec::toCp932("前後" + std::to_string(CALIBRATION_WINDOW) + "秒に見つかりません");
        std::string noShift = codec::toCp932("ずれはありません");
        std::string offerHead = codec::toCp932("時計を ");
        std::string offerTail = codec::toCp932(" 秒ずらす");
        std::string finderSecond = codec::toCp932("秒  ");
        std::string finderColumn = codec::toCp932("列 ");
        std::string finderNone = codec::toCp932(std::to_string(FINDER_SECONDS) + "秒先までに出ません");
        std::string noChests = codec::toCp932("この階には宝箱がありません");
    };

    const Phrases& phrases()
    {
        // A function-local static: built on the first call rather than at program start, then
        // shared by every session.
        static const Phrases p;
        return p;
    }

    std::int32_t wrappingSum(std::int32_t a, std::int32_t b)
    {
        // Adds as unsigned so overflow wraps modulo 2^32 instead of being signed overflow; e.g.
        // INT32_MAX + 1 gives INT32_MIN.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
    }

    std::string signedText(std::int32_t value)
    {
        std::string text = std::to_string(value);
        // Only positive values gain a sign: 2 gives "+2", -3 stays "-3", 0 stays "0".
        if (value > 0)
            text.insert(text.begin(), '+');
        return text;
    }

    std::string finderLineText(const FinderHit& hit)
    {
        char seconds[16];
        // Right-aligns the second in six places so list lines line up; 42 becomes "    42".
        // Sixteen bytes hold any int with the padding.
        std::snprintf(seconds, sizeof seconds, "%6d", static_cast<int>(hit.seconds));
        const Phrases& p = phrases();
        return seconds + p.finderSecond + std::to_string(hit.column) + p.finderColumn + std::string(hit.letter) + "  "
            + std::string(hit.item);
    }

    std::vector<std::string> strings(const std::vector<std::string_view>& views)
    {
        // Copies each view into an owned string.
        return { views.begin(), views.end() };
    }

}

ChestSession::ChestSession(MillisecondSource now)
    : m_source(std::move(now))
    , m_clock([this] { return readTime(); })
{
}

void ChestSession::setManualMilliseconds(std::uint32_t ms) { m_manualMs = ms; }

std::uint32_t ChestSession::nowMilliseconds() const { return readTime(); }

// A manual time, once set, is read instead of the source on every call.
std::uint32_t ChestSession::readTime() const { return m_manualMs ? *m_manualMs : m_source(); }

ParseResult ChestSession::loadReport(std::string_view reportCp932)
{
    const ParseResult result = parseReport(reportCp932, m_map);
    // Cleared first, so a parsed report leaves no message from an earlier failure.
    m_loadMessage.clear();
    if (result == ParseResult::NotAMapReport) {
        m_loadMessage = phrases().notAReport;
        const std::vector<std::string_view> lines = textscan::splitLines(reportCp932);
        // The report's first line is appended only when there is one and it is not blank.
        if (!lines.empty() && !lines.front().empty())
            m_loadMessage += '\n' + std::string(lines.front());
    }
    if (result == ParseResult::Parsed) {
        // A target of the previous map means nothing on this one.
        clearTarget();
        // A marked column referred to the old map's chests.
        m_markedChest = 0;
    }
    return result;
}

std::string ChestSession::depthText() const { return std::to_string(m_map.depth) + phrases().floors; }

void ChestSession::setSeedText(std::string_view seedCp932) { m_seed = textscan::hexValueShiftingEveryByte(seedCp932); }

RefillResult ChestSession::enterFloorText(std::string_view text)
{
    m_floorText = std::string(text);
    // Whether the text is a number and which floor index it gives are worked out separately;
    // refill() reports FloorNotANumber from the first even when an index was chosen.
    m_floorIsNumber = textscan::readDecimalAfterSpaces(text).has_value();
    m_floorIndex = floorIndexFor(text, m_map.depth);
    // Without a loaded map the mark and finder item are left as they are.
    if (m_map.depth >= 1) {
        // The chest shown on the drawing belongs to the floor: the target's, if it is here.
        m_markedChest = 0;
        markTargetChestOnFloor();
        // The finder follows the floor; the chosen item stays when the floor's chests give it.
        const std::vector<std::string> items = finderItems();
        // Example: an item the new floor's chests can give is kept; otherwise the first of the
        // floor's items is chosen, or none when the list is empty.
        if (std::find(items.begin(), items.end(), m_finderItem) == items.end())
            m_finderItem = items.empty() ? std::string() : items.front();
        // Dropping the query makes the refresh inside refill() search anew and report a rebuild.
        m_finderQuery.reset();
    }
    return refill();
}

RefillResult ChestSession::setFloor(int floorNumber) { return enterFloorText(std::to_string(floorNumber)); }

int ChestSession::steppedFloorNumber(FloorStep step) const
{
    // Floor numbers are the index plus one; max(depth, 1) keeps the range non-empty before a map
    // is loaded.
    return steppedFloor(m_floorIndex + 1, std::max(m_map.depth, 1), step);
}

std::vector<std::string> ChestSession::floorLines() const
{
    std::vector<std::string> lines;
    for (const std::string_view line : chesttimer::floorLines(m_map, m_floorIndex))
        lines.emplace_back(line);
    return lines;
}

std::string ChestSession::chestTip(int column) const
{
    // k is the chest's position in the floor's arrays; a column without a chest gives an empty
    // tip.
    const std::optional<std::size_t> k = chestInColumn(m_map, m_floorIndex, column);
    if (!k)
        return {};
    const auto f = static_cast<std::size_t>(m_floorIndex);
    const ChestPosition& at = m_map.chestPositions[f][*k];
    const Phrases& p = phrases();
    return std::to_string(column) + p.chestOfColumn + std::string(chestLetter(m_map.chestRanks[f][*k])) + p.position
        + std::to_string(at.x) + ", " + std::to_string(at.y) + ")";
}

RefillResult ChestSession::enterSecondText(std::string_view text)
{
    m_shownText = std::string(text);
    m_shown = textscan::readDecimalAfterSpaces(text);
    // The entered second changes the readout while stopped, so the next tick must report it.
    forgetReportedReadout();
    return refill();
}

RefillResult ChestSession::setShownSecond(std::int32_t seconds) { return enterSecondText(std::to_string(seconds)); }

RefillResult ChestSession::refill()
{
    // Counted so tick() can tell whether showClockSecond() refilled.
    ++m_refills;
    // The floor is checked first: when neither text is a number, the answer is FloorNotANumber.
    if (!m_floorIsNumber || !m_shown) {
        // No items of another floor or second stay under this floor's drawing and headings.
        for (PredictionRow& row : m_grid)
            row.cells = {};
        m_lastRefill = m_floorIsNumber ? RefillResult::SecondNotANumber : RefillResult::FloorNotANumber;
        return m_lastRefill;
    }
    // Example: shown 20 with peek on fills from 20 + CHEST_TIMER_PEEK_SECONDS, wrapping rather
    // than overflowing.
    const std::int32_t t0 = m_peek ? wrappingSum(*m_shown, CHEST_TIMER_PEEK_SECONDS) : *m_shown;
    refillGrid(m_grid, m_rng, m_map, m_seed, m_floorIndex, t0);
    // Set only here, so before the first successful refill every row below the headings reads as
    // empty.
    m_gridFilled = true;
    m_lastRefill = RefillResult::Filled;
    // Runs after each filled refill, so the finder's start follows the running second.
    refreshFinder();
    return m_lastRefill;
}

std::string ChestSession::cellText(int column, int row) const
{
    // Both bounds are inclusive: columns 0..CHEST_TIMER_CHESTS, rows 0..CHEST_TIMER_GRID_ROWS.
    if (column < 0 || column > CHEST_TIMER_CHESTS || row < 0 || row > CHEST_TIMER_GRID_ROWS)
        return {};
    if (row == 0)
        return column == 0 ? std::string() : std::string(headingLetters(m_map, m_floorIndex)[column - 1]);
    if (!m_gridFilled)
        return {};
    // Grid row r is stored at index r - 1.
    const PredictionRow& r = m_grid[static_cast<std::size_t>(row - 1)];
    if (column == 0)
        return std::to_string(r.seconds);
    return std::string(r.cells[static_cast<std::size_t>(column - 1)]);
}

std::int32_t ChestSession::rowSeconds(int row) const
{
    if (row < 1 || row > CHEST_TIMER_GRID_ROWS)
        return 0;
    return m_grid[static_cast<std::size_t>(row - 1)].seconds;
}

bool ChestSession::start()
{
    // The shift found by calibration stays in effect for every start of this session.
    m_clock.start(wrappingSum(m_shown.value_or(0), m_calibration));
    // With no shift the clock starts on the shown second, so the first check is left to the next
    // tick.
    const bool moved = m_calibration != 0 && showClockSecond();
    replanCues();
    forgetReportedReadout();
    return moved;
}

void ChestSession::stop()
{
    m_clock.stop();
    m_cues.clear();
    m_flashing = false;
    forgetReportedReadout();
}

// The running clock against the second on view: a new second is shown (and the grid refilled);
// the same second with the peek changed refills the grid. True when the second moved.
bool ChestSession::showClockSecond()
{
    // The clock gets the second on view and the peek and chooses the action; the session only
    // carries it out.
    const ChestClock::Tick t = m_clock.tick(m_shown.value_or(0), m_peek);
    switch (t.action) {
    case ChestClock::TickAction::ShowSeconds:
        m_shown = t.seconds;
        // The text follows the clock so that entry and readout agree while running.
        m_shownText = std::to_string(t.seconds);
        refill();
        return true;
    case ChestClock::TickAction::Refill:
        refill();
        break;
    case ChestClock::TickAction::Nothing:
        break;
    }
    return false;
}

TickResult ChestSession::tick()
{
    TickResult result;
    const bool flashBefore = m_flashing;
    if (m_clock.isRunning()) {
        const std::uint64_t refillsBefore = m_refills;
        result.secondChanged = showClockSecond();
        // A refill can come from either tick action, so the counter is compared rather than the
        // action.
        result.gridChanged = m_refills != refillsBefore;
        // Stays at its default Filled while the clock is stopped.
        result.refill = m_lastRefill;
    }
    // A due cue flashes the readout; a flash ends on the clock's own time.
    const std::uint32_t now = readTime();
    // The signed difference survives the 32-bit millisecond counter wrapping: now 5 and
    // m_flashUntil 0xFFFFFFF0 give 21, so the flash ends.
    if (m_flashing && static_cast<std::int32_t>(now - m_flashUntil) >= 0)
        m_flashing = false;
    if (const std::optional<CueKind> cue = m_cues.poll(now)) {
        // A cue during a flash restarts it with the new cue's length.
        m_flashUntil = now + (*cue == CueKind::Long ? CUE_FLASH_LONG_MS : CUE_FLASH_SHORT_MS);
        m_flashing = true;
        result.cue = *cue == CueKind::Long ? TickCue::Long : TickCue::Short;
    }
    result.flashChanged = m_flashing != flashBefore;
    // Against the texts the last tick reported, not those of this same instant: the countdown
    // moves with the time that passed since then.
    std::pair<std::string, std::string> readout { readoutSecondText(), readoutCountdownText() };
    // After forgetReportedReadout() the stored pair is empty, so any readout counts as changed.
    result.readoutChanged = readout != m_reportedReadout;
    m_reportedReadout = std::move(readout);
    return result;
}

bool ChestSession::nudge(std::int32_t seconds)
{
    // Added even while stopped, so the next start() applies it.
    m_calibration = wrappingSum(m_calibration, seconds);
    if (!m_clock.isRunning())
        return false;
    // A running clock moves at once; replanning follows because the time to the target changed.
    m_clock.shift(seconds);
    const bool moved = showClockSecond();
    replanCues();
    forgetReportedReadout();
    return moved;
}

std::string ChestSession::shiftText() const
{
    return phrases().shiftHead + signedText(m_calibration) + phrases().seconds;
}

std::string ChestSession::readoutSecondText() const
{
    // While stopped this is the entered text as typed, which may not be a number.
    return m_clock.isRunning() ? std::to_string(m_clock.secondsNow()) : m_shownText;
}

std::string ChestSession::readoutCountdownText() const
{
    if (!m_target)
        return {};
    if (m_clock.isRunning())
        return codec::toCp932(countdownText(countdownState(m_clock.millisecondsUntil(m_target->seconds))));
    // With the clock stopped, a target before the second on view has passed too.
    return m_shown && m_target->seconds < *m_shown ? phrases().passed : phrases().stopped;
}

int ChestSession::runningRow() const
{
    if (!m_clock.isRunning() || !m_gridFilled)
        return 0;
    const std::int32_t now = m_clock.secondsNow();
    // A linear search; the running second may be in no row, for instance after the shown second
    // was typed away from it.
    for (int r = 0; r < CHEST_TIMER_GRID_ROWS; ++r) {
        if (m_grid[static_cast<std::size_t>(r)].seconds == now)
            return r + 1;
    }
    return 0;
}

std::optional<GridCell> ChestSession::targetCell() const
{
    // The target must be on the floor on view and in a chest column before rows are searched.
    if (!m_target || !m_gridFilled || m_target->floorIndex != m_floorIndex || m_target->column < 1
        || m_target->column > CHEST_TIMER_CHESTS)
        return std::nullopt;
    for (int r = 0; r < CHEST_TIMER_GRID_ROWS; ++r) {
        const PredictionRow& row = m_grid[static_cast<std::size_t>(r)];
        // A matching second with an empty cell does not mark it.
        if (row.seconds == m_target->seconds && !row.cells[static_cast<std::size_t>(m_target->column - 1)].empty())
            return GridCell { m_target->column, r + 1 };
    }
    return std::nullopt;
}

bool ChestSession::isTargetCell(int column, int row) const
{
    const std::optional<GridCell> cell = targetCell();
    return cell && cell->column == column && cell->row == row;
}

void ChestSession::setTarget(const CountdownTarget& target)
{
    m_target = target;
    m_targetItem.clear();
    m_offer.reset();
    m_offerText.clear();
    // The clamped floor is used only for lookup; m_target keeps the value as given.
    const int f = std::clamp(target.floorIndex, 0, CHEST_TIMER_FLOORS - 1);
    if (const std::optional<std::size_t> k = chestInColumn(m_map, f, target.column)) {
        const int rank = m_map.chestRanks[static_cast<std::size_t>(f)][*k];
        // Predicted once with the current seed; a later setSeed leaves this text as it is.
        m_targetItem = std::string(predictChest(m_rng, m_seed, f, target.seconds, static_cast<int>(*k), rank));
    }
    // The drawing shows the chest to walk to.
    markTargetChestOnFloor();
    replanCues();
    forgetReportedReadout();
}

void ChestSession::clearTarget()
{
    m_target.reset();
    m_targetItem.clear();
    m_offer.reset();
    m_offerText.clear();
    replanCues();
    forgetReportedReadout();
}

std::string ChestSession::targetText() const
{
    if (!m_target)
        return phrases().noTarget;
    const Phrases& p = phrases();
    const int column = m_target->column;
    // Floor and column are clamped only to index the headings; the text still shows the target's
    // own floor and column numbers.
    const std::string_view letter = headingLetters(m_map,
        std::clamp(m_target->floorIndex, 0,
            CHEST_TIMER_FLOORS - 1))[static_cast<std::size_t>(std::clamp(column, 1, CHEST_TIMER_CHESTS) - 1)];
    return p.targetHead + std::to_string(m_target->floorIndex + 1) + p.floor + std::to_string(m_target->seconds)
        + p.second + std::to_string(column) + p.column + std::string(letter) + " " + m_targetItem;
}

bool ChestSession::chooseCell(int column, int row)
{
    // Any chest column marks its chest, even on the heading row or an out-of-range row.
    if (column >= 1 && column <= CHEST_TIMER_CHESTS)
        showChest(column);
    // Only a non-empty item cell becomes a target; a heading click only marks the chest.
    if (row < 1 || row > CHEST_TIMER_GRID_ROWS || column < 1 || column > CHEST_TIMER_CHESTS
        || cellText(column, row).empty())
        return false;
    // The target takes the floor on view and the second of the clicked row.
    setTarget(CountdownTarget { m_floorIndex, rowSeconds(row), column });
    return true;
}

void ChestSession::showChest(int column)
{
    if (m_map.depth < 1 || column < 1 || column > CHEST_TIMER_CHESTS)
        return;
    // A column without a chest on this floor clears the mark.
    m_markedChest = chestInColumn(m_map, m_floorIndex, column) ? column : 0;
}

void ChestSession::markTargetChestOnFloor()
{
    if (!m_target || m_target->floorIndex != m_floorIndex || m_map.depth < 1)
        return;
    m_markedChest = chestInColumn(m_map, m_floorIndex, m_target->column) ? m_target->column : 0;
}

std::optional<ChestPosition> ChestSession::markedChestPosition() const
{
    const std::optional<std::size_t> k = chestInColumn(m_map, m_floorIndex, m_markedChest);
    if (!k)
        return std::nullopt;
    return m_map.chestPositions[static_cast<std::size_t>(m_floorIndex)][*k];
}

std::string ChestSession::chestInfoText() const { return chestTip(m_markedChest); }

void ChestSession::setCueSettings(const CueSettings& settings)
{
    // Replans at once, so new settings apply to a running countdown.
    m_cueSettings = clampedCueSettings(settings);
    replanCues();
}

std::vector<ChestSession::UpcomingCue> ChestSession::upcomingCues() const
{
    std::vector<UpcomingCue> cues;
    const std::uint32_t now = readTime();
    for (const CueSchedule::Cue& cue : m_cues.upcoming())
        cues.push_back({ cue.kind, static_cast<std::int32_t>(cue.tick - now) });
    return cues;
}

TimerState ChestSession::keptState() const
{
    TimerState state;
    state.floor = floorNumber();
    // A shown text that is no number is kept as 0.
    state.shown = shownSecondValue();
    state.calibration = m_calibration;
    state.target = m_target;
    state.cues = m_cueSettings;
    return state;
}

void ChestSession::restore(const TimerState& state, bool sameMap)
{
    m_calibration = state.calibration;
    // Also replans the cues against the clock as it runs now.
    setCueSettings(state.cues);
    if (sameMap && m_map.depth >= 1) {
        (void)setFloor(std::clamp(state.floor, 1, m_map.depth));
        // A running clock owns the second on view, so the kept second is taken only while stopped.
        if (!m_clock.isRunning())
            (void)setShownSecond(state.shown);
        // A kept target on a floor beyond this map is dropped; setTarget() predicts its item
        // again.
        if (state.target && state.target->floorIndex < m_map.depth)
            setTarget(*state.target);
    }
    forgetReportedReadout();
}

// Unlike nudge(), this neither moves a running clock nor replans cues.
void ChestSession::setCalibration(std::int32_t seconds) { m_calibration = seconds; }

int ChestSession::firstFloorWithChests() const
{
    // Bounded by CHEST_TIMER_FLOORS as well as depth, so a deep map cannot index past the arrays.
    for (int f = 0; f < std::min(m_map.depth, CHEST_TIMER_FLOORS); ++f)
        if (m_map.positionedCount[static_cast<std::size_t>(f)] > 0)
            return f + 1;
    return 1;
}

std::string ChestSession::noChestsText() const
{
    // Without a map no text is given.
    if (m_map.depth < 1 || m_map.positionedCount[static_cast<std::size_t>(m_floorIndex)] > 0)
        return {};
    return phrases().noChests;
}

void ChestSession::replanCues()
{
    // Cues exist only for a target with the clock running; each call plans from scratch from now.
    if (m_target && m_clock.isRunning())
        m_cues.plan(readTime(), m_clock.millisecondsUntil(m_target->seconds), m_cueSettings);
    else
        m_cues.clear();
}

std::vector<std::string> ChestSession::missItems() const
{
    if (!m_target)
        return {};
    return strings(chestItems(m_map, m_target->floorIndex, m_target->column));
}

MissProposal ChestSession::explainMiss(std::string_view actualItemCp932)
{
    MissProposal proposal;
    m_offer.reset();
    m_offerText.clear();
    if (!m_target)
        return proposal;
    // No value gives NotFound, 0 gives NoShift, any other value becomes the offer.
    const std::optional<std::int32_t> shift = calibrationShift(
        m_rng, m_map, m_seed, m_target->floorIndex, m_target->column, m_target->seconds, actualItemCp932);
    const Phrases& p = phrases();
    if (!shift) {
        proposal.outcome = MissOutcome::NotFound;
        proposal.text = p.notFound;
    } else if (*shift == 0) {
        proposal.outcome = MissOutcome::NoShift;
        proposal.text = p.noShift;
    } else {
        proposal.outcome = MissOutcome::Shift;
        proposal.shift = *shift;
        proposal.text = p.offerHead + signedText(*shift) + p.offerTail;
        // Only a real shift is kept as the offer; an earlier one was cleared above.
        m_offer = *shift;
    }
    m_offerText = proposal.text;
    return proposal;
}

bool ChestSession::applyOffer()
{
    const std::optional<std::int32_t> offer = m_offer;
    // The offer is consumed before nudging, so a second call finds none and returns false. While
    // stopped the nudge only adds to the calibration.
    m_offer.reset();
    m_offerText.clear();
    if (!offer)
        return false;
    nudge(*offer);
    return true;
}

std::vector<std::string> ChestSession::finderItems() const { return strings(floorItems(m_map, m_floorIndex)); }

void ChestSession::setFinderItem(std::string_view itemCp932)
{
    m_finderItem = std::string(itemCp932);
    // Forgetting the query forces a fresh search reported as a rebuild.
    m_finderQuery.reset();
    refreshFinder();
}

std::int32_t ChestSession::finderFrom() const
{
    // A second text that is no number searches from 0.
    return m_clock.isRunning() ? m_clock.secondsNow() : m_shown.value_or(0);
}

// The finder searches again only when floor, seed, item or second change. When only the
// second has moved on, the lines of passed seconds leave the top and the new ones join at the
// end, so that a drawn list need not be rebuilt every second.
void ChestSession::refreshFinder()
{
    FinderQuery query;
    query.floorIndex = m_floorIndex;
    query.seed = m_seed;
    query.item = m_finderItem;
    query.from = finderFrom();
    // Called on every filled refill; unchanged floor, seed, item and start mean nothing to do.
    if (m_finderQuery == query)
        return;
    std::vector<FinderHit> hits;
    if (!query.item.empty() && m_map.depth >= 1)
        hits = findItem(m_rng, m_map, query.seed, query.floorIndex, query.item, query.from);

    // How many leading lines passed, when the rest of the old list begins the new one.
    std::optional<std::size_t> passed;
    // Incremental only when both lists have hits and the start moved forward.
    if (m_finderQuery && !m_finderHits.empty() && !hits.empty() && query.from > m_finderQuery->from) {
        FinderQuery moved = query;
        moved.from = m_finderQuery->from;
        // Equal with the old start means only time moved on, not floor, seed or item.
        if (moved == *m_finderQuery) {
            // Example: old hits at 12, 15, 30 from 10; new from 13 gives 15, 30, 41. The first
            // kept is 15, two are kept and begin the new list, so one line passed.
            const auto firstKept = std::find_if(m_finderHits.begin(), m_finderHits.end(),
                [&](const FinderHit& hit) { return hit.seconds >= query.from; });
            const auto kept = static_cast<std::size_t>(m_finderHits.end() - firstKept);
            if (kept <= hits.size() && std::equal(firstKept, m_finderHits.end(), hits.begin()))
                passed = static_cast<std::size_t>(firstKept - m_finderHits.begin());
        }
    }
    m_finderQuery = query;
    m_finderHits = std::move(hits);

    // Changes add up until takeFinderChange(); once a rebuild is pending, later moves stay a
    // rebuild. The drop is capped by the old shown lines, which FINDER_MAX_LINES limits.
    if (passed && !m_finderChange.rebuilt) {
        const auto shown = static_cast<std::size_t>(m_finderLines.size());
        m_finderChange.droppedFront += static_cast<int>(std::min(*passed, shown));
    } else {
        m_finderChange = FinderChange { true, 0 };
    }
    // Only the first FINDER_MAX_LINES hits become lines; all hits stay in m_finderHits for the
    // next comparison.
    const std::size_t lines = std::min(m_finderHits.size(), static_cast<std::size_t>(FINDER_MAX_LINES));
    m_finderLines.clear();
    m_finderLines.reserve(lines);
    for (std::size_t i = 0; i < lines; ++i) {
        const FinderHit& hit = m_finderHits[i];
        m_finderLines.push_back(FinderLine {
            hit.seconds, hit.column, std::string(hit.letter), std::string(hit.item), finderLineText(hit) });
    }
}

std::string ChestSession::finderEmptyText() const
{
    // No text when no item is chosen, so an empty list then says nothing.
    return m_finderLines.empty() && !m_finderItem.empty() ? phrases().finderNone : std::string();
}

FinderChange ChestSession::takeFinderChange()
{
    const FinderChange change = m_finderChange;
    // Reading resets to { false, 0 }, meaning no change since the last take.
    m_finderChange = {};
    return change;
}

bool ChestSession::chooseFinderLine(int line)
{
    // Needs the query because the target's floor is the one searched, not the floor on view.
    if (line < 0 || static_cast<std::size_t>(line) >= m_finderLines.size() || !m_finderQuery)
        return false;
    const FinderLine& hit = m_finderLines[static_cast<std::size_t>(line)];
    setTarget(CountdownTarget { m_finderQuery->floorIndex, hit.seconds, hit.column });
    return true;
}

}

#include "ReportFixture.h"

#include "chesttimer/ChestSession.h"
#include "platform/TextCodec.h"
#include "tests/support/Cp932.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

using namespace chesttimer;

namespace {

std::string u8(const std::string& cp932) { return codec::fromCp932(cp932); }
using testtext::sj;

// The item a chest gives, computed plainly from the game's rules: the RNG seeded with the map
// seed, the floor index and the second minus 4, one draw per chest before it, the draw scaled
// to 0..99 by v * 100 / 32768, then the walk through the rank's group of the item table.
std::string referenceItem(std::uint32_t seed, int floorIndex, std::int32_t t, int chestIndex, int rank)
{
    std::uint32_t state = seed + static_cast<std::uint32_t>(floorIndex) + static_cast<std::uint32_t>(t) - 4u;
    std::uint32_t v = 0;
    for (int k = 0; k <= chestIndex; ++k) {
        state = state * 0x41C64E6Du + 0x3039u;
        v = (state >> 16) & 0x7FFF;
    }
    int e = static_cast<int>(v * 100 / 32768);
    int i = maptables::CHEST_GROUP_START[rank - 1];
    while (e >= maptables::CHEST_ITEMS[i].percent) {
        e -= maptables::CHEST_ITEMS[i].percent;
        ++i;
    }
    return std::string(maptables::chestItemName(i));
}

// B7 / 3CA2, whose floor 8 holds three chests Ａ(1,5), Ｂ(7,2), Ｂ(11,11) (report order
// Ｂ(7,2), Ａ(1,5), Ｂ(11,11)), and a session on it driven by an injected clock.
class ChestSessionTest : public ::testing::Test
{
protected:
    static constexpr std::uint32_t SEED = 0x3CA2;
    static constexpr int FLOOR8 = 7;

    ChestSessionTest()
        : session([this] { return ms; })
    {
        session.setSeedText("3CA2");
        EXPECT_EQ(session.loadReport(report().report), ParseResult::Parsed);
        session.setFloor(1);
    }

    static const GeneratedReport& report()
    {
        static const GeneratedReport r(0xB7, 0x3CA2);
        return r;
    }

    // The floor's chest in grid column c (1..3): its report index and rank.
    std::pair<int, int> chestOf(int floorIndex, int column) const
    {
        const ParsedMap& m = session.map();
        const int k = m.chestOrder[floorIndex][column - 1];
        return { k, m.chestRanks[floorIndex][k] };
    }

    std::string expectedCell(int floorIndex, std::int32_t t, int column) const
    {
        if (t < 7 || column > session.map().positionedCount[floorIndex])
            return {};
        const auto [k, rank] = chestOf(floorIndex, column);
        return referenceItem(SEED, floorIndex, t, k, rank);
    }

    TickResult tick(std::uint32_t elapsed)
    {
        ms += elapsed;
        return session.tick();
    }

    std::uint32_t ms = 1000;
    ChestSession session;
};

}

// The grid for a floor text and a second text, as the boxes hold them.
TEST_F(ChestSessionTest, GridFollowsTheFloorAndTheSecondTexts)
{
    struct Case
    {
        const char* floorText;
        const char* secondText;
        RefillResult result;
        int floorIndex; // the floor on view
        std::int32_t firstSecond; // of row 1 (kept from before when the refill stops)
    };
    const Case cases[] = {
        { "8", "-5", RefillResult::Filled, 7, -5 },
        { "3", "6", RefillResult::Filled, 2, 6 },
        { "8", "100", RefillResult::Filled, 7, 100 },
        { "40", "12", RefillResult::Filled, 13, 12 }, // beyond the depth: the last floor
        { "-2", "12", RefillResult::Filled, 0, 12 },
        { "8", "abc", RefillResult::SecondNotANumber, 7, 12 },
        { "x", "20", RefillResult::FloorNotANumber, 0, 20 }, // the second was shown before the floor
        { " 8", " 20", RefillResult::Filled, 7, 20 },
    };
    session.setShownSecond(12);
    for (const Case& c : cases) {
        session.enterSecondText(c.secondText);
        const RefillResult result = session.enterFloorText(c.floorText);
        EXPECT_EQ(result, c.result) << c.floorText << " " << c.secondText;
        EXPECT_EQ(session.floorIndex(), c.floorIndex) << c.floorText;
        EXPECT_EQ(session.shownSecondText(), c.secondText);
        EXPECT_EQ(session.hasShownSecond(), c.result != RefillResult::SecondNotANumber);
        EXPECT_EQ(session.shownSecondValue(), session.shownSecond().value_or(0));
        for (int r = 1; r <= CHEST_TIMER_GRID_ROWS; ++r) {
            const std::int32_t t = c.firstSecond + r - 1;
            EXPECT_EQ(session.cellText(0, r), std::to_string(t)) << c.floorText << " " << c.secondText << " " << r;
            for (int column = 1; column <= CHEST_TIMER_CHESTS; ++column) {
                const std::string expected
                    = c.result == RefillResult::Filled ? expectedCell(c.floorIndex, t, column) : std::string();
                EXPECT_EQ(session.cellText(column, r), expected) << c.floorText << " " << c.secondText << " " << t;
            }
        }
    }
    // Headings: the floor's chest letters in position order.
    session.setFloor(8);
    EXPECT_EQ(u8(session.cellText(1, 0)), "Ａ");
    EXPECT_EQ(u8(session.cellText(2, 0)), "Ｂ");
    EXPECT_EQ(u8(session.cellText(3, 0)), "Ｂ");
    EXPECT_EQ(u8(session.chestTip(1)), "1列の宝箱 Ａ: 位置 (1, 5)");
    EXPECT_EQ(u8(session.chestTip(3)), "3列の宝箱 Ｂ: 位置 (11, 11)");
    EXPECT_EQ(u8(session.depthText()), "14階層");
    session.setFloor(1);
    EXPECT_TRUE(session.cellText(1, 0).empty());
    EXPECT_TRUE(session.chestTip(1).empty());
}

TEST_F(ChestSessionTest, FloorStepsFromTheFloorOnView)
{
    struct Case
    {
        const char* floorText;
        FloorStep step;
        int expected;
    };
    const Case cases[] = {
        { "1", FloorStep::Next, 2 },
        { "1", FloorStep::Previous, 1 },
        { "14", FloorStep::Next, 14 },
        { "40", FloorStep::Previous, 13 },
        { "x", FloorStep::Next, 2 },
        { "5", FloorStep::First, 1 },
        { "5", FloorStep::Last, 14 },
    };
    for (const Case& c : cases) {
        session.enterFloorText(c.floorText);
        EXPECT_EQ(session.steppedFloorNumber(c.step), c.expected) << c.floorText;
    }
}

// The clock on the injected milliseconds: whole seconds since the start plus the shown
// second; the peek moves the rows 20 seconds on at the next tick.
TEST_F(ChestSessionTest, ClockShowsTheSecondsOfTheInjectedClock)
{
    session.setFloor(3);
    session.setShownSecond(100);
    EXPECT_FALSE(session.start());
    struct Step
    {
        std::uint32_t elapsed;
        bool peek;
        bool secondChanged;
        bool gridChanged;
        std::int32_t shown;
        std::int32_t firstRow;
    };
    const Step steps[] = {
        { 999, false, false, false, 100, 100 },
        { 1, false, true, true, 101, 101 },
        { 1500, false, true, true, 102, 102 },
        { 10, true, false, true, 102, 122 }, // Return held: at the next tick
        { 10, true, false, false, 102, 122 },
        { 10, false, false, true, 102, 102 },
        { 490, false, true, true, 103, 103 },
    };
    for (const Step& s : steps) {
        session.setPeek(s.peek);
        const TickResult r = tick(s.elapsed);
        EXPECT_EQ(r.secondChanged, s.secondChanged) << ms;
        EXPECT_EQ(r.gridChanged, s.gridChanged) << ms;
        EXPECT_EQ(session.shownSecond(), s.shown) << ms;
        EXPECT_EQ(session.shownSecondText(), std::to_string(s.shown));
        EXPECT_EQ(session.rowSeconds(1), s.firstRow) << ms;
        EXPECT_EQ(session.cellText(1, 1), expectedCell(2, s.firstRow, 1)) << ms;
    }
    // A second typed while the clock runs is replaced at the next tick.
    session.setShownSecond(7);
    EXPECT_TRUE(tick(0).secondChanged);
    EXPECT_EQ(session.shownSecond(), 103);
    session.stop();
    EXPECT_FALSE(tick(5000).secondChanged);
    EXPECT_EQ(session.shownSecond(), 103);
}

TEST_F(ChestSessionTest, NudgesMoveTheRunningClockAndHoldForLaterStarts)
{
    session.setShownSecond(100);
    session.start();
    tick(2500);
    struct Step
    {
        std::int32_t nudge;
        std::int32_t shown;
        std::int32_t calibration;
        const char* shiftText;
    };
    const Step steps[] = {
        { +1, 103, 1, "補正 +1 秒" },
        { -1, 102, 0, "補正 0 秒" },
        { -1, 101, -1, "補正 -1 秒" },
        { -3, 98, -4, "補正 -4 秒" },
    };
    for (const Step& s : steps) {
        EXPECT_TRUE(session.nudge(s.nudge));
        EXPECT_EQ(session.shownSecond(), s.shown);
        EXPECT_EQ(session.rowSeconds(1), s.shown);
        EXPECT_EQ(session.calibration(), s.calibration);
        EXPECT_EQ(u8(session.shiftText()), s.shiftText);
    }
    session.stop();
    // Stopped: the shift is kept for the next start, which shows it at once.
    EXPECT_FALSE(session.nudge(+1));
    EXPECT_EQ(session.calibration(), -3);
    session.setShownSecond(50);
    EXPECT_TRUE(session.start());
    EXPECT_EQ(session.shownSecond(), 47);
    EXPECT_EQ(session.readoutSecondText(), "47");
}

// The readout for a target at second 20 with the clock started at 10.
TEST_F(ChestSessionTest, ReadoutCountsDownToTheTarget)
{
    session.setFloor(8);
    session.setShownSecond(10);
    session.setTarget(CountdownTarget { FLOOR8, 20, 1 });
    EXPECT_EQ(u8(session.readoutCountdownText()), "（停止中）");
    EXPECT_EQ(session.readoutSecondText(), "10");
    session.start();
    struct Step
    {
        std::uint32_t elapsed;
        const char* second;
        const char* countdown;
        int runningRow;
    };
    const Step steps[] = {
        { 0, "10", "あと 10.0 秒", 1 },
        { 2650, "12", "あと 7.4 秒", 1 },
        { 7299, "19", "あと 0.1 秒", 1 },
        { 51, "20", "いま！", 1 },
        { 999, "20", "いま！", 1 },
        { 1, "21", "通過", 1 },
    };
    for (const Step& s : steps) {
        tick(s.elapsed);
        EXPECT_EQ(session.readoutSecondText(), s.second) << ms;
        EXPECT_EQ(u8(session.readoutCountdownText()), s.countdown) << ms;
        EXPECT_EQ(session.runningRow(), s.runningRow) << ms;
    }
    session.stop();
    EXPECT_EQ(session.runningRow(), 0);
    // Stopped: a target behind the second on view has passed; one ahead waits.
    EXPECT_EQ(u8(session.readoutCountdownText()), "通過");
    session.setShownSecond(15);
    EXPECT_EQ(u8(session.readoutCountdownText()), "（停止中）");
    session.clearTarget();
    EXPECT_TRUE(session.readoutCountdownText().empty());
    EXPECT_EQ(u8(session.targetText()), "目標: なし（表のアイテムを押す）");
}

// A tick says the readout changed whenever its texts differ from those the previous tick
// reported: the countdown moves with the clock between two ticks, and a call between ticks
// (a nudge, a stop) may change it too.
TEST_F(ChestSessionTest, TickReportsTheReadoutThatMovedSinceTheLastTick)
{
    session.setFloor(8);
    session.setShownSecond(10);
    session.setTarget(CountdownTarget { FLOOR8, 20, 1 });
    session.start();
    enum class Before
    {
        Nothing,
        NudgeForward,
        Stop,
    };
    struct Step
    {
        Before call;
        std::uint32_t elapsed;
        const char* second;
        const char* countdown;
        bool changed;
    };
    const Step steps[] = {
        { Before::Nothing, 0, "10", "あと 10.0 秒", true }, // the first tick after the start
        { Before::Nothing, 0, "10", "あと 10.0 秒", false },
        { Before::Nothing, 40, "10", "あと 10.0 秒", false }, // 9.96 s left
        { Before::Nothing, 60, "10", "あと 9.9 秒", true },
        { Before::Nothing, 10, "10", "あと 9.9 秒", false }, // 9.89 s left
        { Before::Nothing, 890, "11", "あと 9.0 秒", true },
        { Before::NudgeForward, 0, "12", "あと 8.0 秒", true },
        { Before::Nothing, 0, "12", "あと 8.0 秒", false },
        { Before::Stop, 0, "12", "（停止中）", true },
        { Before::Nothing, 5000, "12", "（停止中）", false },
    };
    for (const Step& s : steps) {
        if (s.call == Before::NudgeForward)
            session.nudge(1);
        else if (s.call == Before::Stop)
            session.stop();
        EXPECT_EQ(tick(s.elapsed).readoutChanged, s.changed) << ms;
        EXPECT_EQ(session.readoutSecondText(), s.second) << ms;
        EXPECT_EQ(u8(session.readoutCountdownText()), s.countdown) << ms;
    }
}

// Short cues before the target and a long one at it, each with a flash, on the clock's time.
TEST_F(ChestSessionTest, CuesSoundAndFlashOnTheClocksTime)
{
    session.setFloor(8);
    session.setShownSecond(10);
    session.setTarget(CountdownTarget { FLOOR8, 20, 1 });
    session.start();
    struct Step
    {
        std::uint32_t elapsed;
        TickCue cue;
        bool flashing;
    };
    const Step steps[] = {
        { 6990, TickCue::None, false },
        { 6, TickCue::Short, true }, // 3 s before, within the early margin
        { 160, TickCue::None, false }, // the short flash is over
        { 840, TickCue::Short, true },
        { 1000, TickCue::Short, true },
        { 1000, TickCue::Long, true },
        { 400, TickCue::None, true },
        { 100, TickCue::None, false },
        { 5000, TickCue::None, false },
    };
    for (const Step& s : steps) {
        const bool before = session.readoutFlashing();
        const TickResult r = tick(s.elapsed);
        EXPECT_EQ(r.cue, s.cue) << ms;
        EXPECT_EQ(session.readoutFlashing(), s.flashing) << ms;
        EXPECT_EQ(r.flashChanged, before != s.flashing) << ms;
    }
    // Cues off: nothing sounds or flashes.
    CueSettings off = session.cueSettings();
    off.enabled = false;
    session.setCueSettings(off);
    session.setTarget(CountdownTarget { FLOOR8, 40, 1 });
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(tick(1000).cue, TickCue::None);
    EXPECT_FALSE(session.readoutFlashing());
}

// A click on a cell: its column's chest is marked on the floor drawing; an item cell becomes
// the target, marked in the grid where its second is on view.
TEST_F(ChestSessionTest, ChosenCellBecomesTheTargetAndItsChestIsMarked)
{
    session.setFloor(8);
    session.setShownSecond(5);
    struct Case
    {
        int column;
        int row;
        bool target;
        int marked;
    };
    const Case cases[] = {
        { 2, 1, false, 2 }, // second 5: no item
        { 2, 5, true, 2 }, // second 9
        { 3, 0, false, 3 }, // a heading
        { 1, 7, true, 1 }, { 0, 7, false, 1 }, // the seconds column
    };
    for (const Case& c : cases) {
        const std::optional<CountdownTarget> before = session.target();
        EXPECT_EQ(session.chooseCell(c.column, c.row), c.target) << c.column << " " << c.row;
        if (c.target)
            EXPECT_EQ(session.target(), (CountdownTarget { FLOOR8, 5 + c.row - 1, c.column }));
        else
            EXPECT_EQ(session.target(), before);
        EXPECT_EQ(session.markedChest(), c.marked) << c.column << " " << c.row;
    }
    // The last target: column 1 at second 11, Ａ at (1, 5).
    ASSERT_EQ(session.targetCell(), (GridCell { 1, 7 }));
    EXPECT_EQ(session.targetCellValue(), (GridCell { 1, 7 }));
    EXPECT_EQ(session.targetValue(), (CountdownTarget { FLOOR8, 11, 1 }));
    EXPECT_EQ(session.targetItem(), expectedCell(FLOOR8, 11, 1));
    EXPECT_EQ(u8(session.targetText()), "目標: 8階 11秒 1列 Ａ " + u8(session.targetItem()));
    EXPECT_EQ(session.markedChestPosition()->x, 1);
    EXPECT_EQ(session.markedChestPosition()->y, 5);
    EXPECT_EQ(u8(session.chestInfoText()), "1列の宝箱 Ａ: 位置 (1, 5)");
    // The mark follows the second, not the row.
    session.setShownSecond(7);
    EXPECT_EQ(session.targetCell(), (GridCell { 1, 5 }));
    EXPECT_TRUE(session.isTargetCell(1, 5));
    EXPECT_FALSE(session.isTargetCell(1, 7));
    session.setShownSecond(30);
    EXPECT_FALSE(session.targetCell().has_value());
    // Another floor: no target cell, no chest marked; back on the target's floor its chest is.
    session.setShownSecond(7);
    session.setFloor(3);
    EXPECT_FALSE(session.targetCell().has_value());
    EXPECT_EQ(session.targetCellValue(), GridCell {});
    EXPECT_EQ(session.markedChest(), 0);
    EXPECT_EQ(session.markedChestPositionValue().x, 0);
    EXPECT_EQ(session.markedChestPositionValue().y, 0);
    EXPECT_TRUE(session.chestInfoText().empty());
    session.setFloor(8);
    EXPECT_EQ(session.markedChest(), 1);
    // A new map clears the target.
    EXPECT_EQ(session.loadReport(GeneratedReport(0x8D, 0xC2FE).report), ParseResult::Parsed);
    EXPECT_FALSE(session.hasTarget());
    EXPECT_EQ(session.targetValue(), (CountdownTarget { 0, 0, 0 }));
    EXPECT_EQ(session.markedChest(), 0);
}

// The chest the player walks to is the target's: after a finder line is chosen, the floor
// drawing and the chest line show the finder's chest, not the one clicked before.
TEST_F(ChestSessionTest, FinderChoiceMarksTheTargetsChestOnTheFloor)
{
    session.setFloor(8);
    session.setShownSecond(6);
    // Column 1 clicked first.
    ASSERT_TRUE(session.chooseCell(1, 2));
    ASSERT_EQ(session.markedChest(), 1);
    // An item that a chest of another column gives: the first line of another column.
    for (const std::string& item : session.finderItems()) {
        session.setFinderItem(item);
        const std::vector<FinderLine>& lines = session.finderLines();
        const auto other
            = std::find_if(lines.begin(), lines.end(), [](const FinderLine& line) { return line.column != 1; });
        if (other == lines.end())
            continue;
        // A copy: choosing a line may rebuild the finder's list.
        // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
        const FinderLine chosen = *other;
        ASSERT_TRUE(session.chooseFinderLine(static_cast<int>(other - lines.begin())));
        EXPECT_EQ(session.target(), (CountdownTarget { FLOOR8, chosen.seconds, chosen.column }));
        EXPECT_EQ(session.markedChest(), chosen.column);
        const ChestPosition expected = chosen.column == 2 ? ChestPosition { 7, 2 } : ChestPosition { 11, 11 };
        ASSERT_TRUE(session.markedChestPosition().has_value());
        EXPECT_EQ(session.markedChestPosition()->x, expected.x);
        EXPECT_EQ(session.markedChestPosition()->y, expected.y);
        EXPECT_EQ(u8(session.chestInfoText()),
            std::to_string(chosen.column) + "列の宝箱 Ｂ: 位置 (" + std::to_string(expected.x) + ", "
                + std::to_string(expected.y) + ")");
        return;
    }
    FAIL() << "no item of floor 8 is found in columns 2 or 3";
}

// The finder's lines: every second from the second on view on at which a chest gives the
// item, checked against the plain prediction; moving on drops passed lines from the top.
TEST_F(ChestSessionTest, FinderListsTheGridsSecondsAndMovesOnWithoutARebuild)
{
    session.setFloor(8);
    session.setShownSecond(6);
    const std::vector<std::string> items = session.finderItems();
    ASSERT_FALSE(items.empty());
    // The floor's first item is chosen with the floor.
    EXPECT_EQ(session.finderItem(), items.front());
    const std::string item = expectedCell(FLOOR8, 7, 1);
    session.setFinderItem(item);
    std::deque<std::string> drawn;
    const auto draw = [&] {
        const FinderChange change = session.takeFinderChange();
        if (change.rebuilt)
            drawn.clear();
        for (int i = 0; i < change.droppedFront && !drawn.empty(); ++i)
            drawn.pop_front();
        const std::vector<FinderLine>& lines = session.finderLines();
        for (std::size_t i = drawn.size(); i < lines.size(); ++i)
            drawn.push_back(lines[i].text);
        return change;
    };
    EXPECT_TRUE(draw().rebuilt);
    struct Step
    {
        std::int32_t second;
        bool rebuilt;
    };
    const Step steps[] = { { 6, false }, { 100, false }, { 101, false }, { 150, false }, { 140, true }, { 700, false },
        { 2000, false } }; // every line passed: all dropped, all new
    for (const Step& s : steps) {
        session.setShownSecond(s.second);
        EXPECT_EQ(draw().rebuilt, s.rebuilt) << s.second;
        // The plain list: every second of the next 600 from there, chests in column order.
        std::vector<std::string> expected;
        for (std::int32_t t = s.second; t < s.second + FINDER_SECONDS && expected.size() < FINDER_MAX_LINES; ++t) {
            for (int column = 1; column <= 3; ++column) {
                if (expectedCell(FLOOR8, t, column) == item && expected.size() < FINDER_MAX_LINES) {
                    char seconds[16];
                    std::snprintf(seconds, sizeof seconds, "%6d", t);
                    expected.push_back(std::string(seconds) + "秒  " + std::to_string(column) + "列 "
                        + u8(session.cellText(column, 0)) + "  " + u8(item));
                }
            }
        }
        ASSERT_FALSE(expected.empty()) << s.second;
        ASSERT_EQ(drawn.size(), expected.size()) << s.second;
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(u8(drawn[i]), expected[i]) << s.second << " " << i;
    }
    // An item no chest of the floor gives: no lines, and the list says so.
    session.setFinderItem(sj("やくそう"));
    EXPECT_TRUE(session.finderLines().empty());
    EXPECT_EQ(u8(session.finderEmptyText()), "600秒先までに出ません");
    session.setFinderItem("");
    EXPECT_TRUE(session.finderEmptyText().empty());
    EXPECT_FALSE(session.chooseFinderLine(0));
}

// After a miss the session proposes the shift of the nearest second at which the target's
// chest gives what it gave, and applies it on request.
TEST_F(ChestSessionTest, MissProposesTheShiftOfTheNearestSecond)
{
    session.setFloor(8);
    session.setShownSecond(20);
    EXPECT_EQ(session.explainMiss("x").outcome, MissOutcome::NoTarget);
    session.setTarget(CountdownTarget { FLOOR8, 25, 2 });
    const std::vector<std::string> items = session.missItems();
    ASSERT_FALSE(items.empty());
    int shifts = 0;
    for (const std::string& item : items) {
        // Plain scan of 20..30, nearest first, the earlier of two.
        std::optional<std::int32_t> expected;
        for (std::int32_t d = 0; d <= CALIBRATION_WINDOW && !expected; ++d) {
            if (expectedCell(FLOOR8, 25 - d, 2) == item)
                expected = -d;
            else if (expectedCell(FLOOR8, 25 + d, 2) == item)
                expected = d;
        }
        const MissProposal p = session.explainMiss(item);
        if (!expected) {
            EXPECT_EQ(p.outcome, MissOutcome::NotFound);
            EXPECT_EQ(u8(p.text), "前後5秒に見つかりません");
        } else if (*expected == 0) {
            EXPECT_EQ(p.outcome, MissOutcome::NoShift);
            EXPECT_EQ(u8(p.text), "ずれはありません");
        } else {
            ++shifts;
            EXPECT_EQ(p.outcome, MissOutcome::Shift);
            EXPECT_EQ(p.shift, *expected);
            EXPECT_EQ(u8(p.text),
                std::string("時計を ") + (*expected > 0 ? "+" : "") + std::to_string(*expected) + " 秒ずらす");
        }
        EXPECT_EQ(session.hasOffer(), p.outcome == MissOutcome::Shift);
        EXPECT_EQ(session.offerText(), p.text);
    }
    ASSERT_GT(shifts, 0);
    // Applying the last offer shifts the clock.
    for (const std::string& item : items) {
        if (session.explainMiss(item).outcome == MissOutcome::Shift)
            break;
    }
    ASSERT_TRUE(session.hasOffer());
    const std::int32_t offer = session.offer();
    EXPECT_TRUE(session.applyOffer());
    EXPECT_EQ(session.calibration(), offer);
    EXPECT_FALSE(session.hasOffer());
    EXPECT_TRUE(session.offerText().empty());
    EXPECT_FALSE(session.applyOffer());
}

// A front end that reads its own clock sets the milliseconds by hand.
TEST(ChestSessionTime, ManualMillisecondsDriveTheClock)
{
    int sourceReads = 0;
    ChestSession session([&sourceReads] {
        ++sourceReads;
        return 0u;
    });
    session.setManualMilliseconds(0xFFFFF000u); // across the 32-bit wrap
    session.setShownSecond(-5);
    session.start();
    session.setManualMilliseconds(0xFFFFF000u + 12'345u);
    EXPECT_TRUE(session.tick().secondChanged);
    EXPECT_EQ(session.shownSecond(), 7);
    EXPECT_EQ(sourceReads, 0);
    EXPECT_EQ(session.nowMilliseconds(), 0xFFFFF000u + 12'345u);
}

// A text that is no map report changes only the name; the map on view stays.
TEST_F(ChestSessionTest, TextThatIsNoReportKeepsTheMap)
{
    session.setFloor(8);
    session.setTarget(CountdownTarget { FLOOR8, 20, 1 });
    EXPECT_EQ(session.loadReport("\r\nname\r\n\r\nnothing\r\n"), ParseResult::NotAMapReport);
    EXPECT_EQ(session.mapName(), "name");
    EXPECT_EQ(u8(session.loadMessage()), "受け取ったテキストは地図のレポートではありません。");
    EXPECT_EQ(session.loadReport(sj("RANKは02～F8です\r\nname")), ParseResult::NotAMapReport);
    EXPECT_EQ(u8(session.loadMessage()), "受け取ったテキストは地図のレポートではありません。\nRANKは02～F8です");
    EXPECT_EQ(session.depth(), 14);
    EXPECT_TRUE(session.hasTarget());
    EXPECT_EQ(session.loadReport(report().report), ParseResult::Parsed);
    EXPECT_TRUE(session.loadMessage().empty());
}

// The cues still to come, with the player's shift, for a front end that schedules its tones
// ahead: each cue's moment as milliseconds from now, and tick() still meets each at that moment.
TEST_F(ChestSessionTest, UpcomingCuesCarryThePlayersShift)
{
    using Cue = ChestSession::UpcomingCue;
    session.setFloor(8);
    session.setShownSecond(10);
    session.setTarget(CountdownTarget { FLOOR8, 20, 1 });
    EXPECT_TRUE(session.upcomingCues().empty()); // nothing is planned while the clock stands
    struct Case
    {
        int offsetMs;
        std::vector<Cue> cues; // 10 s ahead of the target at the start
    };
    const Case cases[] = {
        { 0,
            { { CueKind::Short, 7000 }, { CueKind::Short, 8000 }, { CueKind::Short, 9000 },
                { CueKind::Long, 10000 } } },
        { -120,
            { { CueKind::Short, 6880 }, { CueKind::Short, 7880 }, { CueKind::Short, 8880 }, { CueKind::Long, 9880 } } },
        { 500,
            { { CueKind::Short, 7500 }, { CueKind::Short, 8500 }, { CueKind::Short, 9500 },
                { CueKind::Long, 10500 } } },
    };
    for (const Case& c : cases) {
        CueSettings cues;
        cues.offsetMs = c.offsetMs;
        session.setCueSettings(cues);
        ms = 1000;
        session.setShownSecond(10);
        session.start();
        EXPECT_EQ(session.upcomingCues(), c.cues) << c.offsetMs;
        // 100 ms later every cue is 100 ms nearer; the first fires at its own moment.
        tick(100);
        EXPECT_EQ(session.upcomingCues().front().inMs, c.cues.front().inMs - 100) << c.offsetMs;
        tick(static_cast<std::uint32_t>(c.cues.front().inMs - 100 - 10));
        EXPECT_EQ(session.tick().cue, TickCue::None) << c.offsetMs;
        EXPECT_EQ(tick(10).cue, TickCue::Short) << c.offsetMs;
        EXPECT_EQ(session.upcomingCues().size(), 3U) << c.offsetMs;
        session.stop();
        EXPECT_TRUE(session.upcomingCues().empty());
    }
}

// What is kept between visits comes back: the shift and the cues always, the floor, the second
// and the target only for the same map; the clock stays stopped.
TEST_F(ChestSessionTest, KeptStateComesBackForTheSameMap)
{
    session.setFloor(8);
    session.setShownSecond(12);
    session.setTarget(CountdownTarget { FLOOR8, 20, 2 });
    session.nudge(+2);
    CueSettings cues;
    cues.shortCount = 5;
    cues.offsetMs = -80;
    session.setCueSettings(cues);
    const TimerState kept = session.keptState();
    EXPECT_EQ(kept.floor, 8);
    EXPECT_EQ(kept.shown, 12);
    EXPECT_EQ(kept.calibration, 2);
    EXPECT_EQ(kept.target, (CountdownTarget { FLOOR8, 20, 2 }));
    EXPECT_EQ(kept.cues, cues);

    ChestSession again([this] { return ms; });
    again.setSeedText("3CA2");
    ASSERT_EQ(again.loadReport(report().report), ParseResult::Parsed);
    again.setFloor(1);
    again.restore(kept, true);
    EXPECT_FALSE(again.isRunning());
    EXPECT_EQ(again.floorNumber(), 8);
    EXPECT_EQ(again.shownSecondValue(), 12);
    EXPECT_EQ(again.calibration(), 2);
    EXPECT_EQ(u8(again.shiftText()), "補正 +2 秒");
    EXPECT_EQ(again.cueSettings(), cues);
    ASSERT_TRUE(again.hasTarget());
    EXPECT_EQ(again.targetItem(), referenceItem(SEED, FLOOR8, 20, chestOf(FLOOR8, 2).first, chestOf(FLOOR8, 2).second));
    // Started again, the clock begins at the kept second plus the shift.
    again.start();
    EXPECT_EQ(again.readoutSecondText(), "14");

    ChestSession other([this] { return ms; });
    other.setSeedText("3CA2");
    ASSERT_EQ(other.loadReport(report().report), ParseResult::Parsed);
    other.setFloor(1);
    other.restore(kept, false);
    EXPECT_EQ(other.floorNumber(), 1);
    EXPECT_FALSE(other.hasTarget());
    EXPECT_EQ(other.calibration(), 2);
    EXPECT_EQ(other.cueSettings(), cues);
}

// A floor whose chests the grid cannot show says so; a link without a floor opens the first
// floor that has one.
TEST_F(ChestSessionTest, FloorsWithoutChestsSaySo)
{
    // The report of B7 / 3CA2 lists its first chests on B3 ("B3 : Ａ"); B1 and B2 have none.
    const int first = 3;
    EXPECT_EQ(session.firstFloorWithChests(), first);
    session.setFloor(1);
    EXPECT_EQ(u8(session.noChestsText()), "この階には宝箱がありません");
    session.setFloor(first);
    EXPECT_EQ(session.noChestsText(), "");
}

/*
 * Tests the cue schedule, the clamping of cue settings, the countdown readout and the clock's
 * distance to a target second. Each table case plans a schedule from a tick, the milliseconds left
 * to the target and the settings. It then polls at the listed ticks, expecting each cue once
 * within its window and nothing pending at the end. The polling test sweeps every 10 ms phase,
 * both from zero and just before the counter wraps, and checks that each cue arrives within 15 ms.
 */
#include "chesttimer/ChestCountdown.h"
#include "chesttimer/ChestClock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace chesttimer;

namespace {

constexpr int NONE = -1;
constexpr int SHORT = 0;
constexpr int LONG = 1;

// Maps a polled cue to NONE, SHORT or LONG, so the expected cues fit in the table as plain ints.
int kindOf(const std::optional<CueKind>& cue)
{
    if (!cue)
        return NONE;
    return *cue == CueKind::Short ? SHORT : LONG;
}

struct Poll
{
    std::uint32_t now;
    int cue;
};

// The target tick is now + left. pendingAfterPlan counts the cues the plan kept, and each poll
// gives the cue expected at that tick.
struct ScheduleCase
{
    const char* name;
    std::uint32_t now;
    std::int64_t left;
    CueSettings settings;
    int pendingAfterPlan;
    std::vector<Poll> polls;
};

// Lets the parameterized test print a failing case by its name.
std::ostream& operator<<(std::ostream& out, const ScheduleCase& c) { return out << c.name; }

class CueScheduleCases : public ::testing::TestWithParam<ScheduleCase>
{
};

// In the wrap case the target, BEFORE_WRAP + 5000, lands on 904 after the wrap, so the poll at
// 2000 comes after every cue.
constexpr std::uint32_t BEFORE_WRAP = 0xFFFFF000; // 4096 ms before the tick counter wraps

// In the first case the target is 1000 + 5000 = 6000, with the default three short cues at 3000,
// 4000 and 5000. A poll at 2994 is 6 ms early and fires nothing, while 2995, 3999 and 5010 (10 ms
// late) fire. So a cue fires from 5 ms before to 15 ms after its moment: a cue at 0 met at 16 is
// dropped, and a target 10 ms past still gets its long cue while one 16 ms past gets none.
const ScheduleCase SCHEDULE_CASES[] = {
    { "three short cues a second apart and a long one at the target", 1000, 5000, {}, 4,
        { { 2994, NONE }, { 2995, SHORT }, { 2996, NONE }, { 3999, SHORT }, { 5010, SHORT }, { 5994, NONE },
            { 6000, LONG }, { 6001, NONE }, { 9000, NONE } } },
    { "across the 2^32 wrap of the tick counter", BEFORE_WRAP, 5000, {}, 4,
        { { BEFORE_WRAP + 1999, SHORT }, { BEFORE_WRAP + 3000, SHORT }, { BEFORE_WRAP + 4000, SHORT },
            { BEFORE_WRAP + 4994, NONE }, { BEFORE_WRAP + 5000, LONG }, { 2000, NONE } } },
    { "cues already past are dropped when planned", 1000, 2500, {}, 3,
        { { 1500, SHORT }, { 2500, SHORT }, { 3500, LONG } } },
    { "a cue met more than 15 ms late is dropped", 0, 3000, {}, 4,
        { { 16, NONE }, { 1015, SHORT }, { 2016, NONE }, { 3000, LONG } } },
    { "count and spacing as set", 0, 4000, { true, 5, 500, 60 }, 6,
        { { 1500, SHORT }, { 2000, SHORT }, { 2500, SHORT }, { 3000, SHORT }, { 3500, SHORT }, { 4000, LONG } } },
    { "the player's shift makes every cue 250 ms later", 0, 4000, { true, 3, 1000, 60, 250 }, 4,
        { { 1244, NONE }, { 1250, SHORT }, { 2250, SHORT }, { 3250, SHORT }, { 4244, NONE }, { 4250, LONG } } },
    { "a shift of -500 ms makes every cue half a second earlier", 0, 4000, { true, 3, 1000, 60, -500 }, 4,
        { { 500, SHORT }, { 1500, SHORT }, { 2500, SHORT }, { 3500, LONG }, { 4000, NONE } } },
    { "a later shift keeps the long cue of a target that has just begun", 0, -100, { true, 3, 1000, 60, 300 }, 1,
        { { 190, NONE }, { 200, LONG } } },
    { "a shift beyond its range counts as the range's end", 0, 4000, { true, 0, 1000, 60, 5000 }, 1,
        { { 4494, NONE }, { 4500, LONG } } },
    { "no short cues: only the long one", 0, 800, { true, 0, 1000, 60 }, 1, { { 795, LONG }, { 2000, NONE } } },
    { "cues off", 0, 3000, { false, 3, 1000, 60 }, 0, { { 0, NONE }, { 3000, NONE } } },
    { "target just begun: the long cue still sounds", 100, -10, {}, 1, { { 100, LONG } } },
    { "target long begun: nothing", 100, -16, {}, 0, { { 100, NONE } } },
};

}

TEST_P(CueScheduleCases, FiresEachCueOnceInItsWindow)
{
    // Ending with nothing pending proves that every planned cue was fired or dropped by the last
    // poll.
    const ScheduleCase& c = GetParam();
    CueSchedule schedule;
    schedule.plan(c.now, c.left, c.settings);
    EXPECT_EQ(schedule.pending(), c.pendingAfterPlan);
    for (const Poll& p : c.polls)
        EXPECT_EQ(kindOf(schedule.poll(p.now)), p.cue) << "at " << p.now;
    EXPECT_EQ(schedule.pending(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, CueScheduleCases, ::testing::ValuesIn(SCHEDULE_CASES));

// A timer that polls every 10 ms, whatever its phase, meets every cue within 15 ms of its
// moment, across the wrap too.
TEST(CueSchedule, TenMillisecondPollingMeetsEveryCueWithin15Milliseconds)
{
    for (const std::uint32_t start : { 0u, BEFORE_WRAP }) {
        for (std::uint32_t phase = 0; phase < 10; ++phase) {
            CueSchedule schedule;
            const std::uint32_t planned = start + phase;
            schedule.plan(planned, 4000, {});
            const std::uint32_t target = planned + 4000;
            const std::uint32_t moments[] = { target - 3000, target - 2000, target - 1000, target };
            int fired = 0;
            // The signed difference keeps the loop running until 100 ms past the target even when
            // the target has wrapped past zero.
            for (std::uint32_t now = start; static_cast<std::int32_t>(now - (target + 100)) < 0; now += 10) {
                if (const auto cue = schedule.poll(now)) {
                    ASSERT_LT(fired, 4);
                    // Taken as signed, the error stays small across the wrap: a poll 5 ms before
                    // the moment gives −5, not a huge unsigned value.
                    const auto error = static_cast<std::int32_t>(now - moments[fired]);
                    EXPECT_LE(std::abs(error), 15) << start << " " << phase << " " << fired;
                    EXPECT_EQ(*cue, fired == 3 ? CueKind::Long : CueKind::Short);
                    ++fired;
                }
            }
            EXPECT_EQ(fired, 4) << start << " " << phase;
        }
    }
}

// Every setting is brought into the range both faces offer; values inside are kept.
TEST(CueSettings, ClampedIntoTheirRanges)
{
    struct Case
    {
        CueSettings in;
        CueSettings out;
    };
    // From these cases the ranges are shortCount 0 to 10, spacingMs 100 to 5000, the fourth field
    // 0 to 100 and offsetMs −500 to 500; the first field passes unchanged.
    const Case cases[] = {
        { { true, 3, 1000, 60, 0 }, { true, 3, 1000, 60, 0 } },
        { { false, -1, 99, -5, -501 }, { false, 0, 100, 0, -500 } },
        { { true, 11, 5001, 101, 501 }, { true, 10, 5000, 100, 500 } },
        { { true, 10, 5000, 100, -500 }, { true, 10, 5000, 100, -500 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(clampedCueSettings(c.in), c.out) << c.in.shortCount << " " << c.in.spacingMs;
    // The defaults lie inside the ranges.
    EXPECT_EQ(clampedCueSettings(CueSettings {}), CueSettings {});
    EXPECT_EQ(CueSettings {}.offsetMs, 0);
}

TEST(CountdownReadout, StatesAndTexts)
{
    struct Case
    {
        std::int64_t left;
        CountdownState::Phase phase;
        const char* text;
    };
    // Tenths round up: 12301 ms reads 12.4 and 1 ms reads 0.1. Now lasts from 0 to −999 ms, and
    // Passed begins at −1000.
    const Case cases[] = {
        { 12300, CountdownState::Phase::Ahead, "あと 12.3 秒" },
        { 12301, CountdownState::Phase::Ahead, "あと 12.4 秒" },
        { 1, CountdownState::Phase::Ahead, "あと 0.1 秒" },
        { 0, CountdownState::Phase::Now, "いま！" },
        { -999, CountdownState::Phase::Now, "いま！" },
        { -1000, CountdownState::Phase::Passed, "通過" },
        { -86400000, CountdownState::Phase::Passed, "通過" },
    };
    for (const Case& c : cases) {
        const CountdownState state = countdownState(c.left);
        EXPECT_EQ(state.phase, c.phase) << c.left;
        EXPECT_EQ(countdownText(state), c.text) << c.left;
    }
}

// The clock's view of a target second: the time until it begins, across the tick wrap, and
// a nudge that moves the running clock without a restart.
TEST(ChestClock, MillisecondsUntilASecondAndNudges)
{
    std::uint32_t now = 0xFFFFFC18; // 1000 ms before the counter wraps
    ChestClock clock([&now] { return now; });
    clock.start(100);
    struct Case
    {
        std::uint32_t elapsed;
        std::int32_t second;
        std::int64_t left;
    };
    // The clock starts at 100, so second 110 is 10000 ms away at the start and 7500 ms away after
    // 2500 ms, across the wrap. Second 102 began 500 ms earlier, so it gives −500.
    const Case cases[] = {
        { 0, 100, 0 },
        { 0, 110, 10000 },
        { 2500, 110, 7500 }, // past the wrap
        { 2500, 102, -500 },
        { 2500, 50, -52500 },
    };
    for (const Case& c : cases) {
        now = 0xFFFFFC18 + c.elapsed;
        EXPECT_EQ(clock.millisecondsUntil(c.second), c.left) << c.elapsed << " " << c.second;
    }
    now = 0xFFFFFC18 + 2500;
    EXPECT_EQ(clock.secondsNow(), 102);
    // shift moves the running reading by whole seconds without a restart; after +1, second 110 is
    // 6500 ms away.
    clock.shift(+1);
    EXPECT_EQ(clock.secondsNow(), 103);
    EXPECT_EQ(clock.millisecondsUntil(110), 6500);
    clock.shift(-3);
    EXPECT_EQ(clock.secondsNow(), 100);
    // After the nudge, tick corrects the shown 102 to the clock's 100.
    EXPECT_EQ(clock.tick(102, false).seconds, 100);
}

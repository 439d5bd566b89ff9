/*
 * Tests ChestClock against a fake millisecond counter that each test sets by hand. The tests check
 * the seconds the clock reads, the action tick asks for given the shown value and the peek flag,
 * and the effect of stop and restart. Each lambda captures the fake by reference, so changing now
 * moves the clock's time.
 */
#include "chesttimer/ChestClock.h"

#include <gtest/gtest.h>

using chesttimer::ChestClock;

namespace {

struct FakeMilliseconds
{
    std::uint32_t now = 0;
};

}

TEST(ChestClock, CountsWholeSecondsFromTheStartValue)
{
    FakeMilliseconds ms { 123456 };
    ChestClock clock([&ms] { return ms.now; });
    clock.start(100);
    struct Step
    {
        std::uint32_t elapsed;
        std::int32_t seconds;
    };
    // Seconds advance only on whole elapsed seconds: 999 ms still reads 100, 2500 ms reads 102 and
    // 59999 ms reads 159.
    const Step steps[] = { { 0, 100 }, { 999, 100 }, { 1000, 101 }, { 2500, 102 }, { 59999, 159 } };
    for (const Step& s : steps) {
        ms.now = 123456 + s.elapsed;
        EXPECT_EQ(clock.secondsNow(), s.seconds) << s.elapsed;
    }
}

TEST(ChestClock, TickDifferenceIsTakenModulo2To32)
{
    FakeMilliseconds ms { 0xFFFFFC18 }; // 1000 ms before the counter wraps
    ChestClock clock([&ms] { return ms.now; });
    clock.start(-5);
    // 0xFFFFFC18 is 2^32 minus 1000, so adding 3000 wraps to 2000 (0x7D0); three whole seconds
    // from −5 give −2.
    ms.now = 0x000007D0; // 3000 ms later
    EXPECT_EQ(clock.secondsNow(), -2);
}

TEST(ChestClock, TicksShowEachNewSecondOnce)
{
    FakeMilliseconds ms { 5000 };
    ChestClock clock([&ms] { return ms.now; });
    EXPECT_EQ(clock.tick(-5, false).action, ChestClock::TickAction::Nothing); // not running
    clock.start(-5);
    std::int32_t shown = -5;
    int changes = 0;
    // Polling every 10 ms for 3000 ms from −5 must bring exactly three ShowSeconds, each at a
    // whole second and each one above the value shown before.
    for (std::uint32_t t = 0; t <= 3000; t += 10) {
        ms.now = 5000 + t;
        const ChestClock::Tick tick = clock.tick(shown, false);
        if (tick.action == ChestClock::TickAction::ShowSeconds) {
            EXPECT_EQ(tick.seconds, shown + 1);
            EXPECT_EQ(t % 1000, 0u);
            shown = tick.seconds;
            ++changes;
        } else {
            EXPECT_EQ(tick.action, ChestClock::TickAction::Nothing);
        }
    }
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(shown, -2);
}

TEST(ChestClock, TypedValueIsReplacedAtTheNextTick)
{
    FakeMilliseconds ms { 0 };
    ChestClock clock([&ms] { return ms.now; });
    clock.start(6);
    ms.now = 400;
    // The shown 50 differs from the clock's 6, so tick asks to show 6 even though no new second
    // has begun 400 ms after the start.
    const ChestClock::Tick tick = clock.tick(50, false);
    EXPECT_EQ(tick.action, ChestClock::TickAction::ShowSeconds);
    EXPECT_EQ(tick.seconds, 6);
}

TEST(ChestClock, PeekChangesRefillOnceEach)
{
    FakeMilliseconds ms { 0 };
    ChestClock clock([&ms] { return ms.now; });
    clock.start(10);
    // The first tick with peek true already counts as a change; repeating the same peek value
    // gives Nothing.
    EXPECT_EQ(clock.tick(10, true).action, ChestClock::TickAction::Refill);
    EXPECT_EQ(clock.tick(10, true).action, ChestClock::TickAction::Nothing);
    EXPECT_EQ(clock.tick(10, false).action, ChestClock::TickAction::Refill);
    EXPECT_EQ(clock.tick(10, false).action, ChestClock::TickAction::Nothing);
    // A new second wins over a peek change; the peek change follows on the next tick.
    ms.now = 1000;
    EXPECT_EQ(clock.tick(10, true).action, ChestClock::TickAction::ShowSeconds);
    // 11 is the second just shown, so only the held-back peek change remains.
    EXPECT_EQ(clock.tick(11, true).action, ChestClock::TickAction::Refill);
}

TEST(ChestClock, RestartTakesANewStart)
{
    FakeMilliseconds ms { 0 };
    ChestClock clock([&ms] { return ms.now; });
    clock.start(0);
    ms.now = 7300;
    EXPECT_EQ(clock.secondsNow(), 7);
    clock.stop();
    EXPECT_FALSE(clock.isRunning());
    EXPECT_EQ(clock.tick(0, false).action, ChestClock::TickAction::Nothing);
    // start(−5) is called while the counter still reads 7300, so 8200 is 900 ms in and still reads
    // −5, and 8300 is the first whole second.
    clock.start(-5);
    ms.now = 8200;
    EXPECT_EQ(clock.secondsNow(), -5);
    ms.now = 8300;
    EXPECT_EQ(clock.secondsNow(), -4);
}

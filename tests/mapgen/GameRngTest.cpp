/*
 * Pins GameRng, a linear congruential generator, together with the weighted-draw helpers built on
 * it. The raw recurrence is spelled out in NamedDrawsEqualTheRawArithmetic: state = state *
 * 0x41C64E6D + 0x3039, and each result is bits 16..30 of the new state, so draws lie in 0..32767.
 * The other tests check that the shortcuts built on it (scaling, fraction draws, fast modulo,
 * Divisor and jump-ahead) agree with plain arithmetic or with stepping. They also check that table
 * draws use the generator only when an entry applies.
 */
#include "gamerng/GameRng.h"
#include "gamerng/WeightedDraws.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

TEST(GameRng, SequencesFromKnownStates)
{
    struct Case
    {
        std::uint32_t seed;
        std::array<std::uint32_t, 5> results;
    };
    // From state 0 the first step gives state 0x3039, whose bits 16..30 are 0, so the first result
    // is 0.
    for (const Case& c :
        { Case { 0, { 0, 21468, 9988, 22117, 3498 } }, Case { 0x3CA2, { 6623, 6898, 28367, 31817, 30376 } } }) {
        GameRng rng(c.seed);
        for (std::uint32_t expected : c.results)
            EXPECT_EQ(rng.next(), expected) << "seed " << c.seed;
    }
    GameRng rng(0);
    rng.next();
    EXPECT_EQ(rng.state(), 0x00003039u);
}

TEST(GameRng, BetweenAndInRangeDifferOnlyWhenBoundsMeet)
{
    GameRng a(1234), b(1234);
    // When lo equals hi, between returns lo without drawing, while inRange still advances the
    // state.
    EXPECT_EQ(a.between(5, 5), 5);
    EXPECT_EQ(a.state(), 1234u);
    EXPECT_EQ(b.inRange(5, 5), 5);
    EXPECT_NE(b.state(), 1234u);

    GameRng c(1234);
    // With hi below lo, between advances once and returns lo; the state matches a one-step jump
    // from 1234.
    EXPECT_EQ(c.between(7, 6), 7); // empty span: one step, lo
    EXPECT_EQ(c.state(), GameRng(1234).jumpFor(1).apply(1234));

    // Otherwise the raw value modulo the span, unsigned.
    GameRng d(99), e(99);
    // For -3..4 the span is 8, so the result is -3 plus next() % 8.
    EXPECT_EQ(d.between(-3, 4), -3 + static_cast<std::int32_t>(e.next() % 8));
}

TEST(GameRng, ScalingSubtractsOneAndDividesBy32767)
{
    struct Case
    {
        std::uint32_t r;
        std::int32_t scaled100;
        std::int32_t range1to10;
    };
    // scaleDraw(n, r) is n * (r - 1) / 32767 truncated: with n=100, r=329 gives 32800 / 32767 = 1,
    // r=328 gives 0, and r=0 gives -100 / 32767, which truncates to 0; with n=10, r=3278 gives
    // 32770 / 32767 = 1, so the 1..10 result is 2.
    for (const Case& c : { Case { 0, 0, 1 }, Case { 1, 0, 1 }, Case { 328, 0, 1 }, Case { 329, 1, 1 },
             Case { 3277, 9, 1 }, Case { 3278, 10, 2 }, Case { 29491, 89, 9 }, Case { 29492, 90, 10 },
             Case { 32766, 99, 10 }, Case { 32767, 99, 10 } }) {
        EXPECT_EQ(GameRng::scaleDraw(100, c.r), c.scaled100) << c.r;
        EXPECT_EQ(1 + GameRng::scaleDraw(10, c.r), c.range1to10) << c.r;
    }
}

// The scaling is done in 32 bits where the product fits; every span and draw, the edges of
// that range and beyond included, gives what the plain 64-bit formula gives.
TEST(GameRng, ScalingMatchesThe64BitFormulaForEverySpanAndDraw)
{
    const auto plain = [](std::int32_t n, std::uint32_t r) {
        return static_cast<std::int32_t>((std::int64_t { n } * (std::int64_t { r } - 1)) / 32767);
    };
    // Spans include zero, negatives and both int32 limits, and draws go past 0x7FFF up to
    // 0xFFFFFFFF, where r - 1 and the product need 64 bits.
    for (const std::int32_t n :
        { 0, 1, 2, 3, 10, 100, 255, 256, 32767, 32768, 65535, 65536, -1, -100, -65535, -65536, INT32_MAX, INT32_MIN }) {
        for (std::uint32_t r = 0; r <= 0x8000; ++r)
            ASSERT_EQ(GameRng::scaleDraw(n, r), plain(n, r)) << n << " " << r;
        for (const std::uint32_t r : { 0x8001u, 0xFFFFu, 0x10000u, 0x7FFFFFFFu, 0xFFFFFFFFu })
            ASSERT_EQ(GameRng::scaleDraw(n, r), plain(n, r)) << n << " " << r;
    }
}

TEST(GameRng, JumpEqualsStepping)
{
    for (std::uint64_t n : { 0ull, 1ull, 2ull, 7ull, 100ull, 4097ull, 200061ull }) {
        GameRng stepped(0xC2FE), jumped(0xC2FE);
        for (std::uint64_t i = 0; i < n; ++i)
            stepped.next();
        jumped.jump(n);
        EXPECT_EQ(jumped.state(), stepped.state()) << n;
    }
}

TEST(WeightedDraws, KeyedRowsDrawOnlyWhenARowMatches)
{
    const KeyedRow rows[] = { { 2, 55, 2, 4 }, { 56, 75, 4, 6 } };
    GameRng rng(42);
    // Keys 1 and 300 lie outside both rows' key ranges, 2..55 and 56..75, so nothing is drawn and
    // the state stays 42.
    EXPECT_EQ(pickInKeyedRow(rng, rows, 1), 0);
    EXPECT_EQ(rng.state(), 42u);
    EXPECT_EQ(pickInKeyedRow(rng, rows, 300), 0);
    EXPECT_EQ(rng.state(), 42u);
    GameRng reference(42);
    // Key 60 falls in the second row, so the result is one inRange(4, 6) draw.
    EXPECT_EQ(pickInKeyedRow(rng, rows, 60), reference.inRange(4, 6));
    EXPECT_EQ(rng.state(), reference.state());

    const std::int32_t weights[] = { 0, 100, 100, 75 };
    const KeyedRow bossRows[] = { { 2, 60, 1, 3 } };
    GameRng w(42);
    // Key 61 is past the only row's range of 2..60, so the weighted pick also returns 0 without
    // drawing.
    EXPECT_EQ(pickWeightedInKeyedRow(w, bossRows, weights, 61), 0);
    EXPECT_EQ(w.state(), 42u);
}

TEST(WeightedDraws, PercentTableWalksRunningSums)
{
    const PercentEntry table[] = { { 1, 30 }, { 2, 40 }, { 3, 10 } };
    // Every drawn value lands in the entry whose running sum first exceeds it; 80..99 in none.
    for (std::uint32_t s = 0; s < 5000; ++s) {
        GameRng probe(s), rng(s);
        const std::uint32_t a = probe.nextMod(100);
        // The percents 30, 40 and 10 give running sums of 30, 70 and 80: draws 0..29 give 1,
        // 30..69 give 2, 70..79 give 3, and 80..99 give 0.
        const std::int32_t expected = a < 30 ? 1 : a < 70 ? 2 : a < 80 ? 3 : 0;
        EXPECT_EQ(pickByPercent(rng, table), expected) << s;
    }
}

TEST(GameRng, FastModuloIsExactForEveryDrawAndSpan)
{
    for (std::uint32_t n = 1; n <= 300; ++n) {
        for (std::uint32_t r = 0; r < 0x8000; ++r)
            ASSERT_EQ(GameRng::mod(r, n), r % n) << r << " mod " << n;
    }
}

// The named draws do exactly what the raw arithmetic of the generator does.
TEST(GameRng, NamedDrawsEqualTheRawArithmetic)
{
    // Seeds include 0 and the top of the 32-bit range, so the multiply must wrap exactly as uint32
    // arithmetic does.
    for (std::uint32_t seed : { 0u, 1u, 0x3CA2u, 0xC2FEu, 0x7FFFFFFFu, 0xFFFFFFFFu }) {
        std::uint32_t raw = seed;
        auto rawNext = [&raw] {
            raw = raw * 0x41C64E6Du + 0x3039u;
            return (raw >> 16) & 0x7FFFu;
        };
        GameRng rng(seed);
        const GameRng::Divisor by20(20);
        for (int i = 0; i < 2000; ++i) {
            // Five draw kinds are cycled in a fixed order, and the state check after every draw
            // requires each of them to take exactly one step.
            switch (i % 5) {
            case 0:
                ASSERT_EQ(rng.lowBit(), rawNext() & 1u) << seed;
                break;
            case 1:
                // fractionOf(n) is draw * n / 32768, which stays below n because draws stay below
                // 32768.
                ASSERT_EQ(rng.fractionOf(100), static_cast<std::int32_t>(rawNext() * 100u / 32768u)) << seed;
                break;
            case 2:
                ASSERT_EQ(rng.nextMod(by20), rawNext() % 20u) << seed;
                break;
            case 3:
                ASSERT_EQ(rng.nextMod(7u), rawNext() % 7u) << seed;
                break;
            default:
                ASSERT_EQ(rng.next(), rawNext()) << seed;
            }
            ASSERT_EQ(rng.state(), raw);
        }
    }
}

TEST(GameRng, FractionOfStaysBelowN)
{
    EXPECT_EQ(GameRng::fractionDraw(100, 0), 0);
    EXPECT_EQ(GameRng::fractionDraw(100, 327), 0);
    // 100 * 328 / 32768 is 1, so 328 is the first draw to reach 1; 32767 at n=32768 gives 32767,
    // still below n.
    EXPECT_EQ(GameRng::fractionDraw(100, 328), 1);
    EXPECT_EQ(GameRng::fractionDraw(100, 32767), 99);
    EXPECT_EQ(GameRng::fractionDraw(32768, 32767), 32767);
}

TEST(GameRng, DivisorIsExactForEveryDraw)
{
    std::vector<std::uint32_t> counts;
    for (std::uint32_t n = 1; n <= 600; ++n)
        counts.push_back(n);
    for (std::uint32_t n : { 1000u, 4093u, 9999u, 16384u, 32767u, 32768u, 32769u, 65536u, 100000u })
        counts.push_back(n);
    // Spans go past 32768, where every draw is smaller than the divisor and mod must return r
    // unchanged.
    for (std::uint32_t n : counts) {
        const GameRng::Divisor divisor(n);
        EXPECT_EQ(divisor.n(), n);
        for (std::uint32_t r = 0; r < 0x8000; ++r) {
            if (divisor.mod(r) != r % n)
                FAIL() << "n=" << n << " r=" << r;
        }
    }
}

TEST(GameRng, JumpFollowedByStepEqualsOneMoreStep)
{
    for (std::uint64_t n : { 0ull, 1ull, 153ull, 4097ull }) {
        // Following a jump of n steps with one more step must give the same multiplier and addend
        // as jumpFor(n + 1).
        const GameRng::Jump next = GameRng::jumpFor(n).followedByStep();
        EXPECT_EQ(next.multiplier, GameRng::jumpFor(n + 1).multiplier) << n;
        EXPECT_EQ(next.addend, GameRng::jumpFor(n + 1).addend) << n;
    }
}

#include "chesttimer/TimerState.h"
#include "platform/TextCodec.h"

#include <gtest/gtest.h>

using namespace chesttimer;

// The kept form goes back to the same state, and reads what a damaged copy still holds.
TEST(TimerState, KeptFormRoundTripsAndReadsLeniently)
{
    TimerState full;
    full.rank = "B7";
    full.seed = "3CA2";
    full.floor = 8;
    full.shown = -5;
    full.calibration = -3;
    full.target = CountdownTarget { 7, 20, 3 };
    full.cues = { false, 5, 700, 30, -120 };
    const std::string text = formatTimerState(full);
    EXPECT_EQ(text, "rank=B7\nseed=3CA2\nfloor=8\nfrom=-5\nshift=-3\ntarget=8,20,3\ncues=0,5,700,30,-120\n");
    EXPECT_EQ(parseTimerState(text), full);

    struct Case
    {
        const char* text;
        TimerState expected;
    };
    TimerState defaults;
    TimerState keyOnly = defaults;
    keyOnly.rank = "8D";
    keyOnly.seed = "c2fe";
    TimerState clamped = defaults;
    clamped.cues = { true, 10, 5000, 100, -500 };
    TimerState crlf = defaults;
    crlf.floor = 3;
    crlf.shown = 100;
    const Case cases[] = {
        { "", defaults },
        { "rank=8D\r\nseed=c2fe\r\nfloor=0\r\nfrom=abc\r\nshift=\r\n", keyOnly },
        { "floor=17\nfrom=2147483648\nshift=1x\ntarget=0,20,1\n", defaults }, // all out of range
        { "target=8,20,4\ntarget=8,20\ntarget=8,20,1,2\n", defaults },
        { "cues=1,99,99999,500,-9000\n", clamped },
        { "cues=1,3\n", defaults },
        { "floor=3\r\nfrom=100\r\nnonsense\r\n=1\r\n", crlf },
        { "rank=0123456789012345678901234567890123\nseed=3CA2\n",
            [] {
                TimerState s;
                s.seed = "3CA2";
                return s;
            }() },
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseTimerState(c.text), c.expected) << c.text;
    // A key text with a line break, or longer than any key, is not kept.
    TimerState odd = full;
    odd.rank = "B7\nfloor=1";
    EXPECT_EQ(formatTimerState(odd).find("rank="), std::string::npos);
}

// A link's texts that were not read as written are named with what they were read as.
TEST(TimerState, LinkNotesSayWhatWasRead)
{
    struct Case
    {
        const char* rank;
        const char* seed;
        std::optional<std::string_view> from;
        std::vector<std::string> notes; // UTF-8
    };
    const Case cases[] = {
        { "B7", "3CA2", "-5", {} },
        { " b7 ", "3ca2", std::nullopt, {} },
        { "ZZ", "3CA2", std::nullopt, { "RANK「ZZ」は16進数として読めないため、RANK 02 の地図を表示しています" } },
        { "B7x", "xyz", std::nullopt,
            { "RANK「B7x」は16進数として読めないため、RANK B7 の地図を表示しています",
                "SEED「xyz」は16進数として読めないため、SEED 0000 の地図を表示しています" } },
        { "B7", "3CA2", "abc", { "秒「abc」は整数として読めないため、-5 秒から表示しています" } },
        { "B7", "3CA2", "12345678901234567890",
            { "秒「1234567890123456...」は整数として読めないため、-5 秒から表示しています" } },
        // A rank outside 02..F8 gets the map window's own message, not a note.
        { "01", "zz", std::nullopt, {} },
    };
    for (const Case& c : cases) {
        std::vector<std::string> notes;
        for (const std::string& note : timerLinkNotes(c.rank, c.seed, c.from))
            notes.push_back(codec::fromCp932(note));
        EXPECT_EQ(notes, c.notes) << c.rank << " " << c.seed;
    }
}

// A link's floor that the map does not have is named as written, with the floors there are.
TEST(TimerState, AMissingFloorIsNamedWithTheFloorsThereAre)
{
    EXPECT_EQ(codec::fromCp932(missingFloorNote("20", 14)), "この地図に 20 階はありません（1～14 階）");
    EXPECT_EQ(codec::fromCp932(missingFloorNote("x", 3)), "この地図に x 階はありません（1～3 階）");
    EXPECT_EQ(codec::fromCp932(missingFloorNote("2", 0)), "この地図に 2 階はありません");
    // The link's own text crosses as its bytes.
    EXPECT_EQ(missingFloorNote(codec::toCp932("三"), 0), codec::toCp932("この地図に 三 階はありません"));
}

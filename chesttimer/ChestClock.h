#pragma once

#include <cstdint>
#include <functional>

// The seconds clock of the chest timer as a pure calculator: it derives the shown second from
// one start tick of a monotonic millisecond clock, so that no error accumulates over ticks.
namespace chesttimer {

// Milliseconds of a monotonic clock, taken modulo 2^32.
using MillisecondSource = std::function<std::uint32_t()>;

// The process-wide monotonic clock (steady_clock) in milliseconds modulo 2^32.
std::uint32_t monotonicMilliseconds();

class ChestClock
{
public:
    explicit ChestClock(MillisecondSource now = monotonicMilliseconds);

    // Starts counting from startSeconds at the current tick (again, when already running).
    void start(std::int32_t startSeconds);
    void stop();
    bool isRunning() const { return m_running; }

    // Whole seconds since the start plus the start seconds: the tick difference is taken
    // modulo 2^32 and divided by 1000 with truncation.
    std::int32_t secondsNow() const;

    // Moves the running clock by whole seconds without a restart (a calibration nudge).
    void shift(std::int32_t seconds);
    // Milliseconds from now until the second `seconds` begins on this clock; 0 or less once it
    // has begun. A second before the start counts as begun.
    [[nodiscard]] std::int64_t millisecondsUntil(std::int32_t seconds) const;
    // The millisecond source of this clock.
    std::uint32_t now() const { return m_now(); }

    // What one timer tick does, given the second the window shows now and the peek flag.
    enum class TickAction
    {
        Nothing,
        // Show the second `seconds` (which refills the grid).
        ShowSeconds,
        // Same second, but Return was pressed or released since the last refill by the clock.
        Refill,
    };
    struct Tick
    {
        TickAction action = TickAction::Nothing;
        std::int32_t seconds = 0;
    };
    [[nodiscard]] Tick tick(std::int32_t shownSeconds, bool peek);

private:
    MillisecondSource m_now;
    std::uint32_t m_startTick = 0;
    std::int32_t m_startSeconds = 0;
    bool m_lastPeek = false;
    bool m_running = false;
};

}

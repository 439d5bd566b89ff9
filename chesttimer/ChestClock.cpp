/*
 * Runs a seconds clock from an injected millisecond source: start records the start second and the
 * source's reading, and every reading after that is derived from the unsigned milliseconds elapsed
 * since then, so a wrap of the 32-bit counter does not disturb it.
 */
#include "chesttimer/ChestClock.h"

#include <chrono>
#include <utility>

namespace chesttimer {

std::uint32_t monotonicMilliseconds()
{
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

ChestClock::ChestClock(MillisecondSource now)
    : m_now(std::move(now))
{
}

void ChestClock::start(std::int32_t startSeconds)
{
    m_startSeconds = startSeconds;
    m_startTick = m_now();
    m_running = true;
}

void ChestClock::stop() { m_running = false; }

std::int32_t ChestClock::secondsNow() const
{
    // Unsigned subtraction survives a wrap: a start at 0xFFFFFF00 and a reading of 0x100 give 512
    // ms, so no second is added yet.
    const std::uint32_t elapsed = (m_now() - m_startTick) / 1000u;
    return static_cast<std::int32_t>(elapsed + static_cast<std::uint32_t>(m_startSeconds));
}

void ChestClock::shift(std::int32_t seconds)
{
    m_startSeconds
        = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_startSeconds) + static_cast<std::uint32_t>(seconds));
}

std::int64_t ChestClock::millisecondsUntil(std::int32_t seconds) const
{
    const std::uint32_t elapsed = m_now() - m_startTick;
    // The product is done in 64 bits. With a start second of 100, a target of 130 and 250 ms
    // elapsed, the result is 30000 - 250 = 29750.
    const std::int64_t begins = (static_cast<std::int64_t>(seconds) - m_startSeconds) * 1000;
    return begins - static_cast<std::int64_t>(elapsed);
}

ChestClock::Tick ChestClock::tick(std::int32_t shownSeconds, bool peek)
{
    Tick t;
    if (!m_running)
        return t;
    const std::int32_t now = secondsNow();
    // A second change takes precedence. A peek change in the same tick is not recorded, so it
    // comes back as a Refill on the next tick.
    if (now != shownSeconds) {
        t.action = TickAction::ShowSeconds;
        t.seconds = now;
    } else if (peek != m_lastPeek) {
        t.action = TickAction::Refill;
        t.seconds = now;
        m_lastPeek = peek;
    }
    return t;
}

}

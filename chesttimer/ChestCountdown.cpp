/*
 * Turns the milliseconds left until a target second into the readout's phase and text, and plans
 * and plays out a cue series on the 32-bit millisecond tick. plan fills the cue array earliest
 * first from the clamped settings and skips cues already too late. poll then advances the shared
 * m_next index through that array, so each planned cue is returned or dropped exactly once. Tick
 * comparisons go through the signed distance ticksFrom, so they hold across the 2^32 wrap.
 */
#include "chesttimer/ChestCountdown.h"

#include <algorithm>

namespace chesttimer {

namespace {

    // Signed distance from a to b on the 32-bit tick circle.
    std::int32_t ticksFrom(std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(b - a); }

}

CountdownState countdownState(std::int64_t millisecondsLeft)
{
    CountdownState state;
    if (millisecondsLeft > 0) {
        state.phase = CountdownState::Phase::Ahead;
        // Rounds up, so "0.0" never shows while time is left: 1 ms and 100 ms both give 1 tenth,
        // and 101 ms gives 2.
        state.tenths = (millisecondsLeft + 99) / 100;
    } else if (millisecondsLeft > -1000) {
        // From 0 down to -999 ms the target second is running; at -1000 and below the default
        // Passed phase stays.
        state.phase = CountdownState::Phase::Now;
    }
    return state;
}

std::string countdownText(const CountdownState& state)
{
    switch (state.phase) {
    case CountdownState::Phase::Ahead:
        // For example, 123 tenths gives "あと 12.3 秒".
        return "あと " + std::to_string(state.tenths / 10) + "." + std::to_string(state.tenths % 10) + " 秒";
    case CountdownState::Phase::Now:
        return "いま！";
    case CountdownState::Phase::Passed:
        break;
    }
    return "通過";
}

CueSettings clampedCueSettings(const CueSettings& settings)
{
    CueSettings c = settings;
    c.shortCount = std::clamp(c.shortCount, 0, CUE_MAX_SHORT);
    c.spacingMs = std::clamp(c.spacingMs, CUE_SPACING_MIN_MS, CUE_SPACING_MAX_MS);
    c.volume = std::clamp(c.volume, 0, CUE_VOLUME_MAX);
    c.offsetMs = std::clamp(c.offsetMs, CUE_OFFSET_MIN_MS, CUE_OFFSET_MAX_MS);
    return c;
}

void CueSchedule::clear()
{
    m_count = 0;
    m_next = 0;
}

void CueSchedule::plan(std::uint32_t now, std::int64_t millisecondsLeft, const CueSettings& settings)
{
    clear();
    const CueSettings cues = clampedCueSettings(settings);
    // The player's shift moves the whole series, the long cue with it.
    const std::int64_t longCueIn = millisecondsLeft + cues.offsetMs;
    // Returning after clear leaves nothing planned. The upper bound keeps the target within half
    // the 32-bit range of now, so the cast and the signed tick distances stay unambiguous.
    if (!cues.enabled || longCueIn < -static_cast<std::int64_t>(CUE_LATE_MS) || longCueIn > INT32_MAX / 2)
        return;
    const int shortCount = cues.shortCount;
    const std::int64_t spacing = cues.spacingMs;
    const std::uint32_t target = now + static_cast<std::uint32_t>(longCueIn);
    // Descending k keeps the array earliest first. With 3 short cues 1000 ms apart they sit at
    // target - 3000, - 2000 and - 1000, then the long cue at target. The clamped shortCount always
    // fits the CUE_MAX_SHORT + 1 slots.
    for (int k = shortCount; k >= 1; --k)
        m_cues[static_cast<std::size_t>(m_count++)]
            = { CueKind::Short, target - static_cast<std::uint32_t>(spacing * k) };
    m_cues[static_cast<std::size_t>(m_count++)] = { CueKind::Long, target };
    // Cues already past are not played late.
    while (m_next < m_count
        && ticksFrom(m_cues[static_cast<std::size_t>(m_next)].tick, now) > static_cast<std::int32_t>(CUE_LATE_MS))
        ++m_next;
}

std::optional<CueKind> CueSchedule::poll(std::uint32_t now)
{
    // A cue more than CUE_LATE_MS late is skipped and the loop tries the next one. The first cue
    // still more than CUE_EARLY_MS ahead stops the search.
    while (m_next < m_count) {
        const Cue& cue = m_cues[static_cast<std::size_t>(m_next)];
        const std::int32_t late = ticksFrom(cue.tick, now);
        if (late < -static_cast<std::int32_t>(CUE_EARLY_MS))
            return std::nullopt;
        ++m_next;
        if (late <= static_cast<std::int32_t>(CUE_LATE_MS))
            return cue.kind;
    }
    return std::nullopt;
}

}

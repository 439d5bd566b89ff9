#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

// Counting down to a target second: the readout's state and the cues (short tones before the
// target, a long one at it, each with a flash of the readout), scheduled on the clock's
// millisecond ticks (taken modulo 2^32, so the schedule runs on across the wrap).
namespace chesttimer {

// A target chosen from the grid or the finder: the chest in grid column 1..3 of floor index f
// at second `seconds`.
struct CountdownTarget
{
    int floorIndex = 0;
    std::int32_t seconds = 0;
    int column = 1;
    friend bool operator==(const CountdownTarget&, const CountdownTarget&) = default;
};

// What the readout shows about the target.
struct CountdownState
{
    enum class Phase
    {
        Ahead, // tenths: the time left in tenths of a second, rounded up
        Now, // the target second is running
        Passed,
    };
    Phase phase = Phase::Passed;
    std::int64_t tenths = 0;
    friend bool operator==(const CountdownState&, const CountdownState&) = default;
};

// The readout's state for `millisecondsLeft` until the target second begins (ChestClock).
[[nodiscard]] CountdownState countdownState(std::int64_t millisecondsLeft);
// The readout's text (UTF-8): "あと 12.3 秒", "いま！" or "通過".
[[nodiscard]] std::string countdownText(const CountdownState& state);

enum class CueKind
{
    Short,
    Long,
};

// The cue settings' ranges. Both faces offer exactly these, and a stored or typed value outside
// them is brought back inside (clampedCueSettings).
inline constexpr int CUE_MAX_SHORT = 10;
inline constexpr int CUE_SPACING_MIN_MS = 100;
inline constexpr int CUE_SPACING_MAX_MS = 5000;
inline constexpr int CUE_SPACING_STEP_MS = 100;
inline constexpr int CUE_VOLUME_MAX = 100;
// The player's own shift of every cue (negative: earlier), for their reaction time or a console
// whose second starts a little off the clock's.
inline constexpr int CUE_OFFSET_MIN_MS = -500;
inline constexpr int CUE_OFFSET_MAX_MS = 500;
inline constexpr int CUE_OFFSET_STEP_MS = 10;

struct CueSettings
{
    bool enabled = true;
    int shortCount = 3; // short cues before the target, 0..CUE_MAX_SHORT
    int spacingMs = 1000; // between two cues
    int volume = 60; // percent
    int offsetMs = 0; // every cue this much after (negative: before) its moment
    friend bool operator==(const CueSettings&, const CueSettings&) = default;
};

// The settings with every value brought into its range.
[[nodiscard]] CueSettings clampedCueSettings(const CueSettings& settings);

// The two tones: a short one before the target, a longer and higher one at it, each with a
// rise and fall of CUE_TONE_EDGE_MS against clicks.
struct CueTone
{
    int hertz = 0;
    int milliseconds = 0;
};
inline constexpr CueTone SHORT_CUE_TONE { 880, 90 };
inline constexpr CueTone LONG_CUE_TONE { 1760, 450 };
inline constexpr int CUE_TONE_EDGE_MS = 5;

// A cue may fire this long before its moment, so that a timer polling every 10 ms meets it
// within 15 ms either side.
inline constexpr std::uint32_t CUE_EARLY_MS = 5;
// A cue met later than this (the clock was started or nudged past it) is dropped unheard.
inline constexpr std::uint32_t CUE_LATE_MS = 15;

class CueSchedule
{
public:
    // Plans the cues of a target whose second begins millisecondsLeft after tick `now`:
    // shortCount short cues spacingMs apart before it and a long one at it. Cues already
    // more than CUE_LATE_MS past are dropped at once. Nothing is planned when cues are off.
    void plan(std::uint32_t now, std::int64_t millisecondsLeft, const CueSettings& settings);
    void clear();

    // The cue due at tick `now`, each planned cue once; cues met too late are dropped.
    [[nodiscard]] std::optional<CueKind> poll(std::uint32_t now);
    // How many planned cues have neither fired nor been dropped.
    int pending() const { return m_count - m_next; }

    struct Cue
    {
        CueKind kind = CueKind::Short;
        std::uint32_t tick = 0;
    };
    // The planned cues that have neither fired nor been dropped, earliest first: a front end
    // that schedules its tones ahead (an audio clock) reads them here.
    std::span<const Cue> upcoming() const
    {
        return std::span<const Cue>(m_cues).subspan(
            static_cast<std::size_t>(m_next), static_cast<std::size_t>(m_count - m_next));
    }

private:
    std::array<Cue, CUE_MAX_SHORT + 1> m_cues {};
    int m_count = 0;
    int m_next = 0;
};

}

#pragma once

#include "chesttimer/ChestCountdown.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the chest timer keeps between two visits of a page (or two starts of a program): the map
// key as the player typed it, the floor and the second on view, the calibration shift, the
// target and the cue settings. The clock itself is not kept: after a restore it stands still
// until the player starts it again.
//
// Kept as ASCII lines "name=value" (LF); reading is lenient field by field, so that a stored
// text from an older or damaged copy gives back what it still holds and defaults for the rest.
namespace chesttimer {

struct TimerState
{
    std::string rank; // the rank text as typed (Shift_JIS)
    std::string seed; // the seed text as typed
    int floor = 1;
    std::int32_t shown = -5;
    std::int32_t calibration = 0;
    std::optional<CountdownTarget> target;
    CueSettings cues;
    friend bool operator==(const TimerState&, const TimerState&) = default;
};

// The kept form. Texts that could break a line (CR, LF) or are longer than a key ever is are
// left out.
[[nodiscard]] std::string formatTimerState(const TimerState& state);
// Reads the kept form back: a field that is missing or out of range takes its default (the
// cue settings are brought into their ranges), a target outside the floors or the chest
// columns is dropped.
[[nodiscard]] TimerState parseTimerState(std::string_view text);

// What a shared link's texts were read as, where they were not read as written: a rank or seed
// that is not all hexadecimal (read as the map window reads it, so "ZZ" shows rank 02), a
// first second that is no integer (the default -5 is shown). Shift_JIS lines, none when every
// text was read as written. `from` is null when the link has none.
[[nodiscard]] std::vector<std::string> timerLinkNotes(
    std::string_view rank, std::string_view seed, const std::optional<std::string_view>& from);

// What the timer says when a link asks for a floor the map does not have (Shift_JIS): the
// floor as the link wrote it (Shift_JIS), and the floors there are when the map has any.
[[nodiscard]] std::string missingFloorNote(std::string_view floorText, int depth);

}

/*
 * Turns a TimerState into "name=value" lines and back, and words the Shift_JIS notes for a shared
 * link's texts and for a floor the map lacks. formatTimerState writes rank and seed only when both
 * pass keepable, then floor, from, shift, the target when there is one, and the five cue fields.
 * parseTimerState starts from a default TimerState and overwrites a field only when its line
 * parses within range, so unknown names, lines without '=' and bad values all leave what was
 * there. The target's floor is written one-based and read back into the zero-based floorIndex.
 */
#include "chesttimer/TimerState.h"

#include "chesttimer/ChestReport.h"
#include "mapgen/MapKeyText.h"
#include "platform/TextCodec.h"
#include "platform/TextScan.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <limits>

namespace chesttimer {

namespace {

    // A typed key is a few characters; anything longer is no key the timer can use.
    constexpr std::size_t KEY_TEXT_MAX = 32;

    bool keepable(std::string_view text)
    {
        // Empty text passes; a text over 32 bytes or holding CR or LF fails, since either would
        // break its "name=value" line.
        return text.size() <= KEY_TEXT_MAX && text.find_first_of("\r\n") == std::string_view::npos;
    }

    // The whole text must be one decimal integer within [low, high]: from_chars takes a leading
    // '-' but no '+' or spaces, so "7x", " 7" and an overflowing number all give nothing.
    template <class Int> std::optional<Int> integer(std::string_view text, Int low, Int high)
    {
        Int value {};
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc {} || end != text.data() + text.size() || value < low || value > high)
            return std::nullopt;
        return value;
    }

    // "a,b,c" into its integer fields; nothing when a field is no integer or the count differs.
    template <std::size_t N> std::optional<std::array<std::int64_t, N>> integers(std::string_view text)
    {
        std::array<std::int64_t, N> values {};
        for (std::size_t i = 0; i < N; ++i) {
            // Fields before the last end at the next comma; the last runs to the end, so "1,2,3,4"
            // read as three fields leaves "3,4" as the third, which fails integer. Each field must
            // fit int32 but is held as int64 for the caller's checks.
            const std::size_t comma = i + 1 < N ? text.find(',') : text.size();
            if (comma == std::string_view::npos)
                return std::nullopt;
            const auto value = integer<std::int64_t>(text.substr(0, comma), std::numeric_limits<std::int32_t>::min(),
                std::numeric_limits<std::int32_t>::max());
            if (!value)
                return std::nullopt;
            values[i] = *value;
            // On the last field comma equals size, so the min keeps remove_prefix from stepping
            // past the end.
            text.remove_prefix(std::min(comma + 1, text.size()));
        }
        return values;
    }

}

std::string formatTimerState(const TimerState& state)
{
    std::string out;
    const auto line = [&out](std::string_view name, const std::string& value) {
        out.append(name).append("=").append(value).append("\n");
    };
    // Rank and seed are written together or not at all, so a restore never pairs a kept rank with
    // a default seed.
    if (keepable(state.rank) && keepable(state.seed)) {
        line("rank", state.rank);
        line("seed", state.seed);
    }
    line("floor", std::to_string(state.floor));
    line("from", std::to_string(state.shown));
    line("shift", std::to_string(state.calibration));
    // For example floorIndex 2, seconds 15, column 3 is written "target=3,15,3".
    if (state.target)
        line("target",
            std::to_string(state.target->floorIndex + 1) + "," + std::to_string(state.target->seconds) + ","
                + std::to_string(state.target->column));
    const CueSettings& c = state.cues;
    // The order enabled (1 or 0), count, spacing, volume, offset is the order parseTimerState
    // reads back.
    line("cues",
        std::to_string(c.enabled ? 1 : 0) + "," + std::to_string(c.shortCount) + "," + std::to_string(c.spacingMs) + ","
            + std::to_string(c.volume) + "," + std::to_string(c.offsetMs));
    return out;
}

TimerState parseTimerState(std::string_view text)
{
    TimerState state;
    constexpr auto INT32_LOW = std::numeric_limits<std::int32_t>::min();
    constexpr auto INT32_HIGH = std::numeric_limits<std::int32_t>::max();
    // A name repeated on a later line overwrites the earlier value, because each branch assigns.
    for (std::string_view line : textscan::splitLines(text)) {
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string_view name = line.substr(0, equals);
        const std::string_view value = line.substr(equals + 1);
        if (name == "rank" && keepable(value)) {
            state.rank = std::string(value);
        } else if (name == "seed" && keepable(value)) {
            state.seed = std::string(value);
        } else if (name == "floor") {
            // A floor outside 1..CHEST_TIMER_FLOORS or unreadable keeps the current value: the
            // default 1, or an earlier line's.
            state.floor = integer<int>(value, 1, CHEST_TIMER_FLOORS).value_or(state.floor);
        } else if (name == "from") {
            state.shown = integer<std::int32_t>(value, INT32_LOW, INT32_HIGH).value_or(state.shown);
        } else if (name == "shift") {
            state.calibration = integer<std::int32_t>(value, INT32_LOW, INT32_HIGH).value_or(state.calibration);
        } else if (name == "target") {
            const auto t = integers<3>(value);
            // Only floor and column are checked against their ranges; the seconds need just fit
            // int32. A failing line leaves any target already read.
            if (t && (*t)[0] >= 1 && (*t)[0] <= CHEST_TIMER_FLOORS && (*t)[2] >= 1 && (*t)[2] <= CHEST_TIMER_CHESTS)
                state.target = CountdownTarget { static_cast<int>((*t)[0] - 1), static_cast<std::int32_t>((*t)[1]),
                    static_cast<int>((*t)[2]) };
        } else if (name == "cues") {
            // A line of five integers is always taken, with out-of-range values brought into range
            // by clampedCueSettings; only a malformed line is dropped.
            if (const auto c = integers<5>(value)) {
                CueSettings cues;
                cues.enabled = (*c)[0] != 0;
                cues.shortCount = static_cast<int>((*c)[1]);
                cues.spacingMs = static_cast<int>((*c)[2]);
                cues.volume = static_cast<int>((*c)[3]);
                cues.offsetMs = static_cast<int>((*c)[4]);
                state.cues = clampedCueSettings(cues);
            }
        }
    }
    return state;
}

std::vector<std::string> timerLinkNotes(
    std::string_view rank, std::string_view seed, const std::optional<std::string_view>& from)
{
    // Read as written: hexadecimal digits, with spaces around them at most.
    const auto wholeHex = [](std::string_view text) {
        // Spaces count only at the ends: "0A " passes, "0 A" fails, and empty or all-space text is
        // not read as written.
        const std::size_t first = text.find_first_not_of(' ');
        const std::size_t last = text.find_last_not_of(' ');
        if (first == std::string_view::npos)
            return false;
        for (const char c : text.substr(first, last - first + 1))
            if (!std::isxdigit(static_cast<unsigned char>(c)))
                return false;
        return true;
    };
    // A link's text is quoted as far as a key's texts go, cut between two characters.
    const auto quoted = [](std::string_view text) {
        std::size_t end = 0;
        // The cut falls at 16 bytes, but a CP932 lead byte steps over its trail byte too, so a
        // double-byte character is never split; 15 single bytes then a double-byte character end
        // at 17.
        while (end < text.size() && end < 16)
            end += textscan::isCp932LeadByte(static_cast<unsigned char>(text[end])) && end + 1 < text.size() ? 2 : 1;
        return std::string(text.substr(0, end)) + (end < text.size() ? "..." : "");
    };
    const mapkey::MapKeyEntry key = mapkey::parseMapKey(rank, seed);
    std::vector<std::string> notes;
    char value[16];
    if (key.rankValid && !wholeHex(rank)) {
        std::snprintf(value, sizeof value, "%02X", key.rank);
        notes.push_back(codec::toCp932("RANK「") + quoted(rank)
            + codec::toCp932("」は16進数として読めないため、RANK " + std::string(value) + " の地図を表示しています"));
    }
    if (key.rankValid && !wholeHex(seed)) {
        std::snprintf(value, sizeof value, "%04X", static_cast<unsigned>(key.seed));
        notes.push_back(codec::toCp932("SEED「") + quoted(seed)
            + codec::toCp932("」は16進数として読めないため、SEED " + std::string(value) + " の地図を表示しています"));
    }
    // The note names TimerState{}.shown, so it follows the struct's default second rather than a
    // fixed number.
    if (from && !textscan::readDecimalAfterSpaces(*from))
        notes.push_back(codec::toCp932("秒「") + quoted(*from)
            + codec::toCp932(
                "」は整数として読めないため、" + std::to_string(TimerState {}.shown) + " 秒から表示しています"));
    return notes;
}

std::string missingFloorNote(std::string_view floorText, int depth)
{
    std::string note = codec::toCp932("この地図に ") + std::string(floorText) + codec::toCp932(" 階はありません");
    // The range is added only for a positive depth; depth 5 adds "（1～5 階）", depth 0 leaves the
    // bare sentence.
    if (depth > 0)
        note += codec::toCp932("（1～" + std::to_string(depth) + " 階）");
    return note;
}

}

#pragma once

#include "gamerng/GameRng.h"
#include "mapgen/TreasureMap.h"

#include <cstdint>
#include <string>
#include <string_view>

// The most rows of the time table a map window builds, whatever its count box says: every
// floor repeats the table, so a huge count would take minutes and gigabytes.
inline constexpr std::int32_t TIME_TABLE_ROWS_MAX = 1000;

// The time-table settings of the report: start and row count as typed, and the check box.
struct ReportTimeTable
{
    std::int32_t start = 2;
    std::int32_t count = 1;
    bool checked = true;

    bool shown() const { return start >= 0 && count >= 0 && checked; }

    // Cuts the row count of a shown table to TIME_TABLE_ROWS_MAX (the count box may say more);
    // whether it was cut.
    bool capRows()
    {
        if (!shown() || count <= TIME_TABLE_ROWS_MAX)
            return false;
        count = TIME_TABLE_ROWS_MAX;
        return true;
    }

    // Reads the two edit texts as "%d" (at most 255 bytes; nothing parsed gives -1).
    static ReportTimeTable fromTexts(std::string_view startText, std::string_view countText, bool checked);
};

// What a map window says when it cut the time table (UTF-8): 「長さ 5000 は大きすぎるため、時刻表は
// 1000 行で打ち切りました。」 for a count box that asked for `asked` rows.
std::string timeTableCutNote(std::int32_t asked);

// The map report of the current map: Shift_JIS, CR LF lines. Reseeds rng for the time rows.
std::string writeMapReport(const TreasureMap& map, GameRng& rng, const ReportTimeTable& times);

// Same, appending to out (cleared first); lets a caller reuse one buffer.
void writeMapReport(std::string& out, const TreasureMap& map, GameRng& rng, const ReportTimeTable& times);

#include "chesttimer/ChestReport.h"

#include <algorithm>
#include <limits>

namespace chesttimer {

namespace {

    // copy (p, n) of the form's string library: at most n bytes from the 1-based position p.
    std::string_view copyBytes(std::string_view line, int position, int count)
    {
        const std::size_t start = static_cast<std::size_t>(std::max(position, 1) - 1);
        if (start >= line.size() || count <= 0)
            return {};
        return line.substr(start, static_cast<std::size_t>(count));
    }

    // Chest rank of one letter field: its byte position p (1-based) in the letter list gives
    // (p + 1) / 2; an empty or unknown field gives 0.
    std::uint8_t rankOfLetter(std::string_view field)
    {
        if (field.empty())
            return 0;
        const std::size_t at = CHEST_LETTERS_SJIS.find(field);
        if (at == std::string_view::npos)
            return 0;
        return static_cast<std::uint8_t>((at + 1 + 1) / 2);
    }

    std::int32_t integerOr0(std::string_view text) { return textscan::readDecimalAfterSpaces(text).value_or(0); }

    // One chest entry of the time heading: the six bytes after "Ｘ(" read as "x,y)".
    ChestPosition positionOf(std::string_view entry)
    {
        ChestPosition p;
        const std::size_t comma = entry.find(',');
        if (comma == std::string_view::npos)
            return p;
        p.x = integerOr0(entry.substr(0, comma));
        const std::size_t close = entry.find(')');
        if (close != std::string_view::npos && close > comma)
            p.y = integerOr0(entry.substr(comma + 1, close - comma - 1));
        return p;
    }

    bool startsWith(std::string_view line, std::string_view prefix) { return line.substr(0, prefix.size()) == prefix; }

}

void ParsedMap::resetChests()
{
    for (int f = 0; f < CHEST_TIMER_FLOORS; ++f) {
        chestRanks[f] = {};
        chestPositions[f] = {};
        chestOrder[f] = { 0, 1, 2 };
        positionedCount[f] = 0;
    }
}

std::array<std::uint8_t, CHEST_TIMER_CHESTS> chestOrderFor(
    const std::array<ChestPosition, CHEST_TIMER_CHESTS>& pos, int positionedCount)
{
    const auto before
        = [&pos](int a, int b) { return pos[a].x < pos[b].x || (pos[a].x == pos[b].x && pos[a].y < pos[b].y); };
    std::array<std::uint8_t, CHEST_TIMER_CHESTS> order { 0, 1, 2 };
    if (positionedCount >= 2 && before(1, 0))
        order = { 1, 0, 2 };
    if (positionedCount == 3) {
        const std::uint8_t m = order[1];
        if (before(2, m)) {
            const std::uint8_t f = order[0];
            if (before(2, f))
                order = { 2, f, m };
            else
                order = { f, 2, m };
        }
    }
    return order;
}

ParseResult parseReport(std::string_view report, ParsedMap& map)
{
    const std::vector<std::string_view> lines = textscan::splitLines(report);
    const auto line = [&lines](std::size_t i) { return i < lines.size() ? lines[i] : std::string_view {}; };

    map.name = std::string(line(1));

    // "階層=%d": the number starts at byte 6. Only 1..16 floors exist; anything else is not
    // a report of this program's maps and must not index the floor arrays.
    const std::optional<std::int32_t> depth = textscan::readDecimalAfterSpaces(copyBytes(line(3), 6, 2));
    if (!depth || *depth < 1 || *depth > CHEST_TIMER_FLOORS)
        return ParseResult::NotAMapReport;
    map.depth = *depth;
    map.resetChests();

    // The chest lines are the lines beginning with "B" before the first empty line; the
    // optional floor lines and the chest summary before them begin otherwise.
    std::size_t i = 7;
    while (!line(i).empty() && line(i).front() != 'B')
        ++i;
    for (; !line(i).empty(); ++i) {
        const std::optional<std::int32_t> n
            = textscan::readDecimalAfterSpaces(textscan::trimControls(copyBytes(line(i), 2, 2)));
        if (!n || *n < 1 || *n > map.depth)
            continue;
        auto& ranks = map.chestRanks[static_cast<std::size_t>(*n - 1)];
        for (int k = 0; k < CHEST_TIMER_CHESTS; ++k)
            ranks[k] = rankOfLetter(copyBytes(line(i), 6 + 3 * k, 2));
    }
    ++i; // the empty line that opens the first floor block

    for (int f = 0; f < map.depth; ++f) {
        const std::string_view heading = line(i);
        const std::size_t xAt = heading.find('x');
        std::int32_t height
            = xAt == std::string_view::npos ? 0 : integerOr0(copyBytes(heading, static_cast<int>(xAt) + 2, 2));
        height = std::clamp(height, 0, CHEST_TIMER_MAP_ROWS);

        // The block runs to its closing empty line (or the end of the text). Its map rows are
        // the height lines right before the time heading, or before the block's end when the
        // floor has no time table; the floor's monster lines (four or five) come before them.
        std::size_t blockEnd = i + 1;
        while (blockEnd < lines.size() && !lines[blockEnd].empty())
            ++blockEnd;
        std::size_t gridEnd = blockEnd;
        for (std::size_t j = i + 2; j < blockEnd; ++j) {
            if (startsWith(lines[j], "time")) {
                gridEnd = j;
                break;
            }
        }
        const std::size_t firstRow
            = std::max(i + 2, gridEnd >= static_cast<std::size_t>(height) ? gridEnd - height : 0);

        map.mapRowCount[f] = height;
        for (int r = 0; r < height; ++r)
            map.mapRows[f][r] = std::string(line(firstRow + static_cast<std::size_t>(r)));

        const std::string_view timeHeading = gridEnd < blockEnd ? line(gridEnd) : std::string_view {};
        int positioned = 0;
        for (int k = 0; k < CHEST_TIMER_CHESTS; ++k) {
            if (map.chestRanks[f][k] == 0)
                continue;
            map.chestPositions[f][k] = positionOf(copyBytes(timeHeading, 21 * k + 10, 6));
            ++positioned;
        }
        map.positionedCount[f] = positioned;
        map.chestOrder[f] = chestOrderFor(map.chestPositions[f], positioned);

        i = blockEnd + 1;
    }
    return ParseResult::Parsed;
}

std::string_view chestLetter(int chestRank)
{
    if (chestRank < 1 || chestRank > CHEST_RANK_COUNT)
        return {};
    return CHEST_LETTERS_SJIS.substr(2 * static_cast<std::size_t>(chestRank - 1), 2);
}

int floorIndexFor(std::string_view floorText, int depth)
{
    const int number = textscan::readDecimalAfterSpaces(floorText).value_or(1);
    return std::clamp(number, 1, std::clamp(depth, 1, CHEST_TIMER_FLOORS)) - 1;
}

int steppedFloor(int current, int depth, FloorStep step)
{
    switch (step) {
    case FloorStep::Next:
        return current < depth ? current + 1 : current;
    case FloorStep::Previous:
        return current != 1 ? current - 1 : current;
    case FloorStep::First:
        return 1;
    case FloorStep::Last:
        return depth;
    }
    return current;
}

std::array<std::string_view, CHEST_TIMER_MAP_ROWS> floorLines(const ParsedMap& map, int floorIndex)
{
    std::array<std::string_view, CHEST_TIMER_MAP_ROWS> out {};
    const auto f = static_cast<std::size_t>(floorIndex);
    for (int r = 0; r < CHEST_TIMER_MAP_ROWS; ++r) {
        if (r < map.mapRowCount[f])
            out[r] = map.mapRows[f][r];
    }
    return out;
}

std::array<std::string_view, CHEST_TIMER_CHESTS> headingLetters(const ParsedMap& map, int floorIndex)
{
    std::array<std::string_view, CHEST_TIMER_CHESTS> out {};
    const auto f = static_cast<std::size_t>(floorIndex);
    for (int c = 0; c < CHEST_TIMER_CHESTS; ++c) {
        if (c < map.positionedCount[f])
            out[c] = chestLetter(map.chestRanks[f][map.chestOrder[f][c]]);
    }
    return out;
}

std::optional<std::size_t> chestInColumn(const ParsedMap& map, int floorIndex, int column)
{
    if (floorIndex < 0 || floorIndex >= CHEST_TIMER_FLOORS || column < 1
        || column > std::min(map.positionedCount[static_cast<std::size_t>(floorIndex)], CHEST_TIMER_CHESTS))
        return std::nullopt;
    return map.chestOrder[static_cast<std::size_t>(floorIndex)][static_cast<std::size_t>(column - 1)];
}

}

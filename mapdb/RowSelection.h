#pragma once

// The rows chosen in the result list, as a desktop list chooses them: a click chooses one row,
// Ctrl (Cmd) adds or takes away one, Shift chooses every row from the last row clicked. Kept as
// sorted, disjoint ranges, so that choosing all 786,432 rows costs one range.

#include <cstdint>
#include <span>
#include <vector>

namespace mapdb {

// A set of rows of the result list: [first, first + count).
struct RowRange
{
    std::uint32_t first = 0;
    std::uint32_t count = 0;

    bool operator==(const RowRange&) const = default;
};

class RowSelection
{
public:
    // A click on a row. shift: from the anchor (the last row clicked without Shift) to this row;
    // with toggle as well, added to what is chosen. toggle alone: this row in or out.
    void click(std::uint32_t row, bool shift, bool toggle);
    void selectAll(std::uint32_t rowCount);
    void clear();

    bool empty() const { return m_ranges.empty(); }
    std::uint32_t size() const;
    bool contains(std::uint32_t row) const;
    std::span<const RowRange> ranges() const { return m_ranges; }

private:
    void add(RowRange range);
    void remove(std::uint32_t row);

    std::vector<RowRange> m_ranges;
    std::int64_t m_anchor = -1;
};

// The rows given one by one (in any order, repeats ignored) as ranges in list order.
std::vector<RowRange> rowRangesOf(std::vector<std::uint32_t> rows);

}

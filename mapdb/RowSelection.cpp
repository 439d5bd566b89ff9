/*
 * Keeps the chosen rows as a sorted vector of disjoint, non-touching ranges plus an anchor row,
 * and turns list clicks into edits of that vector. click chooses between replacing, toggling and
 * reaching from the anchor. It relies on add to merge an inserted range with any range it overlaps
 * or touches, and on remove to split one range around a row. rowRangesOf builds the same shape
 * from loose row numbers.
 */
#include "mapdb/RowSelection.h"

#include <algorithm>

namespace mapdb {

namespace {

    // Summed in 64 bits so that a range reaching the top of the row space, such as {0xFFFFFFFF,
    // 1}, ends at 2^32 instead of wrapping to 0.
    constexpr std::uint64_t endOf(const RowRange& r) { return std::uint64_t { r.first } + r.count; }

}

void RowSelection::click(std::uint32_t row, bool shift, bool toggle)
{
    // m_anchor is -1 until a click without Shift sets it, and again after clear, so an earlier
    // Shift-click falls through and acts as a plain or toggle click.
    if (shift && m_anchor >= 0) {
        const auto anchor = static_cast<std::uint32_t>(m_anchor);
        const std::uint32_t first = std::min(anchor, row);
        const std::uint32_t last = std::max(anchor, row);
        if (!toggle)
            m_ranges.clear();
        // With the anchor at 7, a Shift-click on row 3 gives {3, 5}, rows 3 to 7, whichever side
        // the anchor is on.
        add({ first, last - first + 1 });
        return; // the anchor stays, so that the next Shift-click reaches from it again
    }
    if (!toggle)
        m_ranges.assign(1, { row, 1 });
    else if (contains(row))
        remove(row);
    else
        add({ row, 1 });
    m_anchor = row;
}

void RowSelection::selectAll(std::uint32_t rowCount)
{
    m_ranges.clear();
    if (rowCount > 0)
        m_ranges.push_back({ 0, rowCount });
}

void RowSelection::clear()
{
    m_ranges.clear();
    m_anchor = -1;
}

std::uint32_t RowSelection::size() const
{
    std::uint32_t n = 0;
    for (const RowRange& r : m_ranges)
        n += r.count;
    return n;
}

bool RowSelection::contains(std::uint32_t row) const
{
    // The last range that starts at or before the row.
    const auto after = std::upper_bound(
        m_ranges.begin(), m_ranges.end(), row, [](std::uint32_t value, const RowRange& r) { return value < r.first; });
    // For ranges {2,3} and {10,1}, row 4 finds {2,3} and 4 < 5, so it is chosen; row 6 finds the
    // same range but 6 is not below 5; row 1 has no range before it.
    return after != m_ranges.begin() && row < endOf(*std::prev(after));
}

void RowSelection::add(RowRange range)
{
    const auto at = std::lower_bound(m_ranges.begin(), m_ranges.end(), range.first,
        [](const RowRange& r, std::uint32_t value) { return r.first < value; });
    // Inserting at the lower bound keeps the starts sorted; the rebuild then merges ranges that
    // overlap or only touch, so {0,3} and {5,2} plus {3,2} become {0,7}.
    m_ranges.insert(at, range);
    std::vector<RowRange> merged;
    merged.reserve(m_ranges.size());
    for (const RowRange& r : m_ranges) {
        if (!merged.empty() && r.first <= endOf(merged.back())) {
            RowRange& last = merged.back();
            last.count = static_cast<std::uint32_t>(std::max(endOf(last), endOf(r)) - last.first);
        } else {
            merged.push_back(r);
        }
    }
    m_ranges = std::move(merged);
}

void RowSelection::remove(std::uint32_t row)
{
    const auto it = std::find_if(
        m_ranges.begin(), m_ranges.end(), [row](const RowRange& r) { return row >= r.first && row < endOf(r); });
    if (it == m_ranges.end())
        return;
    // Splitting {4,5} (rows 4 to 8) at row 6 leaves {4,2} and {7,2}; at row 4 only {5,4} remains,
    // and at row 8 only {4,4}.
    const RowRange r = *it;
    std::vector<RowRange> parts;
    if (row > r.first)
        parts.push_back({ r.first, row - r.first });
    if (row + 1 < endOf(r))
        parts.push_back({ row + 1, static_cast<std::uint32_t>(endOf(r) - row - 1) });
    const auto at = m_ranges.erase(it);
    m_ranges.insert(at, parts.begin(), parts.end());
}

// Sorting and dropping repeats first lets each row either extend the last range or start a new
// one: rows 5, 3, 4, 9, 4 give {3,3} and {9,1}.
std::vector<RowRange> rowRangesOf(std::vector<std::uint32_t> rows)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<RowRange> ranges;
    for (const std::uint32_t row : rows) {
        if (!ranges.empty() && ranges.back().first + ranges.back().count == row)
            ++ranges.back().count;
        else
            ranges.push_back({ row, 1 });
    }
    return ranges;
}

}

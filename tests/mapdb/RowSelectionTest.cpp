/*
 * Checks RowSelection, which turns list clicks into a sorted list of row ranges. A plain click, a
 * Shift-click and a Ctrl-click all go through click(row, shift, toggle), and the tests read the
 * result back through ranges(), size(), empty() and contains(). Each table case replays its clicks
 * on a fresh selection, so no anchor carries over from one case to the next. The other tests check
 * that selectAll makes one range of the given count, and that clear drops the anchor a later
 * Shift-click would reach from.
 */
#include "mapdb/RowSelection.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using mapdb::RowRange;
using mapdb::RowSelection;

// One click of the table below: shift and toggle become the second and third arguments of click,
// so a case writes {row}, {row, true} or {row, false, true}.
struct Click
{
    std::uint32_t row;
    bool shift = false;
    bool toggle = false;
};

TEST(RowSelection, ClicksChooseAsADesktopListDoes)
{
    struct Case
    {
        const char* what;
        std::vector<Click> clicks;
        // Expected ranges as {first row, count} in ascending row order; Shift from 7 back to 3
        // gives {3, 5}, rows 3 through 7.
        std::vector<RowRange> chosen;
    };
    const Case cases[] = {
        { "one click chooses one row", { { 7 } }, { { 7, 1 } } },
        { "the next click replaces it", { { 7 }, { 3 } }, { { 3, 1 } } },
        { "Shift reaches back from the row clicked", { { 7 }, { 3, true } }, { { 3, 5 } } },
        { "Shift reaches forward", { { 3 }, { 7, true } }, { { 3, 5 } } },
        { "Shift again reaches from the same anchor", { { 5 }, { 9, true }, { 2, true } }, { { 2, 4 } } },
        { "Shift with no row clicked yet chooses that row", { { 4, true } }, { { 4, 1 } } },
        { "Ctrl adds rows", { { 1 }, { 3, false, true }, { 2, false, true } }, { { 1, 3 } } },
        { "Ctrl takes a row out of the middle", { { 1 }, { 5, true }, { 3, false, true } }, { { 1, 2 }, { 4, 2 } } },
        { "Ctrl takes the ends out", { { 1 }, { 5, true }, { 1, false, true }, { 5, false, true } }, { { 2, 3 } } },
        { "Ctrl on the only row leaves nothing", { { 6 }, { 6, false, true } }, {} },
        { "Ctrl+Shift adds a reach to what is chosen", { { 1 }, { 8, false, true }, { 10, true, true } },
            { { 1, 1 }, { 8, 3 } } },
        { "Ctrl+Shift joins touching ranges", { { 0 }, { 4, false, true }, { 1, true, true } }, { { 0, 5 } } },
        { "Ctrl takes a row out and puts it back", { { 5 }, { 9, true }, { 7, false, true }, { 7, false, true } },
            { { 5, 5 } } },
        { "Shift reaches from the last Ctrl-click too", { { 5 }, { 20, false, true }, { 18, true } }, { { 18, 3 } } },
        { "after Ctrl-clicks a plain click starts afresh", { { 5 }, { 20, false, true }, { 2 }, { 0, true } },
            { { 0, 3 } } },
        { "Ctrl-clicks in any order come out in list order",
            { { 10, false, true }, { 3, false, true }, { 4, false, true }, { 11, false, true } },
            { { 3, 2 }, { 10, 2 } } },
        { "the last row of the whole list", { { 786431 }, { 786430, true } }, { { 786430, 2 } } },
    };
    for (const Case& c : cases) {
        // A new selection for each case, so anchors and rows from earlier cases cannot leak in.
        RowSelection selection;
        for (const Click& click : c.clicks)
            selection.click(click.row, click.shift, click.toggle);
        // The ranges are copied into a vector so EXPECT_EQ can compare them as a whole with the
        // expected list.
        const std::vector<RowRange> chosen(selection.ranges().begin(), selection.ranges().end());
        EXPECT_EQ(chosen, c.chosen) << c.what;
        // The expected size is the sum of the counts; {1, 2} and {4, 2} make 4 rows.
        std::uint32_t size = 0;
        for (const RowRange& r : c.chosen)
            size += r.count;
        EXPECT_EQ(selection.size(), size) << c.what;
        EXPECT_EQ(selection.empty(), c.chosen.empty()) << c.what;
    }
}

TEST(RowSelection, ContainsExactlyTheRowsOfItsRanges)
{
    RowSelection selection;
    selection.click(10, false, false);
    selection.click(12, true, false); // 10..12
    selection.click(20, false, true);
    // Rows 0 to 29 include the neighbours of each range (9, 13, 19, 21), and these must read as
    // not chosen.
    for (std::uint32_t row = 0; row < 30; ++row)
        EXPECT_EQ(selection.contains(row), (row >= 10 && row <= 12) || row == 20) << row;
}

TEST(RowSelection, AllIsOneRangeAndClearForgetsTheAnchor)
{
    RowSelection selection;
    selection.click(5, false, false);
    // selectAll replaces the one-row choice with a single range of 786432 rows; the checks below
    // probe the last row inside it and the first row past it.
    selection.selectAll(786432);
    ASSERT_EQ(selection.ranges().size(), 1U);
    EXPECT_EQ(selection.size(), 786432U);
    EXPECT_TRUE(selection.contains(786431));
    EXPECT_FALSE(selection.contains(786432));

    selection.selectAll(0); // no results: nothing to choose
    EXPECT_TRUE(selection.empty());

    // The click at 5 sets an anchor, so the Shift-click at 9 would choose 5 to 9 if clear kept
    // that anchor.
    selection.click(5, false, false);
    selection.clear();
    selection.click(9, true, false); // no anchor after a clear: one row
    EXPECT_EQ(std::vector<RowRange>(selection.ranges().begin(), selection.ranges().end()),
        (std::vector<RowRange> { { 9, 1 } }));
}

}

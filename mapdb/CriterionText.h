#pragma once

#include "mapdb/EntrySet.h"
#include "mapdb/MapSearch.h"

#include <string>
#include <string_view>

namespace mapdb {

// Why typed criterion text was not understood.
enum class CriterionTextError
{
    None,
    EmptyItem, // nothing between two commas, or before or after one
    UnknownEntry, // an item that names no entry of the list ("20" for a chest count)
    BadRange, // a numeric range that cannot be read ("5-x", "9-2", a range of a word list)
    EmptyRange, // a numeric range that holds no entry of the list ("20-30" for a chest count)
};

// Typed criterion text, read: the entries it accepts, or why it was not understood.
struct CriterionText
{
    EntrySet entries; // empty (with no error) for blank text: any value
    CriterionTextError error = CriterionTextError::None;
    std::string item; // UTF-8: the comma-separated item that was not understood

    bool ok() const { return error == CriterionTextError::None; }
};

// Reads what the user typed for a criterion, as UTF-8 text:
//   - blank text: any value;
//   - several items separated by commas, meaning any of them;
//   - each item written as the list shows it (for the boss also its digit or its name
//     alone; ASCII letters in any case; for the three floor flags also "no" and "yes");
//   - for the numeric criteria (LV, 深さ, 敵RANK and the chest counts) also a decimal number,
//     "a-b" (a to b), "a-" (a or more) or "-b" (b or less), over the numbers of the list.
// Blanks around items and around the "-" of a range are ignored. An item that is not
// understood makes the whole text not understood (it never means any value).
[[nodiscard]] CriterionText parseCriterionText(SearchCriterion criterion, std::string_view utf8);

// One line in English saying why text was not understood, for the command line: for
// instance `"20" is not one of 0 .. 15`.
std::string describeCriterionError(SearchCriterion criterion, const CriterionText& text);

// The name the window gives a criterion in its messages (UTF-8): the box's label, and for the
// three words of the map name which word it is.
std::string criterionDisplayName(SearchCriterion criterion);

// The same reason in Japanese for the window (UTF-8), after the criterion's name: for
// instance 「宝S：「20」は 0～15 のどれでもありません」. Empty when the text was understood.
std::string criterionProblemText(SearchCriterion criterion, const CriterionText& text);

}

#pragma once

#include "shopsearch/SearchSettings.h"
#include "shopsearch/ShopModel.h"

#include <cstddef>
#include <string>
#include <vector>

namespace shop {

// More entries than this are refused instead of exhausting memory (typed settings far beyond the
// arrow ranges, such as N = 200 or an offset range of millions).
inline constexpr std::size_t SHOP_MAX_ACTION_ENTRIES = 5'000'000;

// The count text of a label: "" for 0 and 1, "２".."９", then decimal digits (CP932).
std::string countText(int count);

// "即" first, then for every total k = 1..N the plain entries and, with the guest room, the
// guest-room entries, in the game-facing order the player reads them. Returns false (and a list
// cut at the limit) when there would be more than `limit` entries.
[[nodiscard]] bool buildActionSequences(
    const SearchSettings& settings, std::vector<ActionEntry>& out, std::size_t limit = SHOP_MAX_ACTION_ENTRIES);

// Keeps only the first entry of every offset, in order.
void dropRepeatedOffsets(std::vector<ActionEntry>& entries);

// The plain offsets first..last with empty labels; offsets below 0 are left out (the generator
// cannot go back behind the base advance). Returns false when the range is beyond `limit`.
[[nodiscard]] bool buildOffsetRange(
    int first, int last, std::vector<ActionEntry>& out, std::size_t limit = SHOP_MAX_ACTION_ENTRIES);

// The action list a search tries: the sequences, their offset dedupe unless same offsets are
// kept, and the offset range in place of all of them in the offset search. False when too large.
[[nodiscard]] bool buildActionList(
    const SearchSettings& settings, std::vector<ActionEntry>& out, std::size_t limit = SHOP_MAX_ACTION_ENTRIES);

}

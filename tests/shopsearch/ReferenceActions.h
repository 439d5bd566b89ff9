#pragma once

#include "shopsearch/SearchSettings.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

// The action sequences written out the plain way, without the order the list gives them: for
// every total k = 1..N, every set of at most M kinds (and never more than four, never both inn
// actions) and every way to share k among them, each at least once; with the guest room also
// g views with p people first and at most M - 1 kinds after them. The yardstick of the list's
// contents and size.
namespace reference {

struct KindDraws
{
    const char* name; // UTF-8
    int draws;
};

// In the list's kind order; the last two are the inn actions.
inline constexpr KindDraws KINDS[]
    = { { "盗賊の鼻", 13 }, { "戦歴", 28 }, { "ルーラ", 29 }, { "夜出入り", 59 }, { "昼出入り", 62 } };
inline constexpr int GUEST_ONCE = 28;

using Entry = std::pair<std::string, int>; // UTF-8 label, offset

inline std::string countLabel(int count)
{
    static const char* const digits[] = { "", "", "２", "３", "４", "５", "６", "７", "８", "９" };
    return count <= 9 ? digits[std::max(count, 0)] : std::to_string(count);
}

// Every way to write total as parts positive numbers.
inline void compositions(int total, int parts, std::vector<int>& prefix, std::vector<std::vector<int>>& out)
{
    if (parts == 1) {
        prefix.push_back(total);
        out.push_back(prefix);
        prefix.pop_back();
        return;
    }
    for (int first = 1; first <= total - (parts - 1); ++first) {
        prefix.push_back(first);
        compositions(total - first, parts - 1, prefix, out);
        prefix.pop_back();
    }
}

inline std::vector<Entry> allSequences(const shop::SearchSettings& s)
{
    std::vector<Entry> entries { { "即", 0 } };
    const int kinds = s.innActions ? 5 : 3;
    const int most = std::max(1, std::min(s.maxKinds, 4)); // a kind alone is always there
    for (int k = 1; k <= s.maxActions; ++k) {
        for (unsigned set = 1; set < (1u << kinds); ++set) {
            std::vector<int> chosen;
            for (int kind = 0; kind < kinds; ++kind) {
                if (set & (1u << kind))
                    chosen.push_back(kind);
            }
            if ((set & 0b11000u) == 0b11000u)
                continue; // both inn actions
            const auto size = static_cast<int>(chosen.size());
            auto label = [&](const std::vector<int>& counts, std::size_t from, std::string text, int offset) {
                for (std::size_t i = 0; i < chosen.size(); ++i) {
                    if (i > 0)
                        text += "＋";
                    text += KINDS[chosen[i]].name + countLabel(counts[from + i]);
                    offset += KINDS[chosen[i]].draws * counts[from + i];
                }
                return Entry { text, offset };
            };
            std::vector<int> prefix;
            if (size <= most) {
                std::vector<std::vector<int>> shares;
                compositions(k, size, prefix, shares);
                for (const auto& counts : shares)
                    entries.push_back(label(counts, 0, "", 0));
            }
            if (!s.guestRoom || size + 1 > most)
                continue;
            std::vector<std::vector<int>> shares;
            compositions(k, size + 1, prefix, shares);
            for (long long p = s.guestFirst; p <= s.guestLast; ++p) {
                const std::string guest = "客室（" + std::to_string(p) + "人）で戦歴";
                for (const auto& counts : shares) {
                    const int views = counts[0];
                    entries.push_back(label(counts, 1, guest + countLabel(views) + "→",
                        static_cast<int>((2 * p + 6) * views + GUEST_ONCE)));
                }
            }
        }
        // The guest room alone.
        if (s.guestRoom) {
            for (long long p = s.guestFirst; p <= s.guestLast; ++p)
                entries.push_back({ "客室（" + std::to_string(p) + "人）で戦歴" + countLabel(k),
                    static_cast<int>((2 * p + 6) * k + GUEST_ONCE) });
        }
    }
    return entries;
}

}

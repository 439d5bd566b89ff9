/*
 * Checks that buildActionList turns SearchSettings into an ordered list of entries, each a CP932
 * label and the offset its actions add up to, and that countText writes repeat counts. The helpers
 * turn entries into UTF-8 (label, offset) pairs and build settings from five values. Small
 * settings are compared entry by entry, so order matters. Larger ones are sorted and compared with
 * reference::allSequences, and each label is parsed back into actions to check its offset.
 * Offset-search mode and the entry cap that makes building fail are tested last.
 */
#include "shopsearch/ActionList.h"

#include "ReferenceActions.h"

#include "platform/TextCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace shop;

namespace {

using Listing = std::vector<std::pair<std::string, int>>; // UTF-8 label, offset

// Converts CP932 labels to UTF-8 so they compare directly with the literals in this file.
Listing listing(const std::vector<ActionEntry>& entries)
{
    Listing out;
    for (const ActionEntry& e : entries)
        out.emplace_back(codec::fromCp932(e.label), e.offset);
    return out;
}

// Guest counts, offset search and the offset range keep their defaults.
SearchSettings settings(int n, int m, bool inn, bool guest, bool same)
{
    SearchSettings s;
    s.maxActions = n;
    s.maxKinds = m;
    s.innActions = inn;
    s.guestRoom = guest;
    s.sameOffsets = same;
    return s;
}

std::vector<ActionEntry> built(const SearchSettings& s)
{
    std::vector<ActionEntry> out;
    // A failed build is reported here, but the possibly partial list is still returned.
    EXPECT_TRUE(buildActionList(s, out));
    return out;
}

TEST(ActionList, TwoActionsOfTwoKinds)
{
    // Entries go by total action count: the empty sequence, then the singles, then the pairs. Each
    // offset is a sum of draws, e.g. 盗賊の鼻＋戦歴 = 13 + 28 = 41.
    const Listing expected { { "即", 0 }, { "盗賊の鼻", 13 }, { "戦歴", 28 }, { "ルーラ", 29 }, { "盗賊の鼻２", 26 },
        { "盗賊の鼻＋戦歴", 41 }, { "盗賊の鼻＋ルーラ", 42 }, { "戦歴２", 56 }, { "戦歴＋ルーラ", 57 },
        { "ルーラ２", 58 } };
    EXPECT_EQ(listing(built(settings(2, 2, false, false, true))), expected);
    // Without repeated offsets nothing changes here: every offset is new.
    EXPECT_EQ(listing(built(settings(2, 2, false, false, false))), expected);
}

TEST(ActionList, GuestRoomEntriesFollowThePlainOnesOfEachTotal)
{
    SearchSettings s = settings(2, 2, false, true, true);
    // Only a four-person guest room: one visit costs (2·4 + 6)·1 + 28 = 42, and 客室（4人）で戦歴→盗賊の鼻 is
    // 42 + 13 = 55.
    s.guestFirst = s.guestLast = 4;
    const Listing expected { { "即", 0 }, { "盗賊の鼻", 13 }, { "戦歴", 28 }, { "ルーラ", 29 },
        { "客室（4人）で戦歴", 42 }, { "盗賊の鼻２", 26 }, { "盗賊の鼻＋戦歴", 41 }, { "盗賊の鼻＋ルーラ", 42 },
        { "戦歴２", 56 }, { "戦歴＋ルーラ", 57 }, { "ルーラ２", 58 }, { "客室（4人）で戦歴２", 56 },
        { "客室（4人）で戦歴→盗賊の鼻", 55 }, { "客室（4人）で戦歴→戦歴", 70 }, { "客室（4人）で戦歴→ルーラ", 71 } };
    EXPECT_EQ(listing(built(s)), expected);

    // The dedupe keeps the first of each offset: 盗賊の鼻＋ルーラ and 客室（4人）で戦歴２ go.
    s.sameOffsets = false;
    // 盗賊の鼻＋ルーラ repeats the 42 of the earlier 客室（4人）で戦歴, and 客室（4人）で戦歴２ (14·2 + 28 = 56) repeats
    // 戦歴２.
    Listing deduped = expected;
    std::erase(deduped, Listing::value_type { "盗賊の鼻＋ルーラ", 42 });
    std::erase(deduped, Listing::value_type { "客室（4人）で戦歴２", 56 });
    EXPECT_EQ(listing(built(s)), deduped);

    // No guest count when the first is above the last.
    s.guestFirst = 5;
    s.guestLast = 4;
    // An empty guest range leaves only the ten plain entries of the first test.
    EXPECT_EQ(built(s).size(), 10u);
}

TEST(ActionList, TriplesAndTheExcludedInnPair)
{
    const Listing list = listing(built(settings(3, 3, true, false, true)));
    const auto at = std::find(list.begin(), list.end(), Listing::value_type { "盗賊の鼻＋戦歴＋ルーラ", 70 });
    ASSERT_NE(at, list.end());
    // Within three actions, 盗賊の鼻＋戦歴２ (13 + 56 = 69) comes just before 盗賊の鼻＋戦歴＋ルーラ (13 + 28 + 29 =
    // 70).
    EXPECT_EQ(*(at - 1), (Listing::value_type { "盗賊の鼻＋戦歴２", 69 }));
    // The two inn actions never share one label.
    for (const auto& [label, offset] : list)
        EXPECT_FALSE(label.find("夜出入り") != std::string::npos && label.find("昼出入り") != std::string::npos)
            << label;
}

TEST(ActionList, HoldsEverySequenceOnceForLargeSettings)
{
    // Every sequence the plain enumeration writes, each once, and nothing else.
    SearchSettings big = settings(20, 4, true, true, true);
    SearchSettings rare = settings(10, 4, true, true, true);
    SearchSettings threeKinds = settings(9, 3, false, true, true);
    threeKinds.guestFirst = 1;
    threeKinds.guestLast = 2;
    for (const SearchSettings& s : { big, rare, threeKinds }) {
        // The three settings differ in maxActions, so the trace tells which one failed.
        SCOPED_TRACE(s.maxActions);
        Listing actual = listing(built(s));
        std::vector<reference::Entry> expected = reference::allSequences(s);
        std::sort(actual.begin(), actual.end());
        std::sort(expected.begin(), expected.end());
        // The size check gives a readable failure before the full comparison. Equal sorted lists
        // mean no sequence is missing, extra or doubled.
        EXPECT_EQ(actual.size(), expected.size());
        EXPECT_TRUE(actual == expected);
    }
}

TEST(ActionList, WithoutRepeatedOffsetsEveryOffsetIsListedOnce)
{
    // The window's start settings, and larger ones: one entry per distinct offset.
    SearchSettings larger = settings(8, 3, true, true, false);
    // SearchSettings {} is the default set. Each run counts the distinct offsets of the full
    // enumeration with repeats allowed.
    for (const SearchSettings& s : { SearchSettings {}, larger }) {
        SearchSettings all = s;
        all.sameOffsets = true;
        std::set<int> offsets;
        for (const auto& [label, offset] : reference::allSequences(all))
            offsets.insert(offset);
        EXPECT_EQ(built(s).size(), offsets.size());
    }
}

TEST(ActionList, OneKindOnlyGivesSingles)
{
    SearchSettings s = settings(3, 1, true, true, true);
    s.guestFirst = 3;
    s.guestLast = 4;
    const Listing list = listing(built(s));
    // With one kind only, each action is repeated up to three times. Guest rooms follow the inn
    // actions in each total, ordered by people: three people cost 12·n + 28, giving 40, 52 and 64.
    const Listing expected { { "即", 0 }, { "盗賊の鼻", 13 }, { "戦歴", 28 }, { "ルーラ", 29 }, { "夜出入り", 59 },
        { "昼出入り", 62 }, { "客室（3人）で戦歴", 40 }, { "客室（4人）で戦歴", 42 }, { "盗賊の鼻２", 26 },
        { "戦歴２", 56 }, { "ルーラ２", 58 }, { "夜出入り２", 118 }, { "昼出入り２", 124 },
        { "客室（3人）で戦歴２", 52 }, { "客室（4人）で戦歴２", 56 }, { "盗賊の鼻３", 39 }, { "戦歴３", 84 },
        { "ルーラ３", 87 }, { "夜出入り３", 177 }, { "昼出入り３", 186 }, { "客室（3人）で戦歴３", 64 },
        { "客室（4人）で戦歴３", 70 } };
    EXPECT_EQ(list, expected);
    // One action of several kinds never gives a multi-kind entry.
    EXPECT_EQ(built(settings(1, 4, true, false, true)).size(), 6u);
}

// Reads a label back into its actions and adds their draws: the offset must agree with it.
int offsetOfLabel(std::string label, int* totalActions)
{
    static const std::map<std::string, int> draws { { "盗賊の鼻", 13 }, { "戦歴", 28 }, { "ルーラ", 29 },
        { "夜出入り", 59 }, { "昼出入り", 62 } };
    static const std::map<std::string, int> digits { { "２", 2 }, { "３", 3 }, { "４", 4 }, { "５", 5 }, { "６", 6 },
        { "７", 7 }, { "８", 8 }, { "９", 9 } };
    // A suffix gives the count: none means 1, a full-width digit means 2 to 9, and anything else
    // must be an ASCII number of at least 10, as countText writes it.
    auto countOf = [&](const std::string& rest) {
        if (rest.empty())
            return 1;
        if (digits.count(rest))
            return digits.at(rest);
        const int value = std::stoi(rest);
        EXPECT_GE(value, 10) << rest;
        return value;
    };
    int offset = 0;
    *totalActions = 0;
    const std::string arrow = "→";
    // A guest label may stand alone or lead a chain after "→". Without an arrow, substr takes the
    // whole label as the guest part.
    if (const auto pos = label.find(arrow); pos != std::string::npos || label.rfind("客室（", 0) == 0) {
        const std::string guest = label.substr(0, pos);
        // The people count is read as one ASCII digit right after "客室（".
        const int people = guest[std::string("客室（").size()] - '0';
        const std::string tail = "人）で戦歴";
        const auto views = countOf(guest.substr(guest.find(tail) + tail.size()));
        // The 28 is added once however many visits there are, e.g. four people, two visits: 14·2 +
        // 28 = 56.
        offset += (2 * people + 6) * views + 28;
        *totalActions += views;
        label = pos == std::string::npos ? std::string() : label.substr(pos + arrow.size());
    }
    std::set<std::string> kinds;
    const std::string plus = "＋";
    // Each "＋" part must start with a known action name. No name is a prefix of another, so the
    // first match is the right one.
    while (!label.empty()) {
        const auto pos = label.find(plus);
        const std::string part = label.substr(0, pos);
        label = pos == std::string::npos ? std::string() : label.substr(pos + plus.size());
        bool known = false;
        for (const auto& [name, d] : draws) {
            if (part.rfind(name, 0) == 0) {
                const int count = countOf(part.substr(name.size()));
                offset += d * count;
                *totalActions += count;
                // A kind may appear only once in a label; its count goes in the suffix instead.
                EXPECT_TRUE(kinds.insert(name).second) << part;
                known = true;
                break;
            }
        }
        EXPECT_TRUE(known) << part;
    }
    return offset;
}

TEST(ActionList, EveryLabelAddsUpToItsOffset)
{
    SearchSettings s = settings(12, 4, true, true, true);
    const std::vector<ActionEntry> list = built(s);
    std::set<std::string> labels;
    // Entry 0 is 即, which has no actions to parse, so it is checked on its own after the loop.
    for (std::size_t i = 1; i < list.size(); ++i) {
        const std::string label = codec::fromCp932(list[i].label);
        int actions = 0;
        ASSERT_EQ(offsetOfLabel(label, &actions), list[i].offset) << label;
        EXPECT_LE(actions, 12) << label;
        EXPECT_TRUE(labels.insert(label).second) << "twice: " << label;
    }
    EXPECT_EQ(codec::fromCp932(list[0].label), "即");
}

TEST(ActionList, OffsetSearchReplacesTheWholeList)
{
    SearchSettings s;
    s.offsetSearch = true;
    const auto list = built(s);
    // With the default range the list holds offsets 30 to 63 in order, one per entry, with empty
    // labels.
    ASSERT_EQ(list.size(), 34u);
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].offset, 30 + static_cast<int>(i));
        EXPECT_TRUE(list[i].label.empty());
    }
    s.offsetFirst = 64;
    // A start above the default end gives nothing.
    EXPECT_TRUE(built(s).empty());
    // Offsets below 0 cannot be reached and are left out.
    s.offsetFirst = -3;
    s.offsetLast = 2;
    // Of −3 to 2, only 0, 1 and 2 remain.
    EXPECT_EQ(built(s).size(), 3u);
}

TEST(ActionList, AbsurdSettingsAreRefusedInsteadOfExhaustingMemory)
{
    std::vector<ActionEntry> out;
    // The third argument caps the entry count. Exceeding it makes the build fail without the list
    // growing past the cap.
    EXPECT_FALSE(buildActionList(settings(400, 4, true, true, true), out, 100'000));
    EXPECT_LE(out.size(), 100'000u);
    SearchSettings s;
    s.offsetSearch = true;
    s.offsetFirst = 0;
    s.offsetLast = 2'000'000'000;
    EXPECT_FALSE(buildActionList(s, out));
    s.offsetLast = 99'999;
    // 0 to 99,999 is exactly 100,000 entries, so reaching the cap is allowed.
    EXPECT_TRUE(buildActionList(s, out, 100'000));
}

TEST(ActionList, CountTexts)
{
    // Counts of 0 and 1 get no suffix, 2 to 9 get a full-width CP932 digit, and 10 and up get
    // ASCII decimal.
    EXPECT_EQ(countText(0), "");
    EXPECT_EQ(countText(1), "");
    EXPECT_EQ(codec::fromCp932(countText(2)), "２");
    EXPECT_EQ(codec::fromCp932(countText(9)), "９");
    EXPECT_EQ(countText(10), "10");
    EXPECT_EQ(countText(20), "20");
}

}

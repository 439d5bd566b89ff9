/*
 * Checks parseCriterionText, which turns the text typed for one criterion into a set of list
 * positions or an error naming the item it could not read. It also checks the English and Japanese
 * error texts made from that result. TypedCriterion runs the table-driven cases, comparing error
 * kind, positions and item together. The later tests run searches on the whole rebuilt database
 * and check that typed multi-value criteria select exactly what the matching single-entry
 * selections select, in scan order.
 */
#include "TestSupport.h"

#include "mapdb/CriterionText.h"
#include "tests/support/WholeDatabase.h"

using namespace mapdb;

namespace {

// One table row. Rows that parse successfully give only name, criterion, text and positions; error
// rows add the error kind and the offending item.
struct TypedCase
{
    const char* name;
    SearchCriterion criterion;
    const char* text;
    std::vector<int> entries; // the accepted list positions; empty with ok: any value
    CriterionTextError error = CriterionTextError::None;
    const char* item = ""; // the item not understood
};

// gtest calls this to print a parameter, so a failure names the case instead of dumping its bytes.
void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.name; }

class TypedCriterion : public ::testing::TestWithParam<TypedCase>
{
};

// Lists members in ascending order, starting at position 1; position 0 is never reported.
std::vector<int> positions(const EntrySet& set)
{
    std::vector<int> out;
    for (int e = 1; e < EntrySet::CAPACITY; ++e) {
        if (set.contains(e))
            out.push_back(e);
    }
    return out;
}

// Inclusive at both ends: range(90, 99) gives ten positions.
std::vector<int> range(int first, int last)
{
    std::vector<int> out;
    for (int e = first; e <= last; ++e)
        out.push_back(e);
    return out;
}

}

TEST_P(TypedCriterion, ReadsAsTheListMeansIt)
{
    const TypedCase& c = GetParam();
    const CriterionText parsed = parseCriterionText(c.criterion, c.text);
    EXPECT_EQ(parsed.error, c.error);
    EXPECT_EQ(positions(parsed.entries), c.entries);
    EXPECT_EQ(parsed.item, c.item);
    // ok() must agree with the error kind, and every failure must produce a non-empty description.
    EXPECT_EQ(parsed.ok(), c.error == CriterionTextError::None);
    if (!parsed.ok()) {
        EXPECT_FALSE(describeCriterionError(c.criterion, parsed).empty());
    }
}

// Numeric lists: LV entries 1..99 at positions 1..99, 深さ 2..16 at 1..15, the chest counts
// 0..15 at 1..16.
INSTANTIATE_TEST_SUITE_P(NumericRanges, TypedCriterion,
    ::testing::Values(TypedCase { "blank means any", CRITERION_LEVEL, "  ", {} },
        TypedCase { "a single level as today", CRITERION_LEVEL, "99", { 99 } },
        TypedCase { "a to b", CRITERION_LEVEL, "90-99", range(90, 99) },
        TypedCase { "a or more", CRITERION_DEPTH, "14-", { 13, 14, 15 } },
        TypedCase { "b or less", CRITERION_CHEST_S, "-2", { 1, 2, 3 } },
        TypedCase { "blanks around the dash", CRITERION_ENEMY_RANK, " 7 - 9 ", { 7, 8, 9 } },
        TypedCase { "a range past the list is cut to it", CRITERION_CHEST_A, "14-99", { 15, 16 } },
        TypedCase { "huge numbers saturate", CRITERION_LEVEL, "98-99999999999999999999", { 98, 99 } },
        TypedCase { "a one-number range", CRITERION_DEPTH, "16-16", { 15 } },
        TypedCase { "leading zeros", CRITERION_LEVEL, "007", { 7 } }));

// Word lists accept a digit, a name or the entry's full text. Boss C is 12, so "9,C" gives {9,
// 12}. Rank classes ignore case: "dd,02" gives {1, 12}. A repeated value such as "5,5" collapses
// to one position.
INSTANTIATE_TEST_SUITE_P(CommaLists, TypedCriterion,
    ::testing::Values(TypedCase { "bosses by digit", CRITERION_BOSS, "9,C", { 9, 12 } },
        TypedCase { "bosses by name and entry", CRITERION_BOSS, "グレイナル, 1黒竜丸", { 1, 12 } },
        TypedCase { "terrains", CRITERION_TERRAIN, "洞窟,遺跡", { 1, 2 } },
        TypedCase { "rank classes in any case", CRITERION_RANK_CLASS, "dd,02", { 1, 12 } },
        TypedCase { "name words", CRITERION_WORD1, "はかなき,大いなる", { 1, 16 } },
        TypedCase { "third words", CRITERION_WORD3, "遺跡,じごく", { 16, 24 } },
        TypedCase { "a flag both ways", CRITERION_NO_ENEMIES, "無,有", { 1, 2 } },
        TypedCase { "a flag as yes", CRITERION_REDUCED, "yes", { 2 } },
        TypedCase { "one word as today", CRITERION_TERRAIN, "火山", { 5 } },
        TypedCase { "the same value twice", CRITERION_LEVEL, "5,5", { 5 } }));

// Positions are offsets into each list. A chest count n is at n + 1, so "0, 3-4 ,15-" gives 1, 4,
// 5 and 16. A depth d is at d - 1, so "2-5,4-6" gives 1..5.
INSTANTIATE_TEST_SUITE_P(Mixed, TypedCriterion,
    ::testing::Values(TypedCase { "numbers and ranges", CRITERION_LEVEL, "1,50-52,-2", { 1, 2, 50, 51, 52 } },
        TypedCase { "chest counts", CRITERION_CHEST_B, "0, 3-4 ,15-", { 1, 4, 5, 16 } },
        TypedCase { "overlapping ranges", CRITERION_DEPTH, "2-5,4-6", range(1, 5) }));

// The three value errors differ in kind. A lone number off the list is UnknownEntry. A well-formed
// range with no list value in it is EmptyRange, as with depth "-1", whose range lies below 2.
// Reversed, malformed or word-list ranges are BadRange. An empty item reports "" as its item.
INSTANTIATE_TEST_SUITE_P(NotUnderstood, TypedCriterion,
    ::testing::Values(
        TypedCase { "a count beyond the list", CRITERION_CHEST_S, "20", {}, CriterionTextError::UnknownEntry, "20" },
        TypedCase { "a level of 0", CRITERION_LEVEL, "0", {}, CriterionTextError::UnknownEntry, "0" },
        TypedCase { "words in a numeric list", CRITERION_LEVEL, "high", {}, CriterionTextError::UnknownEntry, "high" },
        TypedCase {
            "a range beyond the list", CRITERION_CHEST_S, "16-20", {}, CriterionTextError::EmptyRange, "16-20" },
        TypedCase { "a range below the list", CRITERION_DEPTH, "-1", {}, CriterionTextError::EmptyRange, "-1" },
        TypedCase { "a reversed range", CRITERION_LEVEL, "99-90", {}, CriterionTextError::BadRange, "99-90" },
        TypedCase { "a dash alone", CRITERION_LEVEL, "-", {}, CriterionTextError::BadRange, "-" },
        TypedCase { "two dashes", CRITERION_LEVEL, "1-2-3", {}, CriterionTextError::BadRange, "1-2-3" },
        TypedCase { "a negative number", CRITERION_LEVEL, "--5", {}, CriterionTextError::BadRange, "--5" },
        TypedCase { "an empty item", CRITERION_BOSS, "9,,C", {}, CriterionTextError::EmptyItem, "" },
        TypedCase { "a trailing comma", CRITERION_LEVEL, "5,", {}, CriterionTextError::EmptyItem, "" },
        TypedCase { "one bad item spoils the list", CRITERION_TERRAIN, "洞窟,砂漠", {},
            CriterionTextError::UnknownEntry, "砂漠" },
        TypedCase {
            "a range of a word list", CRITERION_RANK_CLASS, "02-38", {}, CriterionTextError::BadRange, "02-38" },
        TypedCase { "a rank that is no class", CRITERION_RANK_CLASS, "B7", {}, CriterionTextError::UnknownEntry, "B7" },
        TypedCase { "yes for a word list", CRITERION_BOSS, "yes", {}, CriterionTextError::UnknownEntry, "yes" }));

TEST(CriterionText, TheErrorLineNamesTheItemAndTheList)
{
    const CriterionText text = parseCriterionText(CRITERION_CHEST_S, "20");
    // Chest counts run 0..15, so the message names exactly that span.
    EXPECT_EQ(describeCriterionError(CRITERION_CHEST_S, text), "\"20\" is not one of 0 .. 15");
    EXPECT_EQ(describeCriterionError(CRITERION_LEVEL, parseCriterionText(CRITERION_LEVEL, "99-90")),
        "\"99-90\" is not a range (a-b, a- or -b)");
}

TEST(CriterionText, TheWindowsReasonNamesTheCriterionInJapanese)
{
    const struct
    {
        SearchCriterion criterion;
        const char* typed;
        const char* reason;
    } cases[] = {
        { CRITERION_CHEST_S, "20", "宝S：「20」は 0～15 のどれでもありません" },
        { CRITERION_LEVEL, "99-90", "LV：「99-90」は範囲として読めません（a-b、a-、-b）" },
        { CRITERION_LEVEL, "5,", "LV：「,」の前後に値がありません" },
        { CRITERION_CHEST_S, "20-30", "宝S：「20-30」の範囲には 0～15 の値がありません" },
        { CRITERION_WORD3, "砂漠", "地図名 3語目：「砂漠」は一覧にありません" },
        { CRITERION_WORD1, "1-2", "地図名 1語目：「1-2」：範囲は数の条件にだけ使えます" },
        { CRITERION_LEVEL, "50", "" },
    };
    // Text that parses gives an empty reason, as the LV "50" row expects.
    for (const auto& c : cases)
        EXPECT_EQ(criterionProblemText(c.criterion, parseCriterionText(c.criterion, c.typed)), c.reason) << c.typed;
}

// The search over typed criteria, on the whole database as the rebuild makes it: a search
// for several values returns exactly the union of the single-value searches it covers, in
// the order of the scan.
namespace {

std::vector<std::uint32_t> search(const SearchCriteria& criteria)
{
    std::vector<std::uint32_t> hits;
    // Every search here runs on the database the rebuild makes, which must have loaded.
    const SearchOutcome outcome = searchDatabase(testsupport::wholeDatabase(), criteria, hits);
    EXPECT_TRUE(outcome.databaseLoaded);
    return hits;
}

// Criteria with no selection over every seed.
SearchCriteria everywhere()
{
    SearchCriteria criteria;
    criteria.seedRangeText = "0000-FFFF";
    return criteria;
}

}

TEST(CriterionText, ARangeSearchIsTheUnionOfItsSingleValueSearchesInScanOrder)
{
    struct Case
    {
        SearchCriterion criterion;
        const char* text;
    };
    const Case cases[] = {
        { CRITERION_LEVEL, "90-99" },
        { CRITERION_LEVEL, "-3,40,97-" },
        { CRITERION_DEPTH, "14-" },
        { CRITERION_ENEMY_RANK, "1-3" },
        { CRITERION_CHEST_S, "2-5" },
        { CRITERION_CHEST_A, "0,2,4" },
        { CRITERION_CHEST_I, "-1" },
        { CRITERION_BOSS, "9,C" },
        { CRITERION_TERRAIN, "洞窟,遺跡" },
        { CRITERION_WORD1, "はかなき,ちいさな,大いなる" },
        { CRITERION_WORD3, "遺跡,じごく,洞くつ" },
        { CRITERION_NO_ENEMIES, "無,有" },
        { CRITERION_ONLY_ONE, "有" },
        { CRITERION_RANK_CLASS, "4C,C9,DD" },
    };
    // A quarter of the seeds of every class keeps the many single-value scans short.
    const auto quarter = [] {
        SearchCriteria criteria;
        criteria.seedRangeText = "0000-3FFF";
        return criteria;
    };
    // A search with nothing selected must return every key of the quarter, one quarter of
    // MAPDB_KEY_COUNT. It gives the scan order the expected lists follow.
    const std::vector<std::uint32_t> everything = search(quarter());
    ASSERT_EQ(everything.size(), MAPDB_KEY_COUNT / 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CriterionText parsed = parseCriterionText(c.criterion, c.text);
        ASSERT_TRUE(parsed.ok());
        SearchCriteria criteria = quarter();
        criteria.accept(c.criterion, parsed.entries);
        const std::vector<std::uint32_t> hits = search(criteria);

        // Indexed by record, so a key found by any single-entry search marks its record once,
        // however many entries match it.
        std::vector<bool> united(MAPDB_KEY_COUNT);
        for (int e = 1; e < EntrySet::CAPACITY; ++e) {
            if (!parsed.entries.contains(e))
                continue;
            SearchCriteria single = quarter();
            // Selecting one entry by position is the form the typed set must reproduce as a union.
            single.selection[c.criterion] = e;
            for (const std::uint32_t key : search(single))
                united[recordIndex(keyClass(key), keySeed(key))] = true;
        }
        std::vector<std::uint32_t> expected;
        // Walking the full scan list, not the marks, gives expected its scan order.
        for (const std::uint32_t key : everything) {
            if (united[recordIndex(keyClass(key), keySeed(key))])
                expected.push_back(key);
        }
        EXPECT_EQ(hits, expected);
        // A case that finds nothing would prove nothing, so every case must have hits.
        EXPECT_FALSE(hits.empty());
        for (const std::uint32_t key : hits)
            EXPECT_TRUE(recordMatches(testsupport::wholeDatabase(), key, criteria));
    }
}

TEST(CriterionText, SeveralRangesTogetherNarrowLikeTheirSingleValues)
{
    // Six ranges at once, checked against the records' own values.
    SearchCriteria criteria = everywhere();
    // All six ranges are open-ended ("30-", "-1" and so on), so each bounds one side of a record
    // field.
    const std::pair<SearchCriterion, const char*> typed[]
        = { { CRITERION_LEVEL, "30-" }, { CRITERION_DEPTH, "6-" }, { CRITERION_ENEMY_RANK, "3-" },
              { CRITERION_CHEST_S, "-1" }, { CRITERION_CHEST_A, "1-" }, { CRITERION_CHEST_I, "-3" } };
    for (const auto& [criterion, text] : typed)
        criteria.accept(criterion, parseCriterionText(criterion, text).entries);
    const std::vector<std::uint32_t> hits = search(criteria);
    std::vector<std::uint32_t> expected;
    for (const std::uint32_t key : search(everywhere())) {
        const MapRecord& r = *testsupport::wholeDatabase().recordOfKey(key);
        // Depth "6-" is checked as floorCount >= 7, and the A count is read at CHEST_RANK_S - 1,
        // matching how the record holds these values.
        if (r.level >= 30 && r.floorCount >= 7 && r.enemyRank >= 3 && r.chestCount(CHEST_RANK_S) <= 1
            && r.chestCount(CHEST_RANK_S - 1) >= 1 && r.chestCount(CHEST_RANK_I) <= 3)
            expected.push_back(key);
    }
    EXPECT_EQ(hits, expected);
    EXPECT_FALSE(hits.empty());
}

TEST(CriterionText, ASingleTypedValueSearchesAsTheListEntryDoes)
{
    for (const auto& [criterion, text] :
        std::initializer_list<std::pair<SearchCriterion, const char*>> { { CRITERION_LEVEL, "60" },
            { CRITERION_CHEST_S, "0" }, { CRITERION_BOSS, "9" }, { CRITERION_WORD3, "世界" } }) {
        SCOPED_TRACE(text);
        SearchCriteria typed = everywhere();
        typed.accept(criterion, parseCriterionText(criterion, text).entries);
        SearchCriteria picked = everywhere();
        // findCriterionEntry gives the list position for the text, which is what choosing from the
        // window's list sets.
        picked.selection[criterion] = findCriterionEntry(criterion, text);
        EXPECT_EQ(search(typed), search(picked));
    }
}

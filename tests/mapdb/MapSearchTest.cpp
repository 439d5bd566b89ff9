/*
 * Covers the search side: parsing the seed-range text, the entries of each criterion's list and
 * how typed text finds them, and searchDatabase over a loaded database by class and seed range
 * with cancellation and summary text. The last test cross-checks every criterion against maps
 * regenerated from the slice keys. SearchCriteria holds a list index per criterion plus the
 * seed-range text. searchDatabase fills a hit vector of result keys in class-then-seed order,
 * which recordMatches must agree with key by key. Index 0 of every list is the empty entry, and an
 * index that is 0 or outside the list means any value.
 */
#include "TestSupport.h"

#include "mapdb/MapSearch.h"
#include "platform/TextCodec.h"

#include <map>

using namespace mapdb;

// The seed-range text in each of the forms the box accepts.

struct SeedRangeCase
{
    const char* text;
    std::uint32_t low;
    std::uint32_t high;
};

// gtest calls PrintTo to name a parameter in its output, so a failing case is shown by its quoted
// text.
void PrintTo(const SeedRangeCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class SeedRangeText : public ::testing::TestWithParam<SeedRangeCase>
{
};

// Parses the text and compares both ends of the resulting range with the case.
TEST_P(SeedRangeText, GivesItsRange)
{
    const SeedRange range = parseSeedRange(GetParam().text);
    EXPECT_EQ(range.low, GetParam().low);
    EXPECT_EQ(range.high, GetParam().high);
}

// The cases pin the rules: a missing low gives 0, a missing high gives FFFF, values above FFFF
// clamp to FFFF, a high below the low is raised to it, and a negative value becomes 0.
INSTANTIATE_TEST_SUITE_P(MapSearch, SeedRangeText,
    ::testing::Values(SeedRangeCase { "0000-FFFF", 0, 0xFFFF }, //
        SeedRangeCase { "0000-7FFF", 0, 0x7FFF }, //
        SeedRangeCase { "8000-FFFF", 0x8000, 0xFFFF }, //
        SeedRangeCase { "8000-", 0x8000, 0xFFFF }, // lo-
        SeedRangeCase { "-00FF", 0, 0xFF }, // -hi
        SeedRangeCase { "1234", 0x1234, 0x1234 }, // one seed
        SeedRangeCase { "FFFF-0000", 0xFFFF, 0xFFFF }, // high raised to low
        SeedRangeCase { "abc-xyz", 0xABC, 0xFFFF }, // a number, "-", no number
        SeedRangeCase { "xyz", 0, 0xFFFF }, // nothing readable
        SeedRangeCase { "", 0, 0xFFFF }, //
        SeedRangeCase { "12345", 0xFFFF, 0xFFFF }, // above FFFF
        SeedRangeCase { "10-12345", 0x10, 0xFFFF }, //
        SeedRangeCase { "-5-10", 0, 0x10 }, // a negative low becomes 0
        SeedRangeCase { "  20 - 30", 0x20, 0x20 }, // "-" must follow the number at once
        SeedRangeCase { " 20-  30", 0x20, 0x30 }, // the second number may have blanks
        SeedRangeCase { "0x10-0x20", 0x10, 0x20 }, // "%X" takes a 0x prefix
        SeedRangeCase { "1234zz", 0x1234, 0x1234 }, // reading stops at the first other character
        SeedRangeCase { "--5", 0, 0 }, // "-" then the number -5, raised to 0
        SeedRangeCase { "80000000", 0, 0 } // read into a signed int: negative, so 0
        ));

TEST(MapSearch, SeedRangeReadsAtMost255Characters)
{
    // 255 blanks plus "1234" is 259 characters. Only the first 255 are read, all of them blank, so
    // the defaults apply. With 254 blanks, the digit is the 255th character and is still read.
    const std::string text = std::string(255, ' ') + "1234";
    EXPECT_EQ(parseSeedRange(text).low, 0u);
    EXPECT_EQ(parseSeedRange(text).high, 0xFFFFu);
    EXPECT_EQ(parseSeedRange(std::string(254, ' ') + "5").low, 5u);
}

// The entries of the criteria lists, and how typed entries find them.

TEST(MapSearch, ComboListsStartWithTheEmptyEntry)
{
    // Each size includes the empty entry 0. Rank classes are 1 + 12, levels 1 + 99, flags
    // empty/無/有, and chest counts 1 + 16 for the counts 0 to 15 a nibble holds.
    const std::pair<SearchCriterion, std::size_t> sizes[]
        = { { CRITERION_RANK_CLASS, 13 }, { CRITERION_ENEMY_RANK, 10 }, { CRITERION_TERRAIN, 6 },
              { CRITERION_DEPTH, 16 }, { CRITERION_BOSS, 13 }, { CRITERION_WORD1, 17 }, { CRITERION_WORD2, 17 },
              { CRITERION_WORD3, 25 }, { CRITERION_LEVEL, 100 }, { CRITERION_NO_ENEMIES, 3 }, { CRITERION_ONLY_ONE, 3 },
              { CRITERION_REDUCED, 3 }, { CRITERION_CHEST_S, 17 }, { CRITERION_CHEST_I, 17 } };
    for (const auto& [criterion, size] : sizes) {
        const auto entries = criterionEntries(criterion);
        ASSERT_EQ(entries.size(), size) << criterion;
        EXPECT_EQ(entries[0], "");
    }
    // The list entries are offset from their values: depth entry 1 is "2" floors, and chest entry
    // 1 is the count "0".
    EXPECT_EQ(criterionEntries(CRITERION_RANK_CLASS)[1], "02");
    EXPECT_EQ(criterionEntries(CRITERION_RANK_CLASS)[12], "DD");
    EXPECT_EQ(criterionEntries(CRITERION_DEPTH)[1], "2");
    EXPECT_EQ(criterionEntries(CRITERION_DEPTH)[15], "16");
    EXPECT_EQ(criterionEntries(CRITERION_BOSS)[9], "9邪眼皇帝アウルート");
    EXPECT_EQ(criterionEntries(CRITERION_BOSS)[10], "A魔剣神レパルド");
    EXPECT_EQ(criterionEntries(CRITERION_BOSS)[12], "Cグレイナル");
    EXPECT_EQ(criterionEntries(CRITERION_TERRAIN)[5], "火山");
    EXPECT_EQ(criterionEntries(CRITERION_WORD1)[16], "大いなる");
    EXPECT_EQ(criterionEntries(CRITERION_WORD2)[1], "花の");
    EXPECT_EQ(criterionEntries(CRITERION_WORD3)[2], "地下道");
    EXPECT_EQ(criterionEntries(CRITERION_WORD3)[24], "じごく");
    EXPECT_EQ(criterionEntries(CRITERION_LEVEL)[99], "99");
    EXPECT_EQ(criterionEntries(CRITERION_REDUCED)[1], "無");
    EXPECT_EQ(criterionEntries(CRITERION_REDUCED)[2], "有");
    EXPECT_EQ(criterionEntries(CRITERION_CHEST_A)[1], "0");
    EXPECT_EQ(criterionEntries(CRITERION_CHEST_A)[16], "15");

    // Each criterion also carries its control id, its label and whether the box can be typed in.
    EXPECT_EQ(criterionInfo(CRITERION_CHEST_D).controlId, 1032);
    EXPECT_EQ(criterionInfo(CRITERION_ENEMY_RANK).label, "敵RANK");
    EXPECT_TRUE(criterionInfo(CRITERION_ENEMY_RANK).editable);
    EXPECT_FALSE(criterionInfo(CRITERION_DEPTH).editable);
}

TEST(MapSearch, EntriesAreFoundAsTheUserSpellsThem)
{
    // Typed text can match the entry's leading character alone and without regard to case ("a",
    // "dd"), the name without that character, or the full entry. Empty text gives 0 and anything
    // unmatched gives -1.
    EXPECT_EQ(findCriterionEntry(CRITERION_BOSS, "9"), 9);
    EXPECT_EQ(findCriterionEntry(CRITERION_BOSS, "a"), 10);
    EXPECT_EQ(findCriterionEntry(CRITERION_BOSS, "グレイナル"), 12);
    EXPECT_EQ(findCriterionEntry(CRITERION_BOSS, "1黒竜丸"), 1);
    EXPECT_EQ(findCriterionEntry(CRITERION_DEPTH, "16"), 15);
    // Count "2" is entry 3 because entry 1 is "0".
    EXPECT_EQ(findCriterionEntry(CRITERION_CHEST_S, "2"), 3);
    EXPECT_EQ(findCriterionEntry(CRITERION_CHEST_S, "0"), 1);
    EXPECT_EQ(findCriterionEntry(CRITERION_RANK_CLASS, "dd"), 12);
    EXPECT_EQ(findCriterionEntry(CRITERION_ONLY_ONE, "有"), 2);
    EXPECT_EQ(findCriterionEntry(CRITERION_DEPTH, ""), 0);
    EXPECT_EQ(findCriterionEntry(CRITERION_DEPTH, "17"), -1);
    // 0xB7 falls in class 9 but is not a listed entry, so it is not found.
    EXPECT_EQ(findCriterionEntry(CRITERION_RANK_CLASS, "B7"), -1);
}

// The scan over the database: which records it examines and which pass.

TEST(MapSearch, DefaultCriteriaListHalfOfEveryClass)
{
    // Marking an all-zero database as loaded lets the scan run without a file. Every record is
    // then zero.
    MapDatabase db;
    db.setLoaded(true);
    std::vector<std::uint32_t> hits;
    // 393216 = 12 * 32768, so the default range is seeds 0000 to 7FFF in each class. With no
    // selection, every record examined passes, and the hits come in class-then-seed order.
    const SearchOutcome outcome = searchDatabase(db, SearchCriteria {}, hits);
    EXPECT_TRUE(outcome.databaseLoaded);
    EXPECT_FALSE(outcome.cancelled);
    EXPECT_EQ(outcome.examined, 393216u);
    ASSERT_EQ(hits.size(), 393216u);
    EXPECT_EQ(hits.front(), makeResultKey(0, 0));
    EXPECT_EQ(hits[1], makeResultKey(0, 1));
    EXPECT_EQ(hits[32768], makeResultKey(1, 0));
    EXPECT_EQ(hits.back(), makeResultKey(11, 0x7FFF));
}

TEST(MapSearch, RankClassCriterionScansOneClass)
{
    MapDatabase db;
    db.setLoaded(true);
    SearchCriteria criteria;
    criteria.selection[CRITERION_RANK_CLASS] = findCriterionEntry(CRITERION_RANK_CLASS, "DD");
    criteria.seedRangeText = "0000-FFFF";
    std::vector<std::uint32_t> hits;
    EXPECT_EQ(searchDatabase(db, criteria, hits).examined, 65536u);
    EXPECT_EQ(hits.size(), 65536u);
    EXPECT_EQ(hits.front(), makeResultKey(11, 0));
}

TEST(MapSearch, NoSelectionAndIndexesOutsideTheListMeanAny)
{
    MapDatabase db;
    db.setLoaded(true);
    std::vector<std::uint32_t> hits;
    // The hits vector is reused across calls, so each search must replace its contents. "0-F"
    // gives 16 seeds in each of the 12 classes.
    for (int index : { -1, 0, 100, 1000, -7 }) {
        SearchCriteria criteria;
        criteria.seedRangeText = "0-F";
        criteria.selection.fill(index);
        searchDatabase(db, criteria, hits);
        EXPECT_EQ(hits.size(), 12u * 16u) << index;
    }
}

TEST(MapSearch, WithoutADatabaseNothingIsScanned)
{
    MapDatabase db;
    // Hits held from before are cleared even when nothing is scanned.
    std::vector<std::uint32_t> hits { 1, 2, 3 };
    const SearchOutcome outcome = searchDatabase(db, SearchCriteria {}, hits);
    EXPECT_FALSE(outcome.databaseLoaded);
    EXPECT_EQ(outcome.examined, 0u);
    EXPECT_TRUE(hits.empty());
    EXPECT_EQ(missingDatabaseText(), codec::toCp932("mapdata.binがありません。\n"));
}

TEST(MapSearch, CancelStopsBeforeTheNextRecord)
{
    MapDatabase db;
    db.setLoaded(true);
    std::stop_source stop;
    stop.request_stop();
    std::vector<std::uint32_t> hits;
    // A stop requested before the scan starts reports the search as cancelled with nothing
    // examined.
    const SearchOutcome outcome = searchDatabase(db, SearchCriteria {}, hits, stop.get_token());
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(outcome.examined, 0u);
    EXPECT_TRUE(hits.empty());
}

TEST(MapSearch, SummaryText)
{
    // Hits, records examined and milliseconds, with CRLF between the lines and a plain LF at the
    // end, in CP932.
    EXPECT_EQ(searchSummary(12, 393216, 3), codec::toCp932("12個/393216中\r\n検索時間 3ms\n"));
    EXPECT_EQ(searchSummary(0, 0, 0), codec::toCp932("0個/0中\r\n検索時間 0ms\n"));
}

// Every criterion on the slices of the database, checked against the generator: the hits
// must be exactly the keys whose regenerated map passes the criterion's test as the map
// itself states it.
namespace {

struct GeneratedKey
{
    std::uint32_t key;
    std::unique_ptr<TreasureMap> map;
};

// Regenerating maps is costly, so the function-local static is built once on first use and shared
// by every case. Its keys run in class-then-seed order, the same order as the search hits.
const std::vector<GeneratedKey>& generatedSlices()
{
    static const std::vector<GeneratedKey> keys = [] {
        std::vector<GeneratedKey> all;
        for (int rankClass : mapdbtest::SLICE_CLASSES) {
            for (std::uint32_t s = 0; s < mapdbtest::SLICE_SEED_COUNT; ++s) {
                const std::uint32_t seed = mapdbtest::SLICE_SEED_FIRST + s;
                all.push_back({ makeResultKey(rankClass, seed), mapdbtest::generateKey(rankClass, seed) });
            }
        }
        return all;
    }();
    return keys;
}

// Restates each criterion from the map's own fields. v is the list index, so depth v means v + 1
// floors, and flag index 2 ("有") means the flag is set.
bool mapPasses(const TreasureMap& m, SearchCriterion criterion, int v)
{
    switch (criterion) {
    case CRITERION_ENEMY_RANK:
        return m.enemyRank == v;
    case CRITERION_TERRAIN:
        return m.mapType == v;
    case CRITERION_DEPTH:
        return m.floorCount == v + 1;
    case CRITERION_BOSS:
        return m.boss == v;
    case CRITERION_WORD1:
        return m.word1 == v;
    case CRITERION_WORD2:
        return m.word2 == v;
    case CRITERION_WORD3:
        // Compares by the word's text, so any group and map type whose table entry is that word
        // passes. word3 and mapType are 1-based here.
        return criterionEntries(CRITERION_WORD3)[static_cast<std::size_t>(v)]
            == maptables::WORD3_WORDS[maptables::WORD3_INDEX[m.word3 - 1][m.mapType - 1]];
    case CRITERION_LEVEL:
        return m.level == v;
    case CRITERION_NO_ENEMIES:
        return ((m.mapFlags & FLOOR_NO_ENEMIES) != 0) == (v == 2);
    case CRITERION_ONLY_ONE:
        return ((m.mapFlags & FLOOR_ONLY_ONE) != 0) == (v == 2);
    case CRITERION_REDUCED:
        return ((m.mapFlags & FLOOR_REDUCED) != 0) == (v == 2);
    default: {
        // Chest criteria S, A, ..., I: chest rank 10 down to 1.
        const int chestRank = 10 - (criterion - CRITERION_CHEST_S);
        return m.chestCounts[static_cast<std::size_t>(chestRank - 1)] == v - 1;
    }
    }
}

struct CriteriaCase
{
    const char* name;
    std::vector<std::pair<SearchCriterion, int>> picks;
};

}

TEST(MapSearch, HitsAreTheRegeneratedMapsThatPass)
{
    const std::vector<CriteriaCase> cases = {
        { "enemy rank 9", { { CRITERION_ENEMY_RANK, 9 } } },
        { "terrain ice", { { CRITERION_TERRAIN, 3 } } },
        { "depth 16", { { CRITERION_DEPTH, 15 } } },
        { "boss 9", { { CRITERION_BOSS, 9 } } },
        { "word1", { { CRITERION_WORD1, 14 } } },
        { "word2", { { CRITERION_WORD2, 12 } } },
        { "word3 世界", { { CRITERION_WORD3, 19 } } },
        { "word3 洞くつ", { { CRITERION_WORD3, 1 } } },
        { "level 60", { { CRITERION_LEVEL, 60 } } },
        { "no enemies", { { CRITERION_NO_ENEMIES, 2 } } },
        { "no floor without enemies", { { CRITERION_NO_ENEMIES, 1 } } },
        { "only one", { { CRITERION_ONLY_ONE, 2 } } },
        { "reduced", { { CRITERION_REDUCED, 2 } } },
        { "S none", { { CRITERION_CHEST_S, 1 } } },
        { "S two", { { CRITERION_CHEST_S, 3 } } },
        { "A one", { { CRITERION_CHEST_A, 2 } } },
        { "B", { { CRITERION_CHEST_B, 2 } } },
        { "C", { { CRITERION_CHEST_C, 3 } } },
        { "D", { { CRITERION_CHEST_D, 4 } } },
        { "E", { { CRITERION_CHEST_E, 2 } } },
        { "F", { { CRITERION_CHEST_F, 1 } } },
        { "G", { { CRITERION_CHEST_G, 2 } } },
        { "H", { { CRITERION_CHEST_H, 1 } } },
        { "I", { { CRITERION_CHEST_I, 1 } } },
        { "depth 16 and boss 9 and S two",
            { { CRITERION_DEPTH, 15 }, { CRITERION_BOSS, 9 }, { CRITERION_CHEST_S, 3 } } },
        { "volcano without reduced floors", { { CRITERION_TERRAIN, 5 }, { CRITERION_REDUCED, 1 } } },
        { "everything at once",
            { { CRITERION_ENEMY_RANK, 9 }, { CRITERION_DEPTH, 15 }, { CRITERION_CHEST_S, 2 }, { CRITERION_CHEST_I, 1 },
                { CRITERION_ONLY_ONE, 1 } } },
    };
    // A shared database holding the records of the slice keys.
    const MapDatabase& db = mapdbtest::sliceDatabase();
    std::size_t casesWithHits = 0;
    for (const CriteriaCase& c : cases) {
        std::size_t found = 0;
        for (int rankClass : mapdbtest::SLICE_CLASSES) {
            SearchCriteria criteria;
            for (const auto& [criterion, v] : c.picks)
                criteria.selection[criterion] = v;
            // + 1 because entry 0 of the class list is the empty entry.
            criteria.selection[CRITERION_RANK_CLASS] = rankClass + 1;
            // The range must cover exactly the slice's seeds, since examined is compared with
            // SLICE_SEED_COUNT.
            criteria.seedRangeText = "C100-C2FF";
            std::vector<std::uint32_t> hits;
            const SearchOutcome outcome = searchDatabase(db, criteria, hits);
            EXPECT_EQ(outcome.examined, mapdbtest::SLICE_SEED_COUNT);

            std::vector<std::uint32_t> expected;
            for (const GeneratedKey& g : generatedSlices()) {
                if (keyClass(g.key) != rankClass)
                    continue;
                bool passes = true;
                for (const auto& [criterion, v] : c.picks)
                    passes = passes && mapPasses(*g.map, criterion, v);
                if (passes)
                    expected.push_back(g.key);
                // Checking recordMatches key by key points to the first key where the search and
                // the regenerated map disagree.
                EXPECT_EQ(recordMatches(db, g.key, criteria), passes) << c.name << " key " << std::hex << g.key;
            }
            EXPECT_EQ(hits, expected) << c.name << " in class " << rankClass;
            found += hits.size();
        }
        // A case counts only if it found at least one hit across all classes. A test that passes
        // with no hits proves little about that criterion.
        casesWithHits += found > 0 ? 1 : 0;
    }
    // The cases are chosen so that nearly all of them find something.
    EXPECT_GE(casesWithHits, cases.size() - 3);
}

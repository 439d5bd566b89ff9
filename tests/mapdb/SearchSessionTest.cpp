// The search session that the window, the command-line tool and the web app share: reading the
// boxes, the search, the sort clicks, the rows and the CSV, and the database kept in steps.

#include "mapdb/SearchSession.h"
#include "mapdb/CsvExport.h"
#include "platform/TextCodec.h"
#include "tests/mapdb/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

using namespace mapdb;

namespace {

// Every box blank (any value) but the given ones.
std::array<std::string, CRITERION_COUNT> texts(std::initializer_list<std::pair<SearchCriterion, const char*>> typed)
{
    // Value-initialised, so every box not named in typed holds an empty string, which readCriteria
    // reads as any value.
    std::array<std::string, CRITERION_COUNT> out {};
    // A criterion named twice keeps its last text.
    for (const auto& [criterion, text] : typed)
        out[static_cast<std::size_t>(criterion)] = text;
    return out;
}

// The entries of a numeric list whose number lies in [low, high], computed from the list itself.
EntrySet numbersBetween(SearchCriterion criterion, int low, int high)
{
    EntrySet set;
    const auto entries = criterionEntries(criterion);
    // Starts at index 1, so the list's first entry is never added; every later entry must be text
    // std::stoi can read, or it throws.
    for (std::size_t e = 1; e < entries.size(); ++e) {
        // The range is matched against the list's own texts, so the expectation follows the list
        // if its entries change.
        const int n = std::stoi(entries[e]);
        if (n >= low && n <= high)
            set.add(static_cast<int>(e));
    }
    return set;
}

// A clock that moves 7 ms at each reading after the first.
SearchSession::Clock steppingClock()
{
    // now is captured by copy and kept between calls by mutable: the first reading returns 1007
    // and the second 1014, so a search that reads the clock twice reports 7 ms.
    return [now = 1000LL]() mutable { return now += 7; };
}

}

TEST(SearchSession, TypedTextsReadAsTheBoxesReadThem)
{
    struct Case
    {
        SearchCriterion criterion;
        const char* text;
        EntrySet expected;
    };
    EntrySet bosses;
    // The expected sets come from looking each entry up by its list text, so "9,C" means exactly
    // those two entries and not a range.
    bosses.add(findCriterionEntry(CRITERION_BOSS, "9"));
    bosses.add(findCriterionEntry(CRITERION_BOSS, "C"));
    EntrySet terrains;
    terrains.add(findCriterionEntry(CRITERION_TERRAIN, "洞窟"));
    terrains.add(findCriterionEntry(CRITERION_TERRAIN, "遺跡"));
    // Open ends take the list's bounds: "90-" uses 1,000,000 as no upper limit, " -3 " is trimmed
    // and starts at 0, "2-" on the S chests stops at 15, "yes" is the single entry 2, and a blank
    // box gives an empty set.
    const Case cases[] = {
        { CRITERION_LEVEL, "90-99", numbersBetween(CRITERION_LEVEL, 90, 99) },
        { CRITERION_LEVEL, "90-", numbersBetween(CRITERION_LEVEL, 90, 1'000'000) },
        { CRITERION_DEPTH, " -3 ", numbersBetween(CRITERION_DEPTH, 0, 3) },
        { CRITERION_CHEST_S, "2-", numbersBetween(CRITERION_CHEST_S, 2, 15) },
        { CRITERION_BOSS, "9,C", bosses },
        { CRITERION_TERRAIN, "洞窟, 遺跡", terrains },
        { CRITERION_NO_ENEMIES, "yes", EntrySet::single(2) },
        { CRITERION_WORD1, "", EntrySet {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto typed = texts({ { c.criterion, c.text } });
        // The seed range text is passed through unchanged and kept in the criteria.
        const CriteriaReading reading = readCriteria(typed, "C100-C2FF");
        ASSERT_TRUE(reading.ok()) << reading.note();
        EXPECT_EQ(reading.criteria.accepted(c.criterion), c.expected);
        EXPECT_EQ(reading.criteria.seedRangeText, "C100-C2FF");
        // The other boxes mean any value.
        EXPECT_TRUE(
            reading.criteria.accepted(c.criterion == CRITERION_RANK_CLASS ? CRITERION_BOSS : CRITERION_RANK_CLASS)
                .empty());
    }
}

// Boxes typed together read each as it reads alone, the way the command-line option reads it.
TEST(SearchSession, BoxesTypedTogetherReadAsEachTextAlone)
{
    const std::pair<SearchCriterion, const char*> typed[] = {
        { CRITERION_LEVEL, "90-99" },
        { CRITERION_DEPTH, "14-" },
        { CRITERION_CHEST_S, "2-" },
        { CRITERION_ENEMY_RANK, "-3, 7" },
        { CRITERION_BOSS, "9,C" },
        { CRITERION_TERRAIN, "洞窟,遺跡" },
        { CRITERION_RANK_CLASS, "B5,DD" },
        { CRITERION_WORD3, "遺跡,じごく" },
        { CRITERION_REDUCED, "有" },
        { CRITERION_CHEST_D, "3" },
    };
    std::array<std::string, CRITERION_COUNT> boxes {};
    for (const auto& [criterion, text] : typed)
        boxes[static_cast<std::size_t>(criterion)] = text;
    const CriteriaReading reading = readCriteria(boxes, "0000-7FFF");
    ASSERT_TRUE(reading.ok()) << reading.note();
    for (const auto& [criterion, text] : typed) {
        SCOPED_TRACE(text);
        // parseCriterionText reads one box on its own; the combined reading must give the same
        // entries for each criterion.
        const CriterionText alone = parseCriterionText(criterion, text);
        ASSERT_EQ(alone.error, CriterionTextError::None);
        // Non-empty, so the comparison below cannot pass on two empty sets.
        EXPECT_FALSE(alone.entries.empty());
        EXPECT_EQ(reading.criteria.accepted(criterion), alone.entries);
    }
    // The boxes left alone mean any value.
    EXPECT_TRUE(reading.criteria.accepted(CRITERION_WORD1).empty());
}

TEST(SearchSession, AnEntryPickedFromTheListIsThatEntryAndTypedTextIsRead)
{
    struct Case
    {
        const char* text;
        int chosen;
        EntrySet expected;
    };
    // depths[3] is the list's own text for entry 3.
    const auto depths = criterionEntries(CRITERION_DEPTH);
    // chosen is the picked list index, or -1 when nothing was picked. A text edited after the
    // pick, "8-" with index 3, is read as typed and not as the pick.
    const Case cases[] = {
        { depths[3].c_str(), 3, EntrySet::single(3) }, // picked from the list
        { "", 0, EntrySet {} }, // the empty entry: any value
        { depths[3].c_str(), -1, EntrySet::single(3) }, // typed as the list shows it
        { "8-", 3, numbersBetween(CRITERION_DEPTH, 8, 1'000'000) }, // edited after picking
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // This form of readCriteria takes CriterionBox values, a text plus a chosen index, instead
        // of bare strings.
        std::array<CriterionBox, CRITERION_COUNT> boxes {};
        boxes[CRITERION_DEPTH] = { c.text, c.chosen };
        const CriteriaReading reading = readCriteria(boxes, "0000-7FFF");
        ASSERT_TRUE(reading.ok());
        EXPECT_EQ(reading.criteria.accepted(CRITERION_DEPTH), c.expected);
    }
}

TEST(SearchSession, BoxesThatCannotBeReadAreListedWithTheWindowsWordsAndNothingIsSearched)
{
    struct Case
    {
        SearchCriterion criterion;
        const char* text;
        CriterionTextError error;
        const char* message;
    };
    // Each case pairs one unreadable box with a readable DEPTH box, so exactly one problem is
    // expected, and its message names the box by its caption.
    const Case cases[] = {
        { CRITERION_CHEST_S, "20", CriterionTextError::UnknownEntry, "宝S：「20」は 0～15 のどれでもありません" },
        { CRITERION_LEVEL, "5-x", CriterionTextError::BadRange, "LV：「5-x」は範囲として読めません（a-b、a-、-b）" },
        { CRITERION_BOSS, "9,,C", CriterionTextError::EmptyItem, "ボス：「,」の前後に値がありません" },
        { CRITERION_WORD2, "ぬ", CriterionTextError::UnknownEntry, "地図名 2語目：「ぬ」は一覧にありません" },
    };
    const MapDatabase& db = mapdbtest::sliceDatabase();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SearchSession session(db, steppingClock());
        // Two rows are put on show before the search; the search is refused, so rowCount must
        // still be 2 afterwards.
        session.setKeys({ 0x8D07, 0x8E07 });
        const auto typed = texts({ { c.criterion, c.text }, { CRITERION_DEPTH, "8-" } });
        const SearchReply reply = session.search(readCriteria(typed, "0000-FFFF"));
        ASSERT_EQ(reply.problems.size(), 1u);
        EXPECT_EQ(reply.problems[0].criterion, c.criterion);
        EXPECT_EQ(reply.problems[0].error, c.error);
        EXPECT_EQ(reply.problems[0].message, c.message);
        // The reply note is the problem's message followed by a fixed sentence saying nothing was
        // searched.
        EXPECT_EQ(reply.note, std::string(c.message) + "。読めない条件があるので検索しませんでした。");
        EXPECT_TRUE(reply.summary.empty());
        EXPECT_EQ(session.rowCount(), 2u); // the results on show stay
    }
}

TEST(SearchSession, SearchListsEveryRecordThatPassesInScanOrderWithTheSummary)
{
    const MapDatabase& db = mapdbtest::sliceDatabase();
    SearchSession session(db, steppingClock());
    // The expected list below walks SLICE_CLASSES, so "8D" and "DD" must be the ranks of those two
    // classes; "-30,60-" is two ranges joined by a comma.
    const auto typed
        = texts({ { CRITERION_RANK_CLASS, "8D,DD" }, { CRITERION_LEVEL, "-30,60-" }, { CRITERION_DEPTH, "8-" } });
    const SearchReply reply = session.search(readCriteria(typed, "C100-C2FF"));
    ASSERT_TRUE(reply.databaseLoaded);
    // Plainly: every seed of the range of the two classes, in file order, by its fields.
    std::vector<std::uint32_t> expected;
    for (const int rankClass : mapdbtest::SLICE_CLASSES) {
        for (std::uint32_t seed = 0xC100; seed <= 0xC2FF; ++seed) {
            // A key holds the seed above the low 8 bits and the class in them: seed 0xC2FE of
            // class 7 gives 0xC2FE07.
            const std::uint32_t key = (seed << 8) | static_cast<std::uint32_t>(rankClass);
            const std::uint32_t level = db.FieldValue(key, FIELD_LEVEL);
            // The level must lie in either range, and the floor count stands in for the depth
            // box's "8-".
            if ((level <= 30 || level >= 60) && db.FieldValue(key, FIELD_FLOOR_COUNT) >= 8)
                expected.push_back(key);
        }
    }
    ASSERT_FALSE(expected.empty());
    // The session's keys must match in content and in order: classes in SLICE_CLASSES order, seeds
    // ascending.
    EXPECT_EQ(std::vector<std::uint32_t>(session.keys().begin(), session.keys().end()), expected);
    EXPECT_EQ(reply.hits, expected.size());
    // The stepping clock puts 7 ms between the two readings. The summary is CP932 text, decoded
    // here, with CR LF after the count line and a bare LF at the end.
    EXPECT_EQ(reply.elapsedMs, 7);
    EXPECT_EQ(codec::fromCp932(reply.summary),
        std::to_string(expected.size()) + "個/" + std::to_string(reply.examined) + "中\r\n検索時間 7ms\n");
    EXPECT_TRUE(reply.note.empty());
}

TEST(SearchSession, WithoutADatabaseTheSummarySaysItIsMissing)
{
    const MapDatabase empty;
    SearchSession session(empty, steppingClock());
    // A default-constructed database is not loaded, and an empty span of box texts reads as every
    // box blank.
    const SearchReply reply = session.search(readCriteria(std::span<const std::string> {}, "0000-7FFF"));
    EXPECT_FALSE(reply.databaseLoaded);
    EXPECT_EQ(codec::fromCp932(reply.summary), "mapdata.binがありません。\n");
    EXPECT_EQ(session.rowCount(), 0u);
}

TEST(SearchSession, SortClicksAlternateDirectionsAndKeepEarlierOrdersForTies)
{
    const MapDatabase& db = mapdbtest::sliceDatabase();
    // Constructed without a clock, since this test checks no times.
    SearchSession session(db);
    session.search(readCriteria(texts({ { CRITERION_RANK_CLASS, "8D" } }), "C100-C1FF"));
    // The scan order is kept so the last check can see that a new search restores it.
    const std::vector<std::uint32_t> scan(session.keys().begin(), session.keys().end());
    ASSERT_GT(scan.size(), 10u);
    struct Click
    {
        int column;
        int direction;
    };
    // LV up, then depth up (levels order the ties), then depth down.
    const Click clicks[] = { { COLUMN_LEVEL, SortState::ASCENDING }, { COLUMN_DEPTH, SortState::ASCENDING },
        { COLUMN_DEPTH, SortState::DESCENDING } };
    // The expected order replays each click with std::stable_sort on the previous order, so ties
    // keep the order the earlier sort left them in.
    std::vector<std::uint32_t> expected = scan;
    for (const Click& click : clicks) {
        // The first click on a column sorts ascending and a second click on the same column sorts
        // descending; sort returns the new direction.
        EXPECT_EQ(session.sort(click.column), click.direction);
        EXPECT_EQ(session.direction(click.column), click.direction);
        // A column's sort key is the database field named by its fieldCode in resultColumns.
        const int field = resultColumns()[static_cast<std::size_t>(click.column)].fieldCode;
        std::stable_sort(expected.begin(), expected.end(), [&](std::uint32_t a, std::uint32_t b) {
            return click.direction == SortState::ASCENDING ? db.FieldValue(a, field) < db.FieldValue(b, field)
                                                           : db.FieldValue(a, field) > db.FieldValue(b, field);
        });
        EXPECT_EQ(std::vector<std::uint32_t>(session.keys().begin(), session.keys().end()), expected);
    }
    // Column numbers outside 0 to RESULT_COLUMN_COUNT - 1 are refused, and sort returns 0 for
    // them.
    EXPECT_EQ(session.sort(RESULT_COLUMN_COUNT), 0);
    EXPECT_EQ(session.sort(-1), 0);
    // A new search starts the directions afresh.
    session.search(readCriteria(texts({ { CRITERION_RANK_CLASS, "8D" } }), "C100-C1FF"));
    // The depth column still reports DESCENDING after the new search, while the rows are back in
    // scan order.
    EXPECT_EQ(session.direction(COLUMN_DEPTH), SortState::DESCENDING);
    EXPECT_EQ(std::vector<std::uint32_t>(session.keys().begin(), session.keys().end()), scan);
}

TEST(SearchSession, RowsAndTheCsvOfTheChosenRowsAreTheListsCells)
{
    const MapDatabase& db = mapdbtest::sliceDatabase();
    SearchSession session(db);
    session.search(readCriteria(texts({ { CRITERION_RANK_CLASS, "8D" } }), "C2F0-C2FF"));
    // C2F0-C2FF is 16 seeds, and each must give one row of class 8D.
    ASSERT_EQ(session.rowCount(), 16u);
    const std::vector<std::uint32_t> keys(session.keys().begin(), session.keys().end());
    std::string firstRow;
    // A row's text is its cells joined by tabs in column order, with no tab before column 0.
    for (int column = 0; column < RESULT_COLUMN_COUNT; ++column)
        firstRow += (column ? "\t" : "") + cellText(db, keys[0], column);
    EXPECT_EQ(session.rowsText(0, 1), firstRow);
    // Asking for 9 rows from row 15 gets only the last row, so no newline appears.
    EXPECT_EQ(session.rowsText(15, 9).find('\n'), std::string::npos); // cut at the last row

    struct Case
    {
        std::vector<std::uint32_t> chosen; // rows as the player picked them
        std::vector<std::uint32_t> listed; // rows the CSV holds, in list order
    };
    // Picks in any order, or with repeats, give the CSV in list order without repeats. With no
    // picks, csv() exports every row, while saveCsv writes csvText of an empty key list.
    const Case cases[] = {
        { { 4, 2, 3, 9 }, { 2, 3, 4, 9 } },
        { { 0, 0, 15 }, { 0, 15 } },
        { {}, {} },
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> listedKeys;
        for (const std::uint32_t row : c.listed)
            listedKeys.push_back(keys[row]);
        // rowRangesOf turns picked row numbers into the RowRange values that csv and saveCsv read.
        const auto ranges = rowRangesOf(c.chosen);
        EXPECT_EQ(session.csv(ranges, CsvEncoding::ShiftJisCrLf),
            ranges.empty() ? csvText(db, keys) : csvText(db, listedKeys));
        mapdbtest::TempDir dir;
        // The saved file holds the same bytes as csvText, with the Shift JIS CR LF form.
        ASSERT_TRUE(session.saveCsv(dir / "chosen.csv", ranges));
        EXPECT_EQ(mapdbtest::readFile(dir / "chosen.csv"), csvText(db, listedKeys));
    }
    // The UTF-8 form has no CR, and its header holds 地図名 as UTF-8 text.
    const std::string utf8 = session.csv({}, CsvEncoding::Utf8Lf);
    EXPECT_EQ(utf8.find('\r'), std::string::npos);
    EXPECT_NE(utf8.find("地図名"), std::string::npos);
}

// A double-click computes the topmost chosen row's map, read back from the row's own cells,
// whatever order the rows were chosen in.
TEST(SearchSession, TheFirstChosenRowGivesTheMapToCompute)
{
    const MapDatabase& db = mapdbtest::sliceDatabase();
    SearchSession session(db);
    session.search(readCriteria(texts({ { CRITERION_RANK_CLASS, "8D" } }), "C100-C1FF"));
    // At least 42 rows, so row 40 exists; sorting by level makes row numbers differ from the scan
    // order.
    ASSERT_GT(session.rowCount(), 41u);
    (void)session.sort(COLUMN_LEVEL);
    struct Case
    {
        std::vector<std::uint32_t> chosen;
        int row; // -1: nothing to compute
    };
    // {40, 12} gives row 12, the topmost; no rows, or a row past the end such as 100000, gives no
    // map.
    const Case cases[] = { { { 40, 12 }, 12 }, { { 7 }, 7 }, { {}, -1 }, { { 100000 }, -1 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const auto ranges = rowRangesOf(c.chosen);
        const std::optional<RowMap> map = session.firstChosenMap(ranges);
        ASSERT_EQ(map.has_value(), c.row >= 0);
        if (!map)
            continue;
        // keySeed takes the seed back out of the row's key, and the expected text is four
        // upper-case hex digits: seed 0xC1A0 gives "C1A0".
        const std::uint32_t seed = keySeed(session.keyAt(static_cast<std::uint32_t>(c.row)));
        char seedText[8];
        std::snprintf(seedText, sizeof seedText, "%04X", static_cast<unsigned>(seed));
        // rank and seed are the row's cell texts, while key holds them parsed: rank 0x8D with
        // rankValid set, and the seed as a number.
        EXPECT_EQ(map->rank, "8D");
        EXPECT_EQ(map->seed, seedText);
        EXPECT_TRUE(map->key.rankValid);
        EXPECT_EQ(map->key.rank, 0x8D);
        EXPECT_EQ(map->key.seed, seed);
    }
}

TEST(SearchSession, SortColumnsAreReadAsNumbersOrHeadingsOnlyOneColumnHas)
{
    struct Case
    {
        const char* text;
        int column; // -1: not read
        const char* problem;
    };
    // A column is a number from 0 to 25, trimmed of spaces, or a heading only one column has. A
    // heading shared by columns 1 and 11 is refused with a note naming both.
    const Case cases[] = {
        { "10", 10, "" },
        { " 25 ", 25, "" },
        { "0", 0, "" },
        { "LV", 10, "" },
        { "地図名", 2, "" },
        { "ｵﾝﾘｰﾓﾝｽﾀｰ", 25, "" },
        { "26", -1, "26 is out of range 0..25" },
        { "S", -1, "\"S\" heads several columns (1, 11); give the column number" },
        { "x", -1, "\"x\" is neither a column number 0..25 nor a column heading" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // column is empty whenever problem is set, so value_or(-1) stands for not read.
        const SortColumnReading reading = readSortColumn(c.text);
        EXPECT_EQ(reading.column.value_or(-1), c.column);
        EXPECT_EQ(reading.problem, c.problem);
    }
    // unreadSortNote joins the unread items with ", " after a fixed prefix, and gives an empty
    // string when there are none.
    const std::vector<std::string> unread = { "99", "x" };
    EXPECT_EQ(unreadSortNote(unread), "並べ替えの列が読めません: 99, x");
    EXPECT_EQ(unreadSortNote({}), "");
}

TEST(SearchSession, ALinksSortItemsAreFollowedAsFarAsTheyCanBeRead)
{
    struct Case
    {
        std::vector<std::string> items;
        std::vector<int> columns;
        const char* note;
    };
    // Blank and whitespace-only items are skipped without a note. Readable items are kept even
    // when repeated, and unreadable ones are listed in the note in their given order.
    const Case cases[] = {
        { { "10", "LV", "2" }, { 10, 10, 2 }, "" },
        { { "", " ", "\t", "3" }, { 3 }, "" },
        { { "10", "x", "99", "S" }, { 10 }, "並べ替えの列が読めません: x, 99, S" },
        { {}, {}, "" },
    };
    for (const Case& c : cases) {
        const SortItemsReading reading = readSortItems(c.items);
        EXPECT_EQ(reading.columns, c.columns);
        EXPECT_EQ(reading.note, c.note);
    }
}

TEST(SearchSession, OptionNamesCaptionsAndSeedRanges)
{
    // Index c holds the option name of criterion c, in SearchCriterion order.
    const char* const names[] = { "rank", "enemy-rank", "terrain", "depth", "boss", "word1", "word2", "word3", "level",
        "no-enemies", "only-one", "reduced", "s-chests", "a-chests", "b-chests", "c-chests", "d-chests", "e-chests",
        "f-chests", "g-chests", "h-chests", "i-chests" };
    for (int c = 0; c < CRITERION_COUNT; ++c)
        EXPECT_EQ(criterionOptionName(static_cast<SearchCriterion>(c)), names[c]);
    EXPECT_EQ(criterionCaption(CRITERION_WORD2), "名2");
    EXPECT_EQ(criterionCaption(CRITERION_WORD3), "名3");
    EXPECT_EQ(criterionCaption(CRITERION_CHEST_S), "宝S");
    EXPECT_EQ(defaultSeedRangeText(), "0000-7FFF");
    EXPECT_EQ(everySeedRangeText(), "0000-FFFF");
}

TEST(SearchSession, ADatabaseBuiltInStepsIsTheBuildersAndAStoredCopyIsCheckedBeforeUse)
{
    MapDatabase built;
    for (const std::uint32_t seed : { 0x0000u, 0x3CA2u, 0x7FFFu, 0xBEEFu, 0xFFFFu })
        EXPECT_EQ(buildDatabaseSeeds(built, seed, seed + 1), MAPDB_CLASS_COUNT);
    for (int rankClass : { 0, 7, 11 }) {
        const auto map = mapdbtest::generateKey(rankClass, 0x3CA2);
        const MapRecord expected = makeMapRecord(*map);
        // Records are compared byte for byte with makeMapRecord of a map generated directly.
        EXPECT_EQ(std::memcmp(&built.RecordAt(rankClass, 0x3CA2), &expected, sizeof expected), 0);
    }
    EXPECT_EQ(buildDatabaseSeeds(built, 0xFFFF, 0x10005), MAPDB_CLASS_COUNT); // never past the last seed
    EXPECT_TRUE(databaseMatchesSamples(built));

    const auto bytes = built.bytes();
    // The whole database as bytes, copied into a string so single bytes can be changed below.
    std::string image(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    MapDatabase kept;
    // An image one byte short is refused and leaves the database unloaded.
    EXPECT_FALSE(adoptDatabaseImage(kept, std::string_view(image).substr(1)));
    EXPECT_FALSE(kept.isLoaded());
    ASSERT_TRUE(adoptDatabaseImage(kept, image));
    EXPECT_TRUE(kept.isLoaded());
    EXPECT_TRUE(databaseMatchesSamples(kept));
    // One changed byte of a sampled record and the copy is not trusted.
    image[recordIndex(5, 0xBEEF) * sizeof(MapRecord) + 3] ^= 0x40;
    ASSERT_TRUE(adoptDatabaseImage(kept, image));
    EXPECT_FALSE(databaseMatchesSamples(kept));
}

// Slices built apart (as the browser's workers build them) and placed in any order give the
// records the generator gives, each at its key's place in the file.
TEST(SearchSession, SlicesBuiltApartJoinIntoTheDatabasesRecords)
{
    struct Slice
    {
        std::uint32_t begin;
        std::uint32_t end;
    };
    // The slices are listed out of order, and the last one ends at 0x10000, just past the last
    // seed.
    const Slice slices[] = { { 0x3CA5, 0x3CA9 }, { 0x3CA0, 0x3CA5 }, { 0xFFFE, 0x10000 } };
    MapDatabase joined;
    for (const Slice& s : slices) {
        const std::string slice = buildDatabaseSlice(s.begin, s.end);
        // A slice holds (end - begin) seeds for every class: the first slice is 4 seeds times
        // MAPDB_CLASS_COUNT records of sizeof(MapRecord) bytes.
        ASSERT_EQ(slice.size(), (s.end - s.begin) * MAPDB_CLASS_COUNT * sizeof(MapRecord));
        // A slice one byte short is refused before the full slice is placed.
        EXPECT_FALSE(placeDatabaseSlice(joined, s.begin, s.end, std::string_view(slice).substr(1)));
        ASSERT_TRUE(placeDatabaseSlice(joined, s.begin, s.end, slice));
    }
    for (const Slice& s : slices) {
        for (std::uint32_t seed = s.begin; seed < s.end; ++seed) {
            for (int rankClass = 0; rankClass < MAPDB_CLASS_COUNT; ++rankClass) {
                const auto map = mapdbtest::generateKey(rankClass, seed);
                const MapRecord expected = makeMapRecord(*map);
                // The file's bytes at class * 65536 + seed, records of 17 bytes.
                const std::uint8_t* at = joined.bytes().data() + (rankClass * 0x10000 + seed) * 17;
                EXPECT_EQ(std::memcmp(at, &expected, sizeof expected), 0) << rankClass << " " << seed;
            }
        }
    }
    // Seeds past the last, or a slice of another range, are refused.
    EXPECT_EQ(buildDatabaseSlice(0x10000, 0x10002), "");
    // A range ending past 0x10000 is refused even though the bytes fit two seeds of 12 records of
    // 17 bytes.
    EXPECT_FALSE(placeDatabaseSlice(joined, 0xFFFF, 0x10001, std::string(2 * 12 * 17, '\0')));
    // An empty range is refused.
    EXPECT_FALSE(placeDatabaseSlice(joined, 5, 5, ""));
}

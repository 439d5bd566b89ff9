/*
 * Covers the result list: the 26 column headings and widths, the text of every cell against the
 * map regenerated for its key, and the cells of an all-zero record. Also checks the packed sort
 * value of the name column and how sortKeys orders keys. Each click on a column flips that
 * column's direction in SortState and stably re-sorts the keys by sortValue, so earlier orders
 * survive among equal values. Cell texts come back in CP932 and are converted to UTF-8 before
 * comparing with the tables.
 */
#include "TestSupport.h"

#include "mapdb/MapSearch.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <numeric>

using namespace mapdb;

namespace {

// Cells and headings are CP932; converting them to UTF-8 lets them be compared with the tables'
// strings.
std::string utf8(const std::string& cp932) { return codec::fromCp932(cp932); }

// Keys of every slice class, in class-then-seed order.
std::vector<std::uint32_t> sliceKeys()
{
    std::vector<std::uint32_t> keys;
    for (int rankClass : mapdbtest::SLICE_CLASSES) {
        for (std::uint32_t s = 0; s < mapdbtest::SLICE_SEED_COUNT; ++s)
            keys.push_back(makeResultKey(rankClass, mapdbtest::SLICE_SEED_FIRST + s));
    }
    return keys;
}

}

TEST(ResultList, ColumnsHeadingsAndWidths)
{
    // columnHeading returns the heading in CP932 and an empty string past the last column.
    const auto columns = resultColumns();
    ASSERT_EQ(columns.size(), 26u);
    const char* headings[26] = { "R", "S", "地図名", "ボス", "地形", "敵", "深", "名1", "名2", "名3", "LV", "S", "A",
        "B", "C", "D", "E", "F", "G", "H", "I", "宝", "敵無", "ｵﾝﾘｰ", "敵減", "ｵﾝﾘｰﾓﾝｽﾀｰ" };
    const int widths[26]
        = { 20, 40, 160, 130, 40, 25, 25, 60, 50, 50, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 40, 40, 40, 40, 130 };
    for (int c = 0; c < 26; ++c) {
        EXPECT_EQ(columns[static_cast<std::size_t>(c)].heading, headings[c]);
        EXPECT_EQ(columns[static_cast<std::size_t>(c)].width, widths[c]);
        EXPECT_EQ(columnHeading(c), codec::toCp932(headings[c]));
    }
    EXPECT_EQ(columnHeading(26), "");
}

// Every cell of the slices against the regenerated map.
TEST(ResultList, CellsShowTheRegeneratedMap)
{
    const MapDatabase& db = mapdbtest::sliceDatabase();
    for (const std::uint32_t key : sliceKeys()) {
        const auto map = mapdbtest::generateKey(keyClass(key), keySeed(key));
        const TreasureMap& m = *map;
        auto cell = [&](int column) { return cellText(db, key, column); };
        SCOPED_TRACE(cell(0) + "/" + cell(1));
        char text[16];
        // Column 0 shows the first rank byte of the key's class as two hex digits, and column 1
        // shows the seed as four.
        std::snprintf(text, sizeof text, "%02X", maptables::RANK_CLASS_FIRST[keyClass(key)]);
        EXPECT_EQ(cell(0), text);
        std::snprintf(text, sizeof text, "%04X", keySeed(key));
        EXPECT_EQ(cell(1), text);
        EXPECT_EQ(cell(2), m.name); // the name the header generation gives
        EXPECT_EQ(utf8(cell(3)), criterionEntries(CRITERION_BOSS)[m.boss]);
        EXPECT_EQ(utf8(cell(4)), maptables::MAP_TYPE_NAMES[m.mapType]);
        EXPECT_EQ(cell(5), std::to_string(m.enemyRank));
        EXPECT_EQ(cell(6), std::to_string(m.floorCount));
        EXPECT_EQ(utf8(cell(7)), maptables::WORD1_NAMES[m.word1]);
        EXPECT_EQ(utf8(cell(8)), maptables::WORD2_NAMES[m.word2]);
        EXPECT_EQ(utf8(cell(9)), maptables::WORD3_WORDS[maptables::WORD3_INDEX[m.word3 - 1][m.mapType - 1]]);
        EXPECT_EQ(cell(10), std::to_string(m.level));
        int total = 0;
        for (int c = 11; c <= 20; ++c) {
            // Columns 11 to 20 run S down to I: column 11 reads index 9 (S) and column 20 reads
            // index 0 (I).
            const int count = m.chestCounts[static_cast<std::size_t>(20 - c)]; // S .. I
            EXPECT_EQ(cell(c), std::to_string(count)) << "column " << c;
            total += count;
        }
        EXPECT_EQ(cell(21), std::to_string(total));
        EXPECT_EQ(utf8(cell(22)), (m.mapFlags & FLOOR_NO_ENEMIES) ? "有" : "無");
        EXPECT_EQ(utf8(cell(23)), (m.mapFlags & FLOOR_ONLY_ONE) ? "有" : "無");
        EXPECT_EQ(utf8(cell(24)), (m.mapFlags & FLOOR_REDUCED) ? "有" : "無");
        // The cell is empty when there is no single monster.
        EXPECT_EQ(cell(25), m.singleMonster ? std::string(maptables::monsterName(m.singleMonster)) : "");
    }
}

TEST(ResultList, AllZeroRecordShowsEmptyNames)
{
    MapDatabase db;
    const std::uint32_t key = makeResultKey(4, 0x00AB);
    // A zero word or map type lies outside the name tables, so those cells are empty, while the
    // numbers read 0 and the flags 無. Class 12 is outside the database and gives an empty cell.
    const std::string expected[26] = { "51", "00AB", "", "", "", "0", "0", "", "", "", "0", "0", "0", "0", "0", "0",
        "0", "0", "0", "0", "0", "0", codec::toCp932("無"), codec::toCp932("無"), codec::toCp932("無"), "" };
    for (int c = 0; c < 26; ++c)
        EXPECT_EQ(cellText(db, key, c), expected[c]) << "column " << c;
    EXPECT_EQ(cellText(db, key, 26), "");
    EXPECT_EQ(cellText(db, makeResultKey(12, 0), 0), "");
}

TEST(ResultList, NameColumnSortsByWordsAndLevel)
{
    const MapDatabase& db = mapdbtest::sliceDatabase();
    for (const std::uint32_t key : sliceKeys()) {
        const MapRecord& r = *db.recordOfKey(key);
        // word1 goes in the top byte, then word2, then the third-word index, with the level in the
        // low byte. Comparing these integers therefore orders maps by word1 first and by level
        // last.
        const std::uint32_t expected = (static_cast<std::uint32_t>(r.word1) << 24) | (r.word2 << 16)
            | (static_cast<std::uint32_t>(word3Index(r.word3, r.mapType)) << 8) | r.level;
        ASSERT_EQ(sortValue(db, key, NAME_COLUMN), expected);
    }
}

TEST(ResultList, TwoClicksSortAscendingThenDescending)
{
    const MapDatabase& db = mapdbtest::sliceDatabase();
    std::vector<std::uint32_t> keys = sliceKeys();
    // Every column starts out DESCENDING, so the first click flips it to ascending and the second
    // back to descending. sortKeys returns the new direction.
    SortState state;
    const int LV = 10;
    EXPECT_EQ(sortKeys(keys, db, LV, state), SortState::ASCENDING);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end(),
        [&](std::uint32_t a, std::uint32_t b) { return sortValue(db, a, LV) < sortValue(db, b, LV); }));
    EXPECT_EQ(sortKeys(keys, db, LV, state), SortState::DESCENDING);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end(),
        [&](std::uint32_t a, std::uint32_t b) { return sortValue(db, a, LV) > sortValue(db, b, LV); }));
    EXPECT_EQ(state.direction[LV], SortState::DESCENDING);
    EXPECT_EQ(state.direction[0], SortState::DESCENDING); // untouched columns keep theirs
}

// Clicking "S" (seed) and then "LV" gives the maps by level, equal levels in seed order.
TEST(ResultList, SortIsStableAcrossClicks)
{
    const MapDatabase& db = mapdbtest::sliceDatabase();
    std::vector<std::uint32_t> keys = sliceKeys();
    // Reversing first gives the seed sort real work and makes the stability check meaningful.
    std::reverse(keys.begin(), keys.end());
    SortState state;
    sortKeys(keys, db, 1, state);
    sortKeys(keys, db, 10, state);
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const auto levelA = db.FieldValue(keys[i - 1], FIELD_LEVEL);
        const auto levelB = db.FieldValue(keys[i], FIELD_LEVEL);
        ASSERT_LE(levelA, levelB);
        if (levelA == levelB) {
            ASSERT_LE(keySeed(keys[i - 1]), keySeed(keys[i]));
        }
    }
}

// Every column in both directions after a shuffle, against std::stable_sort.
TEST(ResultList, EveryColumnSortsLikeAStableSort)
{
    const MapDatabase& db = mapdbtest::sliceDatabase();
    std::vector<std::uint32_t> keys = sliceKeys();
    // A fixed linear congruential sequence drives a Fisher–Yates shuffle, so the order, and any
    // failure, repeats from run to run. Shifting by 8 drops the weak low bits.
    std::uint32_t mix = 12345;
    for (std::size_t i = keys.size() - 1; i > 0; --i) {
        mix = mix * 1103515245u + 12345u;
        std::swap(keys[i], keys[(mix >> 8) % (i + 1)]);
    }
    SortState state;
    // The first pass sorts every column ascending and the second every column descending. Each
    // sort starts from the order the previous column left, so stability is checked on varied
    // input.
    for (int click = 0; click < 2; ++click) {
        for (int column = 0; column < RESULT_COLUMN_COUNT; ++column) {
            std::vector<std::uint32_t> expected = keys;
            // The expected direction is the opposite of the one stored, because each click flips
            // it.
            const bool ascending = state.direction[static_cast<std::size_t>(column)] == SortState::DESCENDING;
            std::stable_sort(expected.begin(), expected.end(), [&](std::uint32_t a, std::uint32_t b) {
                return ascending ? sortValue(db, a, column) < sortValue(db, b, column)
                                 : sortValue(db, a, column) > sortValue(db, b, column);
            });
            sortKeys(keys, db, column, state);
            ASSERT_EQ(keys, expected) << "column " << column << " click " << click;
        }
    }
}

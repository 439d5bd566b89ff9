#pragma once

#include "mapdb/EntrySet.h"
#include "mapdb/QueryControls.h"
#include "platform/StopFlag.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class MapDatabase;

namespace mapdb {

// The 22 search criteria, one per combo box of the query dialog, in the order the
// dialog lists them.
enum SearchCriterion : int
{
    CRITERION_RANK_CLASS, // 1011 "RANK": only class v - 1 is scanned
    CRITERION_ENEMY_RANK, // 1007 "敵RANK"
    CRITERION_TERRAIN, // 1008 "地形" (map type)
    CRITERION_DEPTH, // 1009 "深さ" (floor count = v + 1)
    CRITERION_BOSS, // 1012 "ボス"
    CRITERION_WORD1, // 1014 "地図名"
    CRITERION_WORD2, // 1015
    CRITERION_WORD3, // 1019 (index in the 24 third words)
    CRITERION_LEVEL, // 1018 "LV"
    CRITERION_NO_ENEMIES, // 1020 "敵無": 無 / 有
    CRITERION_ONLY_ONE, // 1021 "ｵﾝﾘｰ"
    CRITERION_REDUCED, // 1022 "敵減"
    CRITERION_CHEST_S, // 1010 "宝S": count = v - 1
    CRITERION_CHEST_A, // 1025
    CRITERION_CHEST_B, // 1026
    CRITERION_CHEST_C, // 1027
    CRITERION_CHEST_D, // 1032
    CRITERION_CHEST_E, // 1028
    CRITERION_CHEST_F, // 1029
    CRITERION_CHEST_G, // 1030
    CRITERION_CHEST_H, // 1031
    CRITERION_CHEST_I, // 1033
    CRITERION_COUNT
};

struct CriterionInfo
{
    ControlId controlId; // the dialog's control id
    std::string_view label; // UTF-8; empty for the unlabelled word boxes
    bool editable; // an editable drop-down in the dialog's template (the others are drop-down lists)
    bool numeric; // its entries are decimal numbers, so typed text may give ranges of them
};

const CriterionInfo& criterionInfo(SearchCriterion criterion);

// The criterion read from a control; nullopt for the controls that are no criterion.
std::optional<SearchCriterion> criterionOfControl(ControlId id);

// Entries of the criterion's combo box in UTF-8, the empty "any" entry first, so that the
// position in this list is the combo index the search reads.
std::span<const std::string> criterionEntries(SearchCriterion criterion);

// Combo index of an entry given as the user spells it (UTF-8): the entry text itself;
// for the boss also its index digit alone ("9", "A") or its name alone. -1 when no
// entry matches; "" gives 0 (any).
[[nodiscard]] int findCriterionEntry(SearchCriterion criterion, std::string_view text);

// The seed-range box 1023: its entries, and the one selected at start ("0000-7FFF").
inline constexpr std::array<std::string_view, 3> SEED_RANGE_ENTRIES = { "0000-FFFF", "0000-7FFF", "8000-FFFF" };
inline constexpr int SEED_RANGE_DEFAULT_ENTRY = 1;
inline constexpr int SEED_RANGE_CONTROL_ID = CONTROL_SEED_RANGE;
inline constexpr std::string_view SEED_RANGE_LABEL = "SEED";

struct SeedRange
{
    std::uint32_t low = 0;
    std::uint32_t high = 0xFFFF;
};

// Reads the seed-range text (at most 255 bytes count) in its five forms: "lo-hi", "-hi",
// "lo-", "seed", anything else the whole range; numbers in the manner of "%X". Then
// clamps to 0..FFFF and raises high to low.
SeedRange parseSeedRange(std::string_view text);

// What the user picked: a combo index per criterion (-1 no selection and 0 the empty
// entry both mean any value; an index beyond the list also counts as any), several entries
// at once for criteria given as typed ranges or lists, and the typed text of the seed-range
// box.
struct SearchCriteria
{
    std::array<int, CRITERION_COUNT> selection;
    // Entries a criterion accepts when its selection means any value (an empty set: any).
    std::array<EntrySet, CRITERION_COUNT> entries {};
    std::string seedRangeText { SEED_RANGE_ENTRIES[SEED_RANGE_DEFAULT_ENTRY] };

    SearchCriteria() { selection.fill(-1); }

    // The criterion accepts exactly these entries (an empty set: any value).
    void accept(SearchCriterion criterion, const EntrySet& accepted)
    {
        selection[static_cast<std::size_t>(criterion)] = -1;
        entries[static_cast<std::size_t>(criterion)] = accepted;
    }

    // The entries the criterion accepts, whichever way they were given; empty for any.
    EntrySet accepted(SearchCriterion criterion) const;
};

struct SearchOutcome
{
    std::uint32_t examined = 0; // records looked at
    bool databaseLoaded = false; // false: nothing was scanned
    bool cancelled = false;
};

// Scans the in-memory database in file order (class, then seed) and puts the result key
// ((seed << 8) | class) of every record that passes all criteria into hits, which is
// cleared first and given room for every key, so the scan itself never allocates.
// The stop flag is read before every record; once a stop is requested the scan ends and
// keeps the hits found so far (outcome.cancelled).
SearchOutcome searchDatabase(const MapDatabase& db, const SearchCriteria& criteria, std::vector<std::uint32_t>& hits,
    platform::StopFlag stop = {});

// Whether one record passes the criteria (the seed range and rank class aside).
[[nodiscard]] bool recordMatches(const MapDatabase& db, std::uint32_t key, const SearchCriteria& criteria);

// The report box after a search, CP932: "%d個/%d中\r\n検索時間 %dms\n", or the missing
// database text "mapdata.binがありません。\n" when the database is not loaded.
std::string searchSummary(std::uint32_t hits, std::uint32_t examined, long long elapsedMs);
std::string missingDatabaseText();

// The result list shows 26 columns whose cells are formatted on demand from the records.

// The columns of the list, in list order.
enum ResultColumnId : int
{
    COLUMN_RANK, // "R": the class's representative rank
    COLUMN_SEED, // "S"
    COLUMN_NAME, // "地図名": the map name with its level
    COLUMN_BOSS, // "ボス"
    COLUMN_TERRAIN, // "地形"
    COLUMN_ENEMY_RANK, // "敵"
    COLUMN_DEPTH, // "深": floor count
    COLUMN_WORD1, // "名1"
    COLUMN_WORD2, // "名2"
    COLUMN_WORD3, // "名3"
    COLUMN_LEVEL, // "LV"
    COLUMN_CHEST_S, // chest counts from S ...
    COLUMN_CHEST_A,
    COLUMN_CHEST_B,
    COLUMN_CHEST_C,
    COLUMN_CHEST_D,
    COLUMN_CHEST_E,
    COLUMN_CHEST_F,
    COLUMN_CHEST_G,
    COLUMN_CHEST_H,
    COLUMN_CHEST_I, // ... down to I
    COLUMN_CHEST_TOTAL, // "宝"
    COLUMN_NO_ENEMIES, // "敵無"
    COLUMN_ONLY_ONE, // "ｵﾝﾘｰ"
    COLUMN_REDUCED, // "敵減"
    COLUMN_SINGLE_MONSTER, // "ｵﾝﾘｰﾓﾝｽﾀｰ"
    RESULT_COLUMN_COUNT
};
inline constexpr int NAME_COLUMN = COLUMN_NAME; // the only column with a composite sort value

struct ResultColumn
{
    std::string_view heading; // UTF-8
    int width; // pixels
    int fieldCode; // FieldValue code of the column (column 2: -1, composite)
};

std::span<const ResultColumn> resultColumns();

// Column heading in CP932.
const std::string& columnHeading(int column);

// The CP932 text of the cell (key, column), as the list shows it and the CSV writes it.
// Records outside the tables (all zero) give empty names, never a read outside a table.
std::string cellText(const MapDatabase& db, std::uint32_t key, int column);

// The 32-bit value a column sorts by: the column's field value; for the name column
// word1 << 24 | word2 << 16 | third-word index << 8 | level.
std::uint32_t sortValue(const MapDatabase& db, std::uint32_t key, int column);

// Per-column sort directions: 1 last sorted ascending, 2 last sorted descending. All 2 at
// start, so the first click on a column sorts it ascending.
struct SortState
{
    static constexpr std::uint8_t ASCENDING = 1;
    static constexpr std::uint8_t DESCENDING = 2;
    std::array<std::uint8_t, RESULT_COLUMN_COUNT> direction;

    SortState() { direction.fill(DESCENDING); }
};

// A click on column `column`: toggles its direction in state, then stably sorts keys by
// the column's sort value in that direction (equal values keep their order, so successive
// clicks give a multi-key order with the last click as the main key). Returns the new
// direction. If the work arrays cannot be allocated the keys stay as they were.
int sortKeys(std::vector<std::uint32_t>& keys, const MapDatabase& db, int column, SortState& state);

}

#include "mapdb/MapSearch.h"

#include "mapdb/MapDatabase.h"
#include "mapgen/MapKeyText.h"
#include "mapgen/MapTables.h"
#include "platform/TextCodec.h"
#include "platform/TextScan.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>

namespace mapdb {

namespace {

    constexpr CriterionInfo CRITERIA[CRITERION_COUNT] = {
        { CONTROL_RANK_CLASS, "RANK", false, false },
        { CONTROL_ENEMY_RANK, "敵RANK", true, true },
        { CONTROL_TERRAIN, "地形", false, false },
        { CONTROL_DEPTH, "深さ", false, true },
        { CONTROL_BOSS, "ボス", false, false },
        { CONTROL_WORD1, "地図名", false, false },
        { CONTROL_WORD2, "", false, false },
        { CONTROL_WORD3, "", false, false },
        { CONTROL_LEVEL, "LV", false, true },
        { CONTROL_NO_ENEMIES, "敵無", false, false },
        { CONTROL_ONLY_ONE, "ｵﾝﾘｰ", false, false },
        { CONTROL_REDUCED, "敵減", true, false },
        { CONTROL_CHEST_S, "宝S", true, true },
        { CONTROL_CHEST_A, "宝A", true, true },
        { CONTROL_CHEST_B, "宝B", true, true },
        { CONTROL_CHEST_C, "宝C", true, true },
        { CONTROL_CHEST_D, "宝D", true, true },
        { CONTROL_CHEST_E, "宝E", true, true },
        { CONTROL_CHEST_F, "宝F", true, true },
        { CONTROL_CHEST_G, "宝G", true, true },
        { CONTROL_CHEST_H, "宝H", true, true },
        { CONTROL_CHEST_I, "宝I", true, true },
    };

    constexpr ResultColumn COLUMNS[RESULT_COLUMN_COUNT] = {
        { "R", 20, FIELD_CLASS },
        { "S", 40, FIELD_SEED },
        { "地図名", 160, -1 },
        { "ボス", 130, FIELD_BOSS },
        { "地形", 40, FIELD_MAP_TYPE },
        { "敵", 25, FIELD_ENEMY_RANK },
        { "深", 25, FIELD_FLOOR_COUNT },
        { "名1", 60, FIELD_WORD1 },
        { "名2", 50, FIELD_WORD2 },
        { "名3", 50, FIELD_WORD3_INDEX },
        { "LV", 25, FIELD_LEVEL },
        { "S", 25, FIELD_CHEST_S },
        { "A", 25, FIELD_CHEST_A },
        { "B", 25, FIELD_CHEST_B },
        { "C", 25, FIELD_CHEST_C },
        { "D", 25, FIELD_CHEST_D },
        { "E", 25, FIELD_CHEST_E },
        { "F", 25, FIELD_CHEST_F },
        { "G", 25, FIELD_CHEST_G },
        { "H", 25, FIELD_CHEST_H },
        { "I", 25, FIELD_CHEST_I },
        { "宝", 40, FIELD_CHEST_TOTAL },
        { "敵無", 40, FIELD_NO_ENEMIES },
        { "ｵﾝﾘｰ", 40, FIELD_ONLY_ONE },
        { "敵減", 40, FIELD_REDUCED },
        { "ｵﾝﾘｰﾓﾝｽﾀｰ", 130, FIELD_SINGLE_MONSTER },
    };

    constexpr char BOSS_DIGITS[] = "0123456789ABC";

    std::vector<std::string> numberEntries(int from, int to)
    {
        std::vector<std::string> entries { "" };
        for (int i = from; i <= to; ++i)
            entries.push_back(std::to_string(i));
        return entries;
    }

    template <std::size_t N> std::vector<std::string> wordEntries(const char* const (&words)[N])
    {
        return std::vector<std::string>(std::begin(words), std::end(words)); // words[0] is ""
    }

    struct Tables
    {
        std::vector<std::string> entries[CRITERION_COUNT]; // UTF-8
        // CP932 texts of the list.
        std::string headings[RESULT_COLUMN_COUNT];
        std::string bossEntries[BOSS_COUNT + 1];
        std::string absent, present; // 無, 有
        std::string summaryFormat;
        std::string missing;

        Tables()
        {
            std::vector<std::string> ranks { "" };
            for (std::uint8_t rank : maptables::RANK_CLASS_FIRST) {
                char text[8];
                std::snprintf(text, sizeof text, "%02X", rank);
                ranks.push_back(text);
            }
            std::vector<std::string> bosses { "" };
            for (int boss = 1; boss <= BOSS_COUNT; ++boss)
                bosses.push_back(BOSS_DIGITS[boss] + std::string(maptables::BOSS_NAMES[boss]));
            const std::vector<std::string> flags { "", "無", "有" };

            entries[CRITERION_RANK_CLASS] = ranks;
            entries[CRITERION_ENEMY_RANK] = numberEntries(1, 9);
            entries[CRITERION_TERRAIN] = wordEntries(maptables::MAP_TYPE_NAMES);
            entries[CRITERION_DEPTH] = numberEntries(2, 16);
            entries[CRITERION_BOSS] = bosses;
            entries[CRITERION_WORD1] = wordEntries(maptables::WORD1_NAMES);
            entries[CRITERION_WORD2] = wordEntries(maptables::WORD2_NAMES);
            entries[CRITERION_WORD3] = wordEntries(maptables::WORD3_WORDS);
            entries[CRITERION_LEVEL] = numberEntries(1, 99);
            entries[CRITERION_NO_ENEMIES] = flags;
            entries[CRITERION_ONLY_ONE] = flags;
            entries[CRITERION_REDUCED] = flags;
            for (int c = CRITERION_CHEST_S; c <= CRITERION_CHEST_I; ++c)
                entries[c] = numberEntries(0, 15);

            for (int i = 0; i < RESULT_COLUMN_COUNT; ++i)
                headings[i] = codec::toCp932(COLUMNS[i].heading);
            for (int boss = 0; boss <= BOSS_COUNT; ++boss)
                bossEntries[boss] = codec::toCp932(bosses[static_cast<std::size_t>(boss)]);
            absent = codec::toCp932("無");
            present = codec::toCp932("有");
            summaryFormat = codec::toCp932("%d個/%d中\r\n検索時間 %dms\n");
            missing = codec::toCp932("mapdata.binがありません。\n");
        }
    };

    const Tables& tables()
    {
        static const Tables instance;
        return instance;
    }

    // A number read from the seed-range text, and where its reading stopped.
    struct Scanned
    {
        std::int32_t value;
        std::size_t end; // position after the last character read
    };

    // One "%X" conversion into an int starting at pos.
    std::optional<Scanned> scanHexAt(std::string_view text, std::size_t pos)
    {
        const std::optional<textscan::HexScan> scan = textscan::scanHexPrefixAt(text, pos);
        if (!scan)
            return std::nullopt;
        return Scanned { static_cast<std::int32_t>(scan->value), scan->end };
    }

    // Where a criterion's value lives in a record, and how an entry of its list maps to it:
    // entry v stands for the value v + offset.
    struct CriterionField
    {
        enum Kind
        {
            RANK_CLASS, // the block scanned: class v - 1
            BYTE, // one byte of the record
            FLAG, // one bit of mapFlags (無 is entry 1, the flag clear)
            CHEST, // the chest-count nibble of a chest rank
            WORD3, // the third-word index, from the group and the map type
        } kind;
        int where; // the byte, the flag bit or the chest rank
        int offset;
    };

    constexpr CriterionField FIELDS[CRITERION_COUNT] = {
        { CriterionField::RANK_CLASS, 0, -1 },
        { CriterionField::BYTE, RECORD_ENEMY_RANK, 0 },
        { CriterionField::BYTE, RECORD_MAP_TYPE, 0 },
        { CriterionField::BYTE, RECORD_FLOOR_COUNT, 1 }, // the list starts at 2 floors
        { CriterionField::BYTE, RECORD_BOSS, 0 },
        { CriterionField::BYTE, RECORD_WORD1, 0 },
        { CriterionField::BYTE, RECORD_WORD2, 0 },
        { CriterionField::WORD3, 0, 0 },
        { CriterionField::BYTE, RECORD_LEVEL, 0 },
        { CriterionField::FLAG, 0, -1 },
        { CriterionField::FLAG, 1, -1 },
        { CriterionField::FLAG, 2, -1 },
        // The chest lists start at a count of 0; the criteria run from S down to I.
        { CriterionField::CHEST, CHEST_RANK_S, -1 },
        { CriterionField::CHEST, CHEST_RANK_S - 1, -1 },
        { CriterionField::CHEST, CHEST_RANK_S - 2, -1 },
        { CriterionField::CHEST, CHEST_RANK_S - 3, -1 },
        { CriterionField::CHEST, CHEST_RANK_S - 4, -1 },
        { CriterionField::CHEST, CHEST_RANK_S - 5, -1 },
        { CriterionField::CHEST, CHEST_RANK_S - 6, -1 },
        { CriterionField::CHEST, CHEST_RANK_S - 7, -1 },
        { CriterionField::CHEST, CHEST_RANK_S - 8, -1 },
        { CriterionField::CHEST, CHEST_RANK_I, -1 },
    };

    // The criteria compiled for the scan. A criterion of one value becomes a byte mask over
    // the first 16 bytes of the record, so that all of them together are two masked 64-bit
    // compares; a criterion of several values (a typed range or list) becomes a table of
    // the allowed values of its byte, looked up once per record. The third word, which
    // depends on two bytes, has a table of its own. Compiled once per search; the scan
    // itself allocates nothing.
    struct CompiledCriteria
    {
        std::uint64_t mask[2] = { 0, 0 };
        std::uint64_t value[2] = { 0, 0 };
        // Allowed values of a byte, for the bytes of several-valued criteria.
        int tableCount = 0;
        std::uint8_t tablePosition[16] = {};
        std::uint8_t table[16][256] = {};
        bool word3Restricted = false;
        // Allowed (group << 4 | map type) pairs; pairs outside the tables are never allowed.
        std::uint8_t word3Allowed[256] = {};
        std::uint16_t classes = 0x0FFF; // the rank classes scanned, bit c for class c

        explicit CompiledCriteria(const SearchCriteria& criteria)
        {
            std::uint8_t m[16] = {};
            std::uint8_t v[16] = {};
            // Per byte, the values its several-valued criteria allow (byte fields, flags and
            // chest nibbles); a byte no such criterion touches is absent.
            bool restricted[16] = {};
            bool allowed[16][256];
            for (auto& row : allowed)
                std::fill(std::begin(row), std::end(row), true);

            for (int c = 0; c < CRITERION_COUNT; ++c) {
                const auto criterion = static_cast<SearchCriterion>(c);
                const EntrySet set = criteria.accepted(criterion);
                if (set.empty())
                    continue;
                const CriterionField& f = FIELDS[c];
                const bool single = set.count() == 1;
                const int only = set.first() + f.offset;
                auto accepts = [&](int fieldValue) { return set.contains(fieldValue - f.offset); };
                switch (f.kind) {
                case CriterionField::RANK_CLASS:
                    classes = 0;
                    for (int rankClass = 0; rankClass < MAPDB_CLASS_COUNT; ++rankClass) {
                        if (accepts(rankClass))
                            classes = static_cast<std::uint16_t>(classes | (1u << rankClass));
                    }
                    break;
                case CriterionField::BYTE:
                    if (single) {
                        m[f.where] = 0xFF;
                        v[f.where] = static_cast<std::uint8_t>(only);
                    } else {
                        restricted[f.where] = true;
                        for (int b = 0; b < 256; ++b)
                            allowed[f.where][b] = allowed[f.where][b] && accepts(b);
                    }
                    break;
                case CriterionField::FLAG:
                    if (single) {
                        m[RECORD_MAP_FLAGS] |= static_cast<std::uint8_t>(1u << f.where);
                        v[RECORD_MAP_FLAGS] |= static_cast<std::uint8_t>((only & 1) << f.where);
                    } else {
                        restricted[RECORD_MAP_FLAGS] = true;
                        for (int b = 0; b < 256; ++b)
                            allowed[RECORD_MAP_FLAGS][b] = allowed[RECORD_MAP_FLAGS][b] && accepts((b >> f.where) & 1);
                    }
                    break;
                case CriterionField::CHEST: {
                    const std::size_t byte = chestCountByte(f.where);
                    const int shift = chestCountShift(f.where);
                    if (single) {
                        m[byte] |= static_cast<std::uint8_t>(0x0F << shift);
                        v[byte] |= static_cast<std::uint8_t>((only & 0x0F) << shift);
                    } else {
                        restricted[byte] = true;
                        for (int b = 0; b < 256; ++b)
                            allowed[byte][b] = allowed[byte][b] && accepts((b >> shift) & 0x0F);
                    }
                    break;
                }
                case CriterionField::WORD3:
                    word3Restricted = true;
                    for (int group = 0; group < 16; ++group) {
                        for (int mapType = 0; mapType < 16; ++mapType)
                            word3Allowed[group << 4 | mapType] = accepts(word3Index(group, mapType)) ? 1 : 0;
                    }
                    break;
                }
            }

            for (std::size_t byte = 0; byte < 16; ++byte) {
                if (!restricted[byte])
                    continue;
                tablePosition[tableCount] = static_cast<std::uint8_t>(byte);
                for (int b = 0; b < 256; ++b)
                    table[tableCount][b] = allowed[byte][b] ? 1 : 0;
                ++tableCount;
            }
            std::memcpy(&mask[0], m, 8);
            std::memcpy(&mask[1], m + 8, 8);
            std::memcpy(&value[0], v, 8);
            std::memcpy(&value[1], v + 8, 8);
        }

        bool scansClass(int rankClass) const { return (classes >> rankClass) & 1; }

        // 1 when the record passes, else 0. The single values reject most records with one
        // well-predicted branch; the tables are then read without branches, since under
        // several-valued criteria hits and misses alternate unpredictably.
        unsigned matches(const MapRecord& r) const
        {
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(&r);
            std::uint64_t a, b;
            std::memcpy(&a, bytes, 8);
            std::memcpy(&b, bytes + 8, 8);
            if (((a & mask[0]) ^ value[0]) | ((b & mask[1]) ^ value[1]))
                return 0;
            unsigned ok = 1;
            for (int i = 0; i < tableCount; ++i)
                ok &= table[i][bytes[tablePosition[i]]];
            if (word3Restricted) {
                const unsigned group = r.word3;
                const unsigned mapType = r.mapType;
                ok &= (group | mapType) < 16 ? word3Allowed[group << 4 | mapType] : 0u;
            }
            return ok;
        }
    };

    std::string formatNumber(std::uint32_t v)
    {
        char text[16];
        std::snprintf(text, sizeof text, "%u", v);
        return text;
    }

    // Sorts (value << 32 | key) entries stably by their value (ascending): a radix sort
    // over the value's four bytes, skipping bytes that are the same for every entry.
    void radixSortByValue(std::vector<std::uint64_t>& entries)
    {
        const std::size_t n = entries.size();
        if (n < 2)
            return;
        std::size_t count[4][256] = {};
        for (const std::uint64_t e : entries) {
            for (int d = 0; d < 4; ++d)
                ++count[d][(e >> (32 + 8 * d)) & 0xFF];
        }
        std::vector<std::uint64_t> other(n);
        for (int d = 0; d < 4; ++d) {
            const int shift = 32 + 8 * d;
            if (count[d][(entries[0] >> shift) & 0xFF] == n)
                continue;
            std::size_t start = 0;
            for (std::size_t& c : count[d]) {
                const std::size_t here = c;
                c = start;
                start += here;
            }
            for (const std::uint64_t e : entries)
                other[count[d][(e >> shift) & 0xFF]++] = e;
            entries.swap(other);
        }
    }

}

const CriterionInfo& criterionInfo(SearchCriterion criterion) { return CRITERIA[criterion]; }

EntrySet SearchCriteria::accepted(SearchCriterion criterion) const
{
    const auto c = static_cast<std::size_t>(criterion);
    const int index = selection[c];
    if (index >= 1 && index < static_cast<int>(tables().entries[criterion].size()))
        return EntrySet::single(index);
    return entries[c];
}

std::optional<SearchCriterion> criterionOfControl(ControlId id)
{
    for (int c = 0; c < CRITERION_COUNT; ++c) {
        if (CRITERIA[c].controlId == id)
            return static_cast<SearchCriterion>(c);
    }
    return std::nullopt;
}

std::span<const std::string> criterionEntries(SearchCriterion criterion) { return tables().entries[criterion]; }

int findCriterionEntry(SearchCriterion criterion, std::string_view text)
{
    // ASCII letters in any case (the texts are UTF-8, whose letters beyond ASCII the fold leaves alone).
    auto sameText = [](std::string_view a, std::string_view b) { return textscan::equalIgnoringLatinCase(a, b); };
    const std::vector<std::string>& entries = tables().entries[criterion];
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (sameText(entries[i], text))
            return static_cast<int>(i);
    }
    if (criterion == CRITERION_BOSS) {
        for (int boss = 1; boss <= BOSS_COUNT; ++boss) {
            if (sameText(std::string_view(&BOSS_DIGITS[boss], 1), text) || text == maptables::BOSS_NAMES[boss])
                return boss;
        }
    }
    return -1;
}

SeedRange parseSeedRange(std::string_view text)
{
    text = text.substr(0, 255);
    std::int32_t low = 0;
    std::int32_t high = 0xFFFF;
    const std::optional<Scanned> first = scanHexAt(text, 0);
    const bool dashAfterFirst = first && first->end < text.size() && text[first->end] == '-';
    const std::optional<Scanned> second = dashAfterFirst ? scanHexAt(text, first->end + 1) : std::nullopt;
    const std::optional<Scanned> afterLeadingDash
        = (!text.empty() && text[0] == '-') ? scanHexAt(text, 1) : std::nullopt;
    if (first && second) {
        low = first->value;
        high = second->value;
    } else if (afterLeadingDash) {
        high = afterLeadingDash->value;
    } else if (first && dashAfterFirst) {
        low = first->value;
    } else if (first) {
        low = high = first->value;
    }
    low = std::clamp<std::int32_t>(low, 0, 0xFFFF);
    high = std::clamp<std::int32_t>(high, 0, 0xFFFF);
    if (high < low)
        high = low;
    return { static_cast<std::uint32_t>(low), static_cast<std::uint32_t>(high) };
}

SearchOutcome searchDatabase(
    const MapDatabase& db, const SearchCriteria& criteria, std::vector<std::uint32_t>& hits, platform::StopFlag stop)
{
    SearchOutcome outcome;
    hits.clear();
    outcome.databaseLoaded = db.isLoaded();
    if (!outcome.databaseLoaded)
        return outcome;

    const CompiledCriteria test(criteria);
    const SeedRange seeds = parseSeedRange(criteria.seedRangeText);
    const std::span<const MapRecord> records = db.records();
    std::uint32_t examined = 0;
    // Walks the classes and seeds in file order, handing keep each key and whether its
    // record passed; ends early when a stop is requested.
    auto scan = [&](auto&& keep) {
        for (int rankClass = 0; rankClass < MAPDB_CLASS_COUNT; ++rankClass) {
            if (!test.scansClass(rankClass))
                continue;
            const MapRecord* block = records.data() + recordIndex(rankClass, 0);
            std::uint32_t seed = seeds.low;
            for (; seed <= seeds.high && !stop.stop_requested(); ++seed)
                keep(makeResultKey(rankClass, seed), test.matches(block[seed]));
            examined += seed - seeds.low;
            if (seed <= seeds.high) {
                outcome.cancelled = true;
                return;
            }
        }
    };
    if (test.tableCount == 0) {
        // Single values (as the lists give them): hits are rare, so a branch per record
        // costs little.
        hits.reserve(MAPDB_KEY_COUNT);
        scan([&](std::uint32_t key, unsigned match) {
            if (match)
                hits.push_back(key);
        });
    } else {
        // Ranges and lists pass a fair share of the records in no predictable pattern:
        // every key is written at the next place of room made once, which moves on only
        // when the record passed.
        hits.resize(MAPDB_KEY_COUNT);
        std::uint32_t* out = hits.data();
        std::size_t found = 0;
        scan([&](std::uint32_t key, unsigned match) {
            out[found] = key;
            found += match;
        });
        hits.resize(found);
    }
    outcome.examined = examined;
    return outcome;
}

bool recordMatches(const MapDatabase& db, std::uint32_t key, const SearchCriteria& criteria)
{
    const MapRecord* r = db.recordOfKey(key);
    return r && CompiledCriteria(criteria).matches(*r) != 0;
}

std::string searchSummary(std::uint32_t hits, std::uint32_t examined, long long elapsedMs)
{
    char text[128];
    std::snprintf(text, sizeof text, tables().summaryFormat.c_str(), static_cast<int>(hits), static_cast<int>(examined),
        static_cast<int>(elapsedMs));
    return text;
}

std::string missingDatabaseText() { return tables().missing; }

std::span<const ResultColumn> resultColumns() { return COLUMNS; }

const std::string& columnHeading(int column)
{
    static const std::string none;
    if (column < 0 || column >= RESULT_COLUMN_COUNT)
        return none;
    return tables().headings[column];
}

std::string cellText(const MapDatabase& db, std::uint32_t key, int column)
{
    const MapRecord* r = db.recordOfKey(key);
    if (!r || column < 0 || column >= RESULT_COLUMN_COUNT)
        return {};
    const Tables& t = tables();
    switch (column) {
    case COLUMN_RANK: {
        char text[8];
        std::snprintf(text, sizeof text, "%02X", maptables::RANK_CLASS_FIRST[keyClass(key)]);
        return text;
    }
    case COLUMN_SEED: {
        char text[8];
        std::snprintf(text, sizeof text, "%04X", keySeed(key));
        return text;
    }
    case COLUMN_NAME: {
        // A record that was never built (all zero) has no name.
        return maptables::mapName(r->word1, r->word2, r->word3, r->mapType, r->level);
    }
    case COLUMN_BOSS:
        return r->boss <= BOSS_COUNT ? t.bossEntries[r->boss] : std::string();
    case COLUMN_TERRAIN:
        return std::string(maptables::mapTypeName(r->mapType));
    case COLUMN_WORD1:
        return std::string(maptables::word1Name(r->word1));
    case COLUMN_WORD2:
        return std::string(maptables::word2Name(r->word2));
    case COLUMN_WORD3:
        return std::string(maptables::word3Word(word3Index(r->word3, r->mapType)));
    case COLUMN_NO_ENEMIES:
    case COLUMN_ONLY_ONE:
    case COLUMN_REDUCED:
        return db.FieldValue(key, COLUMNS[column].fieldCode) ? t.present : t.absent;
    case COLUMN_SINGLE_MONSTER:
        return std::string(maptables::monsterName(r->singleMonster()));
    default:
        return formatNumber(db.FieldValue(key, COLUMNS[column].fieldCode));
    }
}

std::uint32_t sortValue(const MapDatabase& db, std::uint32_t key, int column)
{
    if (column < 0 || column >= RESULT_COLUMN_COUNT)
        return 0;
    if (column == COLUMN_NAME) {
        // first word, second word, third-word index and level, a byte each
        std::uint32_t value = 0;
        for (int c : { COLUMN_WORD1, COLUMN_WORD2, COLUMN_WORD3, COLUMN_LEVEL })
            value = value * 256 + db.FieldValue(key, COLUMNS[c].fieldCode);
        return value;
    }
    return db.FieldValue(key, COLUMNS[column].fieldCode);
}

int sortKeys(std::vector<std::uint32_t>& keys, const MapDatabase& db, int column, SortState& state)
{
    if (column < 0 || column >= RESULT_COLUMN_COUNT)
        return 0;
    std::uint8_t& direction = state.direction[static_cast<std::size_t>(column)];
    direction = direction == SortState::ASCENDING ? SortState::DESCENDING : SortState::ASCENDING;
    try {
        // Descending order is ascending order of the complemented values; the radix sort
        // is stable either way, so equal values keep their order.
        const std::uint32_t flip = direction == SortState::DESCENDING ? 0xFFFFFFFFu : 0u;
        std::vector<std::uint64_t> entries(keys.size());
        for (std::size_t i = 0; i < keys.size(); ++i)
            entries[i] = (static_cast<std::uint64_t>(sortValue(db, keys[i], column) ^ flip) << 32) | keys[i];
        radixSortByValue(entries);
        for (std::size_t i = 0; i < keys.size(); ++i)
            keys[i] = static_cast<std::uint32_t>(entries[i]);
    } catch (const std::bad_alloc&) {
        // Without room for the work arrays the list stays as it was.
    }
    return direction;
}

}

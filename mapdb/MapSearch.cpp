#include "mapdb/MapSearch.h"

#include "mapdb/MapDatabase.h"
#include "mapgen/MapKeyText.h"
#include "mapgen/MapTables.h"
#include "platform/TextCodec.h"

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

    // The 24 distinct third words, in the order of the 1019 list and of field code 24.
    constexpr const char* WORD3_LIST[25]
        = { "", "洞くつ", "地下道", "坑道", "雪道", "沼地", "アジト", "氷穴", "地底湖", "火口", "道", "雪原", "湿原",
              "牢ごく", "墓場", "巣", "遺跡", "凍土", "水脈", "世界", "奈落", "迷宮", "氷河", "眠る地", "じごく" };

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
        std::string bossEntries[13];
        std::string word3List[25];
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
            for (int boss = 1; boss <= 12; ++boss)
                bosses.push_back(BOSS_DIGITS[boss] + std::string(maptables::BOSS_NAMES[boss]));
            const std::vector<std::string> flags { "", "無", "有" };

            entries[CRITERION_RANK_CLASS] = ranks;
            entries[CRITERION_ENEMY_RANK] = numberEntries(1, 9);
            entries[CRITERION_TERRAIN] = wordEntries(maptables::MAP_TYPE_NAMES);
            entries[CRITERION_DEPTH] = numberEntries(2, 16);
            entries[CRITERION_BOSS] = bosses;
            entries[CRITERION_WORD1] = wordEntries(maptables::WORD1_NAMES);
            entries[CRITERION_WORD2] = wordEntries(maptables::WORD2_NAMES);
            entries[CRITERION_WORD3] = wordEntries(WORD3_LIST);
            entries[CRITERION_LEVEL] = numberEntries(1, 99);
            entries[CRITERION_NO_ENEMIES] = flags;
            entries[CRITERION_ONLY_ONE] = flags;
            entries[CRITERION_REDUCED] = flags;
            for (int c = CRITERION_CHEST_S; c <= CRITERION_CHEST_I; ++c)
                entries[c] = numberEntries(0, 15);

            for (int i = 0; i < RESULT_COLUMN_COUNT; ++i)
                headings[i] = codec::toCp932(COLUMNS[i].heading);
            for (int boss = 0; boss <= 12; ++boss)
                bossEntries[boss] = codec::toCp932(bosses[static_cast<std::size_t>(boss)]);
            for (int i = 0; i < 25; ++i)
                word3List[i] = codec::toCp932(WORD3_LIST[i]);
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
        const std::optional<mapkey::HexScan> scan = mapkey::scanHexAt(text, pos);
        if (!scan)
            return std::nullopt;
        return Scanned { static_cast<std::int32_t>(scan->value), scan->end };
    }

    // The criteria compiled into byte masks over the first 16 bytes of a record, plus the
    // one test that needs a table (the third word depends on group and map type), so that
    // testing a record is two masked 64-bit compares.
    struct CompiledCriteria
    {
        std::uint64_t mask[2] = { 0, 0 };
        std::uint64_t value[2] = { 0, 0 };
        int word3 = 0; // wanted third-word index, 0 any
        int rankClass = -1; // only this class, -1 all

        explicit CompiledCriteria(const SearchCriteria& criteria)
        {
            std::uint8_t m[16] = {};
            std::uint8_t v[16] = {};
            // The chosen entry of a criterion, 0 when it means any value.
            auto wanted = [&](SearchCriterion c) {
                const int index = criteria.selection[static_cast<std::size_t>(c)];
                const int entries = static_cast<int>(tables().entries[c].size());
                return (index >= 1 && index < entries) ? index : 0;
            };
            auto byteEquals = [&](std::size_t byte, int x) {
                m[byte] = 0xFF;
                v[byte] = static_cast<std::uint8_t>(x);
            };
            auto flagEquals = [&](int bit, int x) {
                m[RECORD_MAP_FLAGS] |= static_cast<std::uint8_t>(1u << bit);
                v[RECORD_MAP_FLAGS] |= static_cast<std::uint8_t>((x & 1) << bit);
            };
            auto chestCountEquals = [&](int chestRank, int x) {
                const std::size_t byte = chestCountByte(chestRank);
                const int shift = chestCountShift(chestRank);
                m[byte] |= static_cast<std::uint8_t>(0x0F << shift);
                v[byte] |= static_cast<std::uint8_t>((x & 0x0F) << shift);
            };

            // Entry v of a list stands for the value v, except where noted.
            if (int w = wanted(CRITERION_RANK_CLASS))
                rankClass = w - 1;
            if (int w = wanted(CRITERION_ENEMY_RANK))
                byteEquals(RECORD_ENEMY_RANK, w);
            if (int w = wanted(CRITERION_TERRAIN))
                byteEquals(RECORD_MAP_TYPE, w);
            if (int w = wanted(CRITERION_DEPTH))
                byteEquals(RECORD_FLOOR_COUNT, w + 1); // the list starts at 2 floors
            if (int w = wanted(CRITERION_BOSS))
                byteEquals(RECORD_BOSS, w);
            if (int w = wanted(CRITERION_WORD1))
                byteEquals(RECORD_WORD1, w);
            if (int w = wanted(CRITERION_WORD2))
                byteEquals(RECORD_WORD2, w);
            word3 = wanted(CRITERION_WORD3);
            if (int w = wanted(CRITERION_LEVEL))
                byteEquals(RECORD_LEVEL, w);
            // 無 (entry 1) is the flag clear, 有 (entry 2) the flag set.
            if (int w = wanted(CRITERION_NO_ENEMIES))
                flagEquals(0, w - 1);
            if (int w = wanted(CRITERION_ONLY_ONE))
                flagEquals(1, w - 1);
            if (int w = wanted(CRITERION_REDUCED))
                flagEquals(2, w - 1);
            // The chest lists start at a count of 0; the criteria run from S down to I.
            for (int c = CRITERION_CHEST_S; c <= CRITERION_CHEST_I; ++c) {
                if (int w = wanted(static_cast<SearchCriterion>(c)))
                    chestCountEquals(CHEST_RANK_S - (c - CRITERION_CHEST_S), w - 1);
            }

            std::memcpy(&mask[0], m, 8);
            std::memcpy(&mask[1], m + 8, 8);
            std::memcpy(&value[0], v, 8);
            std::memcpy(&value[1], v + 8, 8);
        }

        bool matches(const MapRecord& r) const
        {
            std::uint64_t a, b;
            std::memcpy(&a, &r, 8);
            std::memcpy(&b, reinterpret_cast<const std::uint8_t*>(&r) + 8, 8);
            if (((a & mask[0]) ^ value[0]) | ((b & mask[1]) ^ value[1]))
                return false;
            return word3 == 0 || word3Index(r.word3, r.mapType) == word3;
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
    auto sameText = [](std::string_view a, std::string_view b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
            auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
            return upper(x) == upper(y);
        });
    };
    const std::vector<std::string>& entries = tables().entries[criterion];
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (sameText(entries[i], text))
            return static_cast<int>(i);
    }
    if (criterion == CRITERION_BOSS) {
        for (int boss = 1; boss <= 12; ++boss) {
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
    const MapDatabase& db, const SearchCriteria& criteria, std::vector<std::uint32_t>& hits, std::stop_token stop)
{
    SearchOutcome outcome;
    hits.clear();
    outcome.databaseLoaded = db.isLoaded();
    if (!outcome.databaseLoaded)
        return outcome;
    hits.reserve(MAPDB_KEY_COUNT);

    const CompiledCriteria test(criteria);
    const SeedRange seeds = parseSeedRange(criteria.seedRangeText);
    const int firstClass = test.rankClass < 0 ? 0 : test.rankClass;
    const int lastClass = test.rankClass < 0 ? MAPDB_CLASS_COUNT - 1 : test.rankClass;
    const std::span<const MapRecord> records = db.records();
    std::uint32_t examined = 0;
    for (int rankClass = firstClass; rankClass <= lastClass; ++rankClass) {
        const MapRecord* block = records.data() + recordIndex(rankClass, 0);
        for (std::uint32_t seed = seeds.low; seed <= seeds.high; ++seed) {
            if (stop.stop_requested()) {
                outcome.cancelled = true;
                outcome.examined = examined;
                return outcome;
            }
            ++examined;
            if (test.matches(block[seed]))
                hits.push_back(makeResultKey(rankClass, seed));
        }
    }
    outcome.examined = examined;
    return outcome;
}

bool recordMatches(const MapDatabase& db, std::uint32_t key, const SearchCriteria& criteria)
{
    const MapRecord* r = db.recordOfKey(key);
    return r && CompiledCriteria(criteria).matches(*r);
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
        const std::string_view w1 = maptables::word1Name(r->word1);
        const std::string_view w2 = maptables::word2Name(r->word2);
        const std::string_view w3 = maptables::word3Name(r->word3, r->mapType);
        if (w1.empty() || w2.empty() || w3.empty())
            return {};
        std::string name;
        name.reserve(32);
        name.append(w1).append(w2).append(w3).append("LV").append(formatNumber(r->level));
        return name;
    }
    case COLUMN_BOSS:
        return r->boss <= 12 ? t.bossEntries[r->boss] : std::string();
    case COLUMN_TERRAIN:
        return std::string(maptables::mapTypeName(r->mapType));
    case COLUMN_WORD1:
        return std::string(maptables::word1Name(r->word1));
    case COLUMN_WORD2:
        return std::string(maptables::word2Name(r->word2));
    case COLUMN_WORD3:
        return t.word3List[word3Index(r->word3, r->mapType)];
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

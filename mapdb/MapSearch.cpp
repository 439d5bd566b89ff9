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
        { 1011, "RANK", false },
        { 1007, "敵RANK", true },
        { 1008, "地形", false },
        { 1009, "深さ", false },
        { 1012, "ボス", false },
        { 1014, "地図名", false },
        { 1015, "", false },
        { 1019, "", false },
        { 1018, "LV", false },
        { 1020, "敵無", false },
        { 1021, "ｵﾝﾘｰ", false },
        { 1022, "敵減", true },
        { 1010, "宝S", true },
        { 1025, "宝A", true },
        { 1026, "宝B", true },
        { 1027, "宝C", true },
        { 1032, "宝D", true },
        { 1028, "宝E", true },
        { 1029, "宝F", true },
        { 1030, "宝G", true },
        { 1031, "宝H", true },
        { 1033, "宝I", true },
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
        { "S", 25, 19 },
        { "A", 25, 18 },
        { "B", 25, 17 },
        { "C", 25, 16 },
        { "D", 25, 15 },
        { "E", 25, 14 },
        { "F", 25, 13 },
        { "G", 25, 12 },
        { "H", 25, 11 },
        { "I", 25, 10 },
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

    // ---- Seed range ----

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

    // ---- Search tests ----

    // The criteria compiled into byte masks over the first 16 bytes of a record, plus the
    // one test that needs a table (the third word depends on group and map type).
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
            auto wanted = [&](SearchCriterion c) {
                const int index = criteria.selection[static_cast<std::size_t>(c)];
                const int entries = static_cast<int>(tables().entries[c].size());
                return (index >= 1 && index < entries) ? index : 0;
            };
            auto byteEquals = [&](int byte, int x) {
                m[byte] = 0xFF;
                v[byte] = static_cast<std::uint8_t>(x);
            };
            auto bitEquals = [&](int bit, int x) {
                m[0] |= static_cast<std::uint8_t>(1u << bit);
                v[0] |= static_cast<std::uint8_t>((x & 1) << bit);
            };
            auto nibbleEquals = [&](int nibble, int x) {
                const int byte = 9 + nibble / 2;
                const int shift = (nibble % 2) * 4;
                m[byte] |= static_cast<std::uint8_t>(0x0F << shift);
                v[byte] |= static_cast<std::uint8_t>((x & 0x0F) << shift);
            };

            if (int w = wanted(CRITERION_RANK_CLASS))
                rankClass = w - 1;
            if (int w = wanted(CRITERION_ENEMY_RANK))
                byteEquals(2, w);
            if (int w = wanted(CRITERION_TERRAIN))
                byteEquals(4, w);
            if (int w = wanted(CRITERION_DEPTH))
                byteEquals(3, w + 1);
            if (int w = wanted(CRITERION_BOSS))
                byteEquals(1, w);
            if (int w = wanted(CRITERION_WORD1))
                byteEquals(5, w);
            if (int w = wanted(CRITERION_WORD2))
                byteEquals(6, w);
            word3 = wanted(CRITERION_WORD3);
            if (int w = wanted(CRITERION_LEVEL))
                byteEquals(8, w);
            if (int w = wanted(CRITERION_NO_ENEMIES))
                bitEquals(0, w - 1);
            if (int w = wanted(CRITERION_ONLY_ONE))
                bitEquals(1, w - 1);
            if (int w = wanted(CRITERION_REDUCED))
                bitEquals(2, w - 1);
            // Chest criteria from S down to I; nibble n holds chest rank n + 1 (I = 0, S = 9).
            constexpr int NIBBLES[] = { 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 };
            for (int c = CRITERION_CHEST_S; c <= CRITERION_CHEST_I; ++c) {
                if (int w = wanted(static_cast<SearchCriterion>(c)))
                    nibbleEquals(NIBBLES[c - CRITERION_CHEST_S], w - 1);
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

SearchOutcome searchDatabase(const MapDatabase& db, const SearchCriteria& criteria, std::vector<std::uint32_t>& hits,
    const std::atomic<bool>* cancel)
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
            if (cancel && cancel->load(std::memory_order_relaxed)) {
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
    case 0: {
        char text[8];
        std::snprintf(text, sizeof text, "%02X", maptables::RANK_CLASS_FIRST[keyClass(key)]);
        return text;
    }
    case 1: {
        char text[8];
        std::snprintf(text, sizeof text, "%04X", keySeed(key));
        return text;
    }
    case NAME_COLUMN: {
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
    case 3:
        return r->boss <= 12 ? t.bossEntries[r->boss] : std::string();
    case 4:
        return std::string(maptables::mapTypeName(r->mapType));
    case 7:
        return std::string(maptables::word1Name(r->word1));
    case 8:
        return std::string(maptables::word2Name(r->word2));
    case 9:
        return t.word3List[word3Index(r->word3, r->mapType)];
    case 22:
    case 23:
    case 24:
        return db.FieldValue(key, COLUMNS[column].fieldCode) ? t.present : t.absent;
    case 25:
        return std::string(maptables::monsterName(r->singleMonster()));
    default:
        return formatNumber(db.FieldValue(key, COLUMNS[column].fieldCode));
    }
}

std::uint32_t sortValue(const MapDatabase& db, std::uint32_t key, int column)
{
    if (column < 0 || column >= RESULT_COLUMN_COUNT)
        return 0;
    if (column == NAME_COLUMN) {
        std::uint32_t value = 0;
        for (int c : { 7, 8, 9, 10 })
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

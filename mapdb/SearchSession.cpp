/*
 * Turns what a face typed into a search and keeps that search's results. readCriteria reads each
 * box through readCriterionBox and take, collecting problems in place of criteria, and search will
 * not run while any problem remains. A search or finish replaces m_keys and resets m_sort; sort,
 * cellText, rowsText, csv and firstChosenMap then reach the database through m_keys, and the
 * database is held by reference. The free functions at the end generate map records seed by seed,
 * either straight into a database or as class-major slices that placeDatabaseSlice copies in. They
 * also check a stored image against freshly generated samples.
 */
#include "mapdb/SearchSession.h"

#include "gamerng/GameRng.h"
#include "mapdb/CsvExport.h"
#include "mapdb/Utf8Csv.h"
#include "mapgen/MapTables.h"
#include "mapgen/TreasureMap.h"
#include "platform/TextScan.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <utility>

namespace mapdb {

namespace {

    // Indexed by the SearchCriterion value, so this order must follow the enum;
    // criterionOptionName uses at(), which throws std::out_of_range for a value past the end.
    constexpr std::array<std::string_view, CRITERION_COUNT> OPTION_NAMES = {
        "rank",
        "enemy-rank",
        "terrain",
        "depth",
        "boss",
        "word1",
        "word2",
        "word3",
        "level",
        "no-enemies",
        "only-one",
        "reduced",
        "s-chests",
        "a-chests",
        "b-chests",
        "c-chests",
        "d-chests",
        "e-chests",
        "f-chests",
        "g-chests",
        "h-chests",
        "i-chests",
    };

    // Milliseconds since the steady clock's unspecified epoch: only the difference of two
    // readings, as search takes it, means anything.
    long long steadyMilliseconds()
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    // Seeds whose records a stored copy must match: both ends, the middle and two between.
    constexpr std::uint32_t SAMPLE_SEEDS[] = { 0x0000, 0x3CA2, 0x7FFF, 0xBEEF, 0xFFFF };

    // Adds one box's reading to the criteria, or its problem.
    void take(CriteriaReading& reading, SearchCriterion criterion, const CriterionText& text)
    {
        const auto c = static_cast<std::size_t>(criterion);
        // A problem records the criterion, the error, the unread item and the window's message,
        // and leaves that criterion at its default in reading.criteria.
        if (!text.ok()) {
            reading.problems.push_back({ criterion, text.error, text.item, criterionProblemText(criterion, text) });
            return;
        }
        // One entry is the plain selection of the list; several are a set.
        if (text.entries.count() == 1)
            reading.criteria.selection[c] = text.entries.first();
        else
            reading.criteria.accept(criterion, text.entries);
    }

}

std::string CriteriaReading::note() const
{
    if (problems.empty())
        return {};
    return problems.front().message + "。読めない条件があるので検索しませんでした。";
}

CriterionText readCriterionBox(SearchCriterion criterion, const CriterionBox& box)
{
    const auto entries = criterionEntries(criterion);
    // The list index counts only when it is in range and the box still shows that entry's exact
    // text; once the player edits the text, the index is ignored and the text is parsed.
    if (box.chosen >= 0 && static_cast<std::size_t>(box.chosen) < entries.size()
        && box.text == entries[static_cast<std::size_t>(box.chosen)]) {
        CriterionText picked;
        picked.entries = EntrySet::single(box.chosen); // the empty entry (0) gives any
        return picked;
    }
    return parseCriterionText(criterion, box.text);
}

CriteriaReading readCriteria(std::span<const CriterionBox> boxes, std::string_view seedRangeText)
{
    CriteriaReading reading;
    // Stops at the shorter of CRITERION_COUNT and boxes, so extra boxes are ignored and criteria
    // without a box keep the defaults of SearchCriteria.
    for (int c = 0; c < CRITERION_COUNT && static_cast<std::size_t>(c) < boxes.size(); ++c) {
        const auto criterion = static_cast<SearchCriterion>(c);
        take(reading, criterion, readCriterionBox(criterion, boxes[static_cast<std::size_t>(c)]));
    }
    reading.criteria.seedRangeText = std::string(seedRangeText);
    return reading;
}

CriteriaReading readCriteria(std::span<const std::string> texts, std::string_view seedRangeText)
{
    std::vector<CriterionBox> boxes;
    boxes.reserve(texts.size());
    // With -1 every text counts as typed, so each one goes through parseCriterionText even when it
    // equals a list entry.
    for (const std::string& text : texts)
        boxes.push_back({ text, -1 });
    return readCriteria(boxes, seedRangeText);
}

std::string_view defaultSeedRangeText() { return SEED_RANGE_ENTRIES[SEED_RANGE_DEFAULT_ENTRY]; }

std::string_view everySeedRangeText() { return SEED_RANGE_ENTRIES[0]; }

std::string_view criterionOptionName(SearchCriterion criterion)
{
    return OPTION_NAMES.at(static_cast<std::size_t>(criterion));
}

std::string criterionCaption(SearchCriterion criterion)
{
    // The two unlabelled word boxes take the headings of their columns in the list.
    const std::string_view label = criterionInfo(criterion).label;
    // A labelled criterion, and an unlabelled one other than the two word boxes, returns its label
    // as it stands, which may be empty.
    if (!label.empty() || (criterion != CRITERION_WORD2 && criterion != CRITERION_WORD3))
        return std::string(label);
    return std::string(resultColumns()[criterion == CRITERION_WORD2 ? COLUMN_WORD2 : COLUMN_WORD3].heading);
}

SortColumnReading readSortColumn(std::string_view typed)
{
    const std::string_view text = textscan::trimBlanks(typed);
    SortColumnReading reading;
    const std::string last = std::to_string(RESULT_COLUMN_COUNT - 1);
    // Text made only of digits is always read as a number and never compared with headings, so a
    // heading written in digits cannot be chosen by name.
    if (!text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        const std::size_t digits = text.find_first_not_of('0');
        // Leading zeros are dropped, so "007" reads as 7 and "000" as 0; more than two significant
        // digits is out of range before stoi is reached, so a long digit string never reaches
        // stoi.
        const std::string_view significant = digits == std::string_view::npos ? "0" : text.substr(digits);
        if (significant.size() <= 2 && std::stoi(std::string(significant)) < RESULT_COLUMN_COUNT)
            reading.column = std::stoi(std::string(significant));
        else
            reading.problem = std::string(text) + " is out of range 0.." + last;
        return reading;
    }
    // Headings are compared exactly with the trimmed text; a heading that several columns share is
    // refused, and the message lists their numbers.
    std::vector<int> matches;
    const auto columns = resultColumns();
    for (int c = 0; c < RESULT_COLUMN_COUNT; ++c) {
        if (columns[static_cast<std::size_t>(c)].heading == text)
            matches.push_back(c);
    }
    if (matches.size() == 1) {
        reading.column = matches.front();
    } else {
        // Built by appending: GCC 12 misreads "literal" + std::string as an overlapping copy.
        reading.problem.clear();
        reading.problem += '"';
        reading.problem += text;
        if (matches.empty()) {
            reading.problem += "\" is neither a column number 0.." + last + " nor a column heading";
            return reading;
        }
        reading.problem += "\" heads several columns (";
        for (std::size_t i = 0; i < matches.size(); ++i) {
            if (i > 0)
                reading.problem += ", ";
            reading.problem += std::to_string(matches[i]);
        }
        reading.problem += "); give the column number";
    }
    return reading;
}

std::string unreadSortNote(std::span<const std::string> items)
{
    if (items.empty())
        return {};
    std::string note = "並べ替えの列が読めません: ";
    for (std::size_t i = 0; i < items.size(); ++i)
        note += (i ? ", " : "") + items[i];
    return note;
}

SortItemsReading readSortItems(std::span<const std::string> items)
{
    SortItemsReading reading;
    std::vector<std::string> unread;
    for (const std::string& item : items) {
        // Items of only spaces and tabs are skipped outright instead of being named in the note.
        if (item.find_first_not_of(" \t") == std::string::npos)
            continue;
        const SortColumnReading column = readSortColumn(item);
        // A readable item becomes a click in list order; for an unreadable one the note keeps the
        // item itself and drops readSortColumn's English reason.
        if (column.column)
            reading.columns.push_back(*column.column);
        else
            unread.push_back(item);
    }
    reading.note = unreadSortNote(unread);
    return reading;
}

// An empty Clock is replaced by the steady clock, so m_clock is always callable; a caller can pass
// its own to control the reported time.
SearchSession::SearchSession(const MapDatabase& database, Clock clock)
    : m_database(database)
    , m_clock(clock ? std::move(clock) : Clock(steadyMilliseconds))
{
}

SearchReply SearchSession::search(const CriteriaReading& reading, platform::StopFlag stop)
{
    // Returning before searchDatabase leaves both m_keys and m_sort as they were.
    if (!reading.ok()) {
        SearchReply reply;
        reply.problems = reading.problems;
        reply.note = reading.note();
        return reply;
    }
    std::vector<std::uint32_t> hits;
    // The clock brackets only searchDatabase, so elapsedMs leaves out the work that finish does
    // afterwards.
    const long long start = m_clock();
    const SearchOutcome outcome = searchDatabase(m_database, reading.criteria, hits, std::move(stop));
    return finish(outcome, std::move(hits), m_clock() - start);
}

SearchReply SearchSession::finish(const SearchOutcome& outcome, std::vector<std::uint32_t> hits, long long elapsedMs)
{
    SearchReply reply;
    reply.databaseLoaded = outcome.databaseLoaded;
    reply.cancelled = outcome.cancelled;
    reply.hits = static_cast<std::uint32_t>(hits.size());
    reply.examined = outcome.examined;
    reply.elapsedMs = elapsedMs;
    reply.summary
        = outcome.databaseLoaded ? searchSummary(reply.hits, outcome.examined, elapsedMs) : missingDatabaseText();
    setKeys(std::move(hits));
    return reply;
}

void SearchSession::setKeys(std::vector<std::uint32_t> keys)
{
    m_keys = std::move(keys);
    // A fresh SortState lets every column start again from its first-click direction.
    m_sort = SortState();
}

int SearchSession::sort(int column)
{
    // An out-of-range column returns 0 before sortKeys is called, so neither the rows nor the sort
    // state changes.
    if (column < 0 || column >= RESULT_COLUMN_COUNT)
        return 0;
    return sortKeys(m_keys, m_database, column, m_sort);
}

void SearchSession::sortBy(std::span<const int> columns)
{
    // Columns that do not exist are passed over, since sort returns 0 for them without acting.
    for (const int column : columns)
        sort(column);
}

int SearchSession::direction(int column) const
{
    if (column < 0 || column >= RESULT_COLUMN_COUNT)
        return 0;
    return m_sort.direction[static_cast<std::size_t>(column)];
}

std::string SearchSession::cellText(std::uint32_t row, int column) const
{
    // A row past the results gives an empty cell instead of indexing m_keys out of range.
    if (row >= m_keys.size())
        return {};
    return mapdb::cellText(m_database, m_keys[row], column);
}

std::string SearchSession::rowsText(std::uint32_t first, std::uint32_t count) const
{
    std::string out;
    // first + count is summed in size_t and clamped to the row count: with 10 rows, first 8 and
    // count 5 give rows 8 and 9, and first 12 gives an empty string.
    const std::size_t end = std::min<std::size_t>(m_keys.size(), std::size_t { first } + count);
    for (std::size_t row = first; row < end; ++row) {
        // Separators go only between rows and between cells, so the text ends with no newline or
        // tab.
        if (row != first)
            out += '\n';
        for (int column = 0; column < RESULT_COLUMN_COUNT; ++column) {
            if (column != 0)
                out += '\t';
            out += mapdb::cellText(m_database, m_keys[row], column);
        }
    }
    return out;
}

std::optional<RowMap> SearchSession::firstChosenMap(std::span<const RowRange> rows) const
{
    // The ranges are in list order: the first one starts at the topmost row.
    if (rows.empty() || rows.front().count == 0 || rows.front().first >= rowCount())
        return std::nullopt;
    const std::uint32_t row = rows.front().first;
    // The key is parsed back from the rank and seed cell texts the list shows, not read from the
    // record; a rank the parser rejects gives nullopt.
    RowMap map { cellText(row, COLUMN_RANK), cellText(row, COLUMN_SEED) };
    map.key = mapkey::parseMapKey(map.rank, map.seed);
    if (!map.key.rankValid)
        return std::nullopt;
    return map;
}

std::string SearchSession::csv(std::span<const RowRange> rows, CsvEncoding encoding) const
{
    // Shift_JIS uses the CP932 header and appendCsvRows; otherwise the single UTF-8 writer serves
    // every range of this call, so its converted cells are reused across ranges.
    const bool shiftJis = encoding == CsvEncoding::ShiftJisCrLf;
    Utf8CsvWriter utf8;
    std::string out = shiftJis ? csvHeader() : utf8.header();
    const auto append = [&](std::span<const std::uint32_t> keys) {
        if (shiftJis)
            appendCsvRows(out, m_database, keys);
        else
            utf8.appendRows(out, m_database, keys);
    };
    if (rows.empty()) {
        append(m_keys);
        return out;
    }
    for (const RowRange& range : rows) {
        // Each range is clamped to the results: with 10 keys, {8,5} writes rows 8 and 9, and
        // {12,3} gives first 10 and count 0, so nothing.
        const std::size_t first = std::min<std::size_t>(range.first, m_keys.size());
        const std::size_t count = std::min<std::size_t>(range.count, m_keys.size() - first);
        append(std::span(m_keys).subspan(first, count));
    }
    return out;
}

fileutil::SaveResult SearchSession::saveCsv(const std::filesystem::path& path, std::span<const RowRange> rows) const
{
    if (rows.empty())
        return writeCsvFile(path, m_database, {});
    // A non-empty selection is built in memory as Shift_JIS with CR LF and then written by
    // saveFile.
    return fileutil::saveFile(path, csv(rows, CsvEncoding::ShiftJisCrLf));
}

std::uint32_t buildDatabaseSeeds(MapDatabase& db, std::uint32_t seedBegin, std::uint32_t seedEnd)
{
    // An empty or inverted range builds nothing and returns 0; otherwise each seed gives one
    // record per class, so the result is (seedEnd - seedBegin) × MAPDB_CLASS_COUNT.
    seedEnd = std::min(seedEnd, MAPDB_SEED_COUNT);
    // A map's floors depend only on its seed, so the generator keeps them from one class to the next.
    const auto map = std::make_unique<TreasureMap>();
    GameRng rng;
    std::uint32_t built = 0;
    for (std::uint32_t seed = seedBegin; seed < seedEnd; ++seed) {
        for (int rankClass = 0; rankClass < static_cast<int>(MAPDB_CLASS_COUNT); ++rankClass) {
            // Each class is generated at that class's RANK_CLASS_FIRST rank, with the same rng and
            // map object for every call.
            map->generate(rng, maptables::RANK_CLASS_FIRST[rankClass], seed);
            db.StoreMap(rankClass, seed, *map);
            ++built;
        }
    }
    return built;
}

std::string buildDatabaseSlice(std::uint32_t seedBegin, std::uint32_t seedEnd)
{
    seedEnd = std::min(seedEnd, MAPDB_SEED_COUNT);
    if (seedBegin >= seedEnd)
        return {};
    const std::size_t seeds = seedEnd - seedBegin;
    // One zero-filled buffer of seeds × classes × record size bytes, filled by copying each
    // MapRecord's bytes into its slot.
    std::string slice(seeds * static_cast<std::size_t>(MAPDB_CLASS_COUNT) * MAPDB_RECORD_SIZE, '\0');
    const auto map = std::make_unique<TreasureMap>();
    GameRng rng;
    // All classes of a seed in a row, so that the generator keeps the seed's floors.
    for (std::uint32_t seed = seedBegin; seed < seedEnd; ++seed) {
        for (int rankClass = 0; rankClass < MAPDB_CLASS_COUNT; ++rankClass) {
            map->generate(rng, maptables::RANK_CLASS_FIRST[rankClass], seed);
            const MapRecord record = makeMapRecord(*map);
            // Class-major layout: for seeds 100 to 103 (4 seeds), class 2 and seed 101 land at
            // record 2 × 4 + 1 = 9.
            const std::size_t at = static_cast<std::size_t>(rankClass) * seeds + (seed - seedBegin);
            std::memcpy(slice.data() + at * MAPDB_RECORD_SIZE, &record, MAPDB_RECORD_SIZE);
        }
    }
    return slice;
}

bool placeDatabaseSlice(MapDatabase& db, std::uint32_t seedBegin, std::uint32_t seedEnd, std::string_view slice)
{
    // Both checks run before anything is written, so a refused slice leaves db unchanged.
    if (seedBegin >= seedEnd || seedEnd > MAPDB_SEED_COUNT)
        return false;
    const std::size_t seeds = seedEnd - seedBegin;
    if (slice.size() != seeds * static_cast<std::size_t>(MAPDB_CLASS_COUNT) * MAPDB_RECORD_SIZE)
        return false;
    // The records lie as the file holds them (the database writes them out as they lie).
    auto* bytes = const_cast<std::uint8_t*>(db.bytes().data());
    // Each class's block is copied with one memcpy starting at recordIndex(rankClass, seedBegin),
    // which needs consecutive seeds of one class to have consecutive record indices.
    for (int rankClass = 0; rankClass < MAPDB_CLASS_COUNT; ++rankClass) {
        const std::size_t from = static_cast<std::size_t>(rankClass) * seeds * MAPDB_RECORD_SIZE;
        std::memcpy(bytes + static_cast<std::size_t>(recordIndex(rankClass, seedBegin)) * MAPDB_RECORD_SIZE,
            slice.data() + from, seeds * MAPDB_RECORD_SIZE);
    }
    return true;
}

bool adoptDatabaseImage(MapDatabase& db, std::string_view image)
{
    // Any size other than MAPDB_FILE_SIZE is refused before db is touched.
    if (image.size() != MAPDB_FILE_SIZE)
        return false;
    // The records are the file's bytes in the same order (the database writes them out as they lie).
    MapDatabase fresh;
    std::memcpy(const_cast<std::uint8_t*>(fresh.bytes().data()), image.data(), MAPDB_FILE_SIZE);
    fresh.setLoaded(true);
    db = std::move(fresh);
    return true;
}

bool databaseMatchesSamples(const MapDatabase& db)
{
    const auto map = std::make_unique<TreasureMap>();
    GameRng rng;
    // Every class of each sample seed is regenerated and compared byte for byte with the stored
    // record; the first difference returns false.
    for (const std::uint32_t seed : SAMPLE_SEEDS) {
        for (int rankClass = 0; rankClass < static_cast<int>(MAPDB_CLASS_COUNT); ++rankClass) {
            map->generate(rng, maptables::RANK_CLASS_FIRST[rankClass], seed);
            const MapRecord fresh = makeMapRecord(*map);
            if (std::memcmp(&fresh, &db.RecordAt(rankClass, seed), sizeof(MapRecord)) != 0)
                return false;
        }
    }
    return true;
}

}

/*
 * Holds the web search's state: the database in use, an optional build in progress, one reusable
 * map, the result keys and the sort state. A build runs beginBuild, then buildSeeds one or more
 * times, then finishBuild or abandonBuild. adoptImage replaces the database with stored bytes, and
 * samplesMatch checks it by regenerating maps. search fills the keys, while sort, rows and csv
 * read them. Whenever the database is replaced the keys are cleared, because they index records of
 * the old one.
 */
#include "web/core/SearchSession.h"

#include "gamerng/GameRng.h"
#include "mapdb/CsvExport.h"
#include "mapdb/Utf8Csv.h"
#include "mapgen/MapTables.h"

#include <algorithm>
#include <cstring>

namespace websearch {

using namespace mapdb;

SearchSession::SearchSession()
    : m_map(std::make_unique<TreasureMap>())
{
}

void SearchSession::beginBuild() { m_building = std::make_unique<MapDatabase>(); }

std::uint32_t SearchSession::buildSeeds(std::uint32_t seedBegin, std::uint32_t seedEnd)
{
    if (!m_building)
        return 0;
    // The end is clamped to the seed count, and a begin at or past the end builds nothing. The
    // range [0, 2) builds 2 × MAPDB_CLASS_COUNT keys.
    seedEnd = std::min(seedEnd, MAPDB_SEED_COUNT);
    // A single generator serves every class and seed of this call.
    GameRng rng;
    std::uint32_t built = 0;
    for (std::uint32_t seed = seedBegin; seed < seedEnd; ++seed) {
        for (int rankClass = 0; rankClass < static_cast<int>(MAPDB_CLASS_COUNT); ++rankClass) {
            // Each class is generated at its first rank.
            m_map->generate(rng, maptables::RANK_CLASS_FIRST[rankClass], seed);
            m_building->StoreMap(rankClass, seed, *m_map);
            ++built;
        }
    }
    return built;
}

void SearchSession::finishBuild()
{
    if (!m_building)
        return;
    m_building->setLoaded(true);
    m_db = std::move(*m_building);
    m_building.reset();
    // The keys pointed into the old database. The sort directions are kept.
    m_keys.clear();
}

void SearchSession::abandonBuild() { m_building.reset(); }

bool SearchSession::adoptImage(std::string image)
{
    // The size is checked before anything is touched, so a wrong size leaves the database as it
    // was.
    if (image.size() != MAPDB_FILE_SIZE)
        return false;
    // The records are the file's bytes in the same order (the database writes them out as they lie).
    MapDatabase fresh;
    // The image is copied over a fresh database's bytes, and the fresh database then replaces the
    // old one.
    std::memcpy(const_cast<std::uint8_t*>(fresh.bytes().data()), image.data(), MAPDB_FILE_SIZE);
    fresh.setLoaded(true);
    m_db = std::move(fresh);
    m_keys.clear();
    return true;
}

bool SearchSession::samplesMatch(std::span<const std::uint32_t> seeds)
{
    GameRng rng;
    for (const std::uint32_t seed : seeds) {
        for (int rankClass = 0; rankClass < static_cast<int>(MAPDB_CLASS_COUNT); ++rankClass) {
            // Only the low 16 bits of a seed are used, so 0x12345 checks seed 0x2345.
            m_map->generate(rng, maptables::RANK_CLASS_FIRST[rankClass], seed & 0xFFFF);
            const MapRecord fresh = makeMapRecord(*m_map);
            const MapRecord& kept = m_db.RecordAt(rankClass, seed & 0xFFFF);
            // The whole record is compared byte for byte, and the first mismatch ends the check.
            if (std::memcmp(&fresh, &kept, sizeof(MapRecord)) != 0)
                return false;
        }
    }
    return true;
}

std::vector<CriterionProblem> readCriteria(std::span<const std::string> texts, SearchCriteria& criteria)
{
    std::vector<CriterionProblem> problems;
    // Texts past CRITERION_COUNT are ignored, and missing ones leave their criteria at the
    // default. A bad text is recorded and reading goes on, so every problem is listed.
    for (int c = 0; c < CRITERION_COUNT && c < static_cast<int>(texts.size()); ++c) {
        const auto criterion = static_cast<SearchCriterion>(c);
        const CriterionText text = parseCriterionText(criterion, texts[static_cast<std::size_t>(c)]);
        if (!text.ok()) {
            problems.push_back({ c, text.error, text.item });
            continue;
        }
        // One entry is the plain selection of the list; several are a set.
        if (text.entries.count() == 1)
            criteria.selection[static_cast<std::size_t>(c)] = text.entries.first();
        else
            criteria.accept(criterion, text.entries);
    }
    return problems;
}

SearchReply SearchSession::search(std::span<const std::string> criterionTexts, std::string_view seedRangeText)
{
    SearchReply reply;
    SearchCriteria criteria;
    reply.problems = readCriteria(criterionTexts, criteria);
    if (!reply.problems.empty())
        return reply;
    criteria.seedRangeText = std::string(seedRangeText);
    // Reset only once all criteria have been read, so a search with problems leaves the previous
    // results and sort in place.
    m_keys.clear();
    m_sort = SortState();
    const SearchOutcome outcome = searchDatabase(m_db, criteria, m_keys);
    reply.databaseLoaded = outcome.databaseLoaded;
    reply.hits = static_cast<std::uint32_t>(m_keys.size());
    reply.examined = outcome.examined;
    return reply;
}

int SearchSession::sort(int column)
{
    // An out-of-range column sorts nothing and returns 0.
    if (column < 0 || column >= RESULT_COLUMN_COUNT)
        return 0;
    return sortKeys(m_keys, m_db, column, m_sort);
}

int SearchSession::direction(int column) const
{
    if (column < 0 || column >= RESULT_COLUMN_COUNT)
        return 0;
    return m_sort.direction[static_cast<std::size_t>(column)];
}

std::string SearchSession::rows(std::uint32_t first, std::uint32_t count) const
{
    std::string out;
    // The sum is taken in size_t, and the end is clamped to the key count. A first past the end
    // gives an empty string.
    const std::size_t end = std::min<std::size_t>(m_keys.size(), std::size_t { first } + count);
    for (std::size_t row = first; row < end; ++row) {
        if (row != first)
            out += '\n';
        for (int column = 0; column < RESULT_COLUMN_COUNT; ++column) {
            if (column != 0)
                out += '\t';
            out += cellText(m_db, m_keys[row], column);
        }
    }
    return out;
}

std::string SearchSession::csv(std::span<const std::uint32_t> ranges, bool all, bool shiftJis) const
{
    Utf8CsvWriter utf8;
    // The header follows the encoding, and the UTF-8 writer is used only for UTF-8.
    std::string out = shiftJis ? csvHeader() : utf8.header();
    const auto append = [&](std::span<const std::uint32_t> keys) {
        if (shiftJis)
            appendCsvRows(out, m_db, keys);
        else
            utf8.appendRows(out, m_db, keys);
    };
    // With all set, the ranges are ignored. Without it, empty ranges give the header alone.
    if (all) {
        append(m_keys);
        return out;
    }
    for (std::size_t i = 0; i + 1 < ranges.size(); i += 2) {
        // Each pair is clamped to the keys: with 10 keys, (8, 5) gives rows 8 and 9, and (12, 3)
        // gives nothing. An unpaired trailing word is skipped.
        const std::size_t first = std::min<std::size_t>(ranges[i], m_keys.size());
        const std::size_t count = std::min<std::size_t>(ranges[i + 1], m_keys.size() - first);
        append(std::span(m_keys).subspan(first, count));
    }
    return out;
}

}

#pragma once

// The map database search of the web app: the database built or adopted in the worker's
// memory, the search with typed criteria, the sorted result keys, the visible rows' cells and
// the CSV export. Plain C++ over the core; SearchBindings.cpp hands it to JavaScript.

#include "mapdb/CriterionText.h"
#include "mapdb/MapDatabase.h"
#include "mapdb/MapSearch.h"
#include "mapgen/TreasureMap.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace websearch {

// One criterion that could not be read, with what the window shows for it.
struct CriterionProblem
{
    int criterion = 0;
    mapdb::CriterionTextError error = mapdb::CriterionTextError::None;
    std::string item; // UTF-8: the comma-separated item that was not understood
};

struct SearchReply
{
    std::vector<CriterionProblem> problems; // not empty: nothing was searched
    bool databaseLoaded = false;
    std::uint32_t hits = 0;
    std::uint32_t examined = 0;
};

class SearchSession
{
public:
    SearchSession();

    // ---- the database ----

    // Starts a build into a fresh, empty database; the one in use stays until finishBuild.
    void beginBuild();
    // Builds every class's records of the seeds [seedBegin, seedEnd), seed by seed with all
    // classes of a seed in a row as the core's builder does (a map's floors depend only on its
    // seed, so the generator keeps them from one class to the next). Returns the keys built. A
    // cancelled build stops between two such steps and is dropped with abandonBuild.
    std::uint32_t buildSeeds(std::uint32_t seedBegin, std::uint32_t seedEnd);
    // Puts the built database in use.
    void finishBuild();
    // Drops a build that was stopped.
    void abandonBuild();

    // Takes a stored image; refused (false, the database unchanged) unless it has the file's size.
    bool adoptImage(std::string image);
    // Whether the database in use holds, for every class of each given seed, the record that
    // generating the map gives: a spot check of a stored copy before it is trusted.
    bool samplesMatch(std::span<const std::uint32_t> seeds);
    // The database's bytes, as the file holds them.
    std::span<const std::uint8_t> image() const { return m_db.bytes(); }
    bool loaded() const { return m_db.isLoaded(); }
    const MapDatabase& database() const { return m_db; }

    // ---- search and results ----

    // Criteria as typed (UTF-8, blank for any value), in SearchCriterion order, and the seed
    // range text. The results and sort directions start afresh.
    SearchReply search(std::span<const std::string> criterionTexts, std::string_view seedRangeText);
    // A click on a column heading; returns the direction it sorted in (1 up, 2 down).
    int sort(int column);
    std::span<const std::uint32_t> keys() const { return m_keys; }
    int direction(int column) const;

    // The cells (CP932) of the rows [first, first + count): cells separated by '\t', rows by '\n'.
    std::string rows(std::uint32_t first, std::uint32_t count) const;
    // The CSV of the rows given as (first, count) pairs in list order, or of every row when
    // ranges is empty: Shift_JIS with CR LF, or UTF-8 with LF as the command-line tool writes it.
    std::string csv(std::span<const std::uint32_t> ranges, bool all, bool shiftJis) const;

private:
    MapDatabase m_db;
    std::unique_ptr<MapDatabase> m_building;
    std::unique_ptr<TreasureMap> m_map;
    std::vector<std::uint32_t> m_keys;
    mapdb::SortState m_sort;
};

// Reads the typed criteria the way the desktop's criterion boxes do: blank means any value, an
// entry or a comma list of entries, and ranges for numbers. Problems are listed in criterion order.
std::vector<CriterionProblem> readCriteria(std::span<const std::string> texts, mapdb::SearchCriteria& criteria);

}

#pragma once

// The map search as the window, the command-line tool and the web app all run it: the texts of
// the 22 criterion boxes and the seed range read into a query (or the boxes that cannot be read,
// with why), the search, the sort clicks with their directions, the rows and the CSV of the
// rows chosen. No Qt: the faces only hand it what the player typed and draw what it answers.

#include "mapdb/CriterionText.h"
#include "mapdb/MapDatabase.h"
#include "mapdb/MapSearch.h"
#include "mapdb/RowSelection.h"
#include "mapgen/MapKeyText.h"
#include "platform/AtomicFile.h"
#include "platform/StopFlag.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mapdb {

// ---- reading the criteria ----

// One criterion box as a face shows it: its text (UTF-8) and, when the player picked the text
// from the box's list, that entry's index (-1 when the text was typed).
struct CriterionBox
{
    std::string text;
    int chosen = -1;
};

// A box whose text could not be read, with the reason the window gives for it.
struct CriterionProblem
{
    SearchCriterion criterion = CRITERION_RANK_CLASS;
    CriterionTextError error = CriterionTextError::None;
    std::string item; // UTF-8: the comma-separated item that was not understood
    std::string message; // UTF-8: 「宝S：「20」は 0～15 のどれでもありません」
};

// The criteria as the search takes them, or the boxes that cannot be read (in criterion order).
// A box that cannot be read never means any value: with problems nothing is searched.
struct CriteriaReading
{
    SearchCriteria criteria;
    std::vector<CriterionProblem> problems;

    bool ok() const { return problems.empty(); }
    // The status line's note when a box cannot be read (UTF-8): the first problem and that
    // nothing was searched; empty when every box was read.
    std::string note() const;
};

// Reads one box: the entry picked from the list (its text unchanged) is that entry; other text
// is read as typed ranges and comma lists.
[[nodiscard]] CriterionText readCriterionBox(SearchCriterion criterion, const CriterionBox& box);

// Reads every box (in SearchCriterion order; missing boxes mean any value) and the seed-range
// text (as its box shows it; read by parseSeedRange when the search runs).
[[nodiscard]] CriteriaReading readCriteria(std::span<const CriterionBox> boxes, std::string_view seedRangeText);
// The same for typed texts only (a link, the command line).
[[nodiscard]] CriteriaReading readCriteria(std::span<const std::string> texts, std::string_view seedRangeText);

// The seed range of the window's first search ("0000-7FFF"), and the one the command-line tool
// searches when told nothing ("0000-FFFF": every seed).
std::string_view defaultSeedRangeText();
std::string_view everySeedRangeText();

// The name of a criterion on the command line (after "--") and in a search link: "rank",
// "enemy-rank", ... "i-chests".
std::string_view criterionOptionName(SearchCriterion criterion);

// The caption of a criterion box on a face that labels every box: the window's label, and for
// the two unlabelled word boxes 名2 and 名3.
std::string criterionCaption(SearchCriterion criterion);

// ---- sort clicks given as text ----

// A column given as a number 0..25 or as a heading that only one column has (blanks around it
// are ignored); nullopt with the reason in English otherwise.
struct SortColumnReading
{
    std::optional<int> column;
    std::string problem;
};
[[nodiscard]] SortColumnReading readSortColumn(std::string_view text);

// The note for the items of a sort list that name no single column (UTF-8): 「並べ替えの列が読めません:
// 99, x」; empty when there are none.
std::string unreadSortNote(std::span<const std::string> items);

// A link's sort items (UTF-8) read as column clicks in order: blank items are passed over, and an
// item that names no single column is left out and named in the note (unreadSortNote); a link
// is followed as far as it can be read.
struct SortItemsReading
{
    std::vector<int> columns;
    std::string note;
};
[[nodiscard]] SortItemsReading readSortItems(std::span<const std::string> items);

// ---- the search and its results ----

// The report box's text after a search, and the note for the status line.
struct SearchReply
{
    std::vector<CriterionProblem> problems; // not empty: nothing was searched, the results stand
    bool databaseLoaded = false;
    bool cancelled = false;
    std::uint32_t hits = 0;
    std::uint32_t examined = 0;
    long long elapsedMs = 0;
    std::string summary; // CP932: the report box after the search (empty with problems)
    std::string note; // UTF-8: the status line's note (the problems), empty otherwise
};

enum class CsvEncoding
{
    ShiftJisCrLf, // the window's file
    Utf8Lf, // as the command-line tool prints it
};

// The map of a row as the list shows it: its rank and seed cells (CP932) and the key they read as.
struct RowMap
{
    std::string rank;
    std::string seed;
    mapkey::MapKeyEntry key {};
};

// One search over a database the caller keeps (the window and the browser replace it after a
// rebuild; the session reads it as it is at each call).
class SearchSession
{
public:
    // Milliseconds of a steady clock; the search reports how long its scan took.
    using Clock = std::function<long long()>;

    explicit SearchSession(const MapDatabase& database, Clock clock = {});

    const MapDatabase& database() const { return m_database; }

    // Reads and searches in one call (the scan ends early when stop is requested). A reading
    // with problems searches nothing and keeps the results.
    SearchReply search(const CriteriaReading& reading, platform::StopFlag stop = {});

    // For a face that scans on a thread of its own: the scan, then the hits it found. Starts the
    // results afresh (scan order, every column unsorted).
    SearchReply finish(const SearchOutcome& outcome, std::vector<std::uint32_t> hits, long long elapsedMs);

    // Replaces the results (a test, a face that keeps a list of its own). Sort directions start afresh.
    void setKeys(std::vector<std::uint32_t> keys);
    void clear() { setKeys({}); }

    // A click on a column heading: the first sorts ascending, the next descending, stable, so
    // earlier clicks order the rows that tie. Returns SortState::ASCENDING or DESCENDING, 0 for
    // a column that does not exist.
    int sort(int column);
    // Several clicks in order (a link's sort list).
    void sortBy(std::span<const int> columns);
    // The direction of a column's last click (SortState::DESCENDING before any).
    int direction(int column) const;

    std::span<const std::uint32_t> keys() const { return m_keys; }
    std::uint32_t rowCount() const { return static_cast<std::uint32_t>(m_keys.size()); }
    std::uint32_t keyAt(std::uint32_t row) const { return m_keys[row]; }
    // The CP932 text of a cell, as the list shows it and the CSV writes it.
    std::string cellText(std::uint32_t row, int column) const;
    // The cells (CP932) of the rows [first, first + count): cells separated by '\t', rows by '\n'.
    std::string rowsText(std::uint32_t first, std::uint32_t count) const;

    // The map a double-click computes: the topmost of the rows chosen, read back from its rank
    // and seed cells; nullopt when no row is chosen or its rank cannot be computed.
    std::optional<RowMap> firstChosenMap(std::span<const RowRange> rows) const;

    // The CSV of the rows chosen (in list order as given), or of every row for no ranges.
    std::string csv(std::span<const RowRange> rows, CsvEncoding encoding) const;
    // The chosen rows' CSV (Shift_JIS, CR LF) saved to path; nothing is written on a failure.
    [[nodiscard]] fileutil::SaveResult saveCsv(const std::filesystem::path& path, std::span<const RowRange> rows) const;

private:
    const MapDatabase& m_database;
    Clock m_clock;
    std::vector<std::uint32_t> m_keys;
    SortState m_sort;
};

// ---- a database built or kept by a face in steps ----

// Builds every class's records of the seeds [seedBegin, seedEnd) into db, seed by seed with all
// classes of a seed in a row. Returns the records built.
std::uint32_t buildDatabaseSeeds(MapDatabase& db, std::uint32_t seedBegin, std::uint32_t seedEnd);
// The records of the seeds [seedBegin, seedEnd) of every class, as the file holds them: class by
// class, each class's records of those seeds in seed order. Several builders (a browser's
// workers) each make slices, and placeDatabaseSlice joins them into one database.
std::string buildDatabaseSlice(std::uint32_t seedBegin, std::uint32_t seedEnd);
// Puts a slice made by buildDatabaseSlice for the same seeds into db; false (db unchanged) when
// the seeds or the slice's size do not fit.
bool placeDatabaseSlice(MapDatabase& db, std::uint32_t seedBegin, std::uint32_t seedEnd, std::string_view slice);
// Takes a stored image into db (loaded); refused (false, db unchanged) unless it has the file's size.
bool adoptDatabaseImage(MapDatabase& db, std::string_view image);
// Whether db holds, for every class of a few seeds spread over the range, the record that
// generating the map gives: a spot check of a stored copy before it is trusted.
bool databaseMatchesSamples(const MapDatabase& db);

}

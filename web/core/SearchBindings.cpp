// The map search as JavaScript sees it (embind): bindings over the core's search session and the
// database kept in steps, nothing more. Texts that the core keeps in CP932 leave as bytes
// (Uint8Array) for the app's bridge to decode; typed criteria come in as UTF-8 strings, and the
// window's own words (labels, captions, messages) leave as UTF-8 strings.

#include "mapdb/CsvExport.h"
#include "mapdb/DatabaseBuilder.h"
#include "mapdb/MapDatabase.h"
#include "mapdb/MapWindowCaptions.h"
#include "mapdb/SearchSession.h"

#include "web/core/BridgeBytes.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <memory>
#include <string>
#include <vector>

using emscripten::val;

namespace {

std::vector<std::uint32_t> wordsIn(const val& array)
{
    std::vector<std::uint32_t> out(array["length"].as<std::size_t>());
    val(emscripten::typed_memory_view(out.size(), out.data())).call<void>("set", array);
    return out;
}

val directionsOf(const mapdb::SearchSession& session)
{
    val out = val::array();
    for (int column = 0; column < mapdb::RESULT_COLUMN_COUNT; ++column)
        out.call<void>("push", session.direction(column));
    return out;
}

// The records of the seeds [first, end) of every class, for the worker that joins them.
val buildSlice(std::uint32_t first, std::uint32_t end)
{
    return webcore::bytesOf(mapdb::buildDatabaseSlice(first, end));
}

// The database in use, a build in progress beside it, and the search session over the first.
class JsSearchSession
{
public:
    void beginBuild() { m_building = std::make_unique<MapDatabase>(); }
    std::uint32_t buildSeeds(std::uint32_t first, std::uint32_t end)
    {
        return m_building ? mapdb::buildDatabaseSeeds(*m_building, first, end) : 0;
    }
    void finishBuild()
    {
        if (!m_building)
            return;
        m_building->setLoaded(true);
        m_db = std::move(*m_building);
        m_building.reset();
        m_session.clear();
    }
    void abandonBuild() { m_building.reset(); }
    // A slice made by buildDatabaseSlice (another worker's) into the database being built.
    bool placeSlice(std::uint32_t first, std::uint32_t end, const std::string& slice)
    {
        return m_building && mapdb::placeDatabaseSlice(*m_building, first, end, slice);
    }
    bool adoptImage(const std::string& bytes)
    {
        const bool adopted = mapdb::adoptDatabaseImage(m_db, bytes);
        if (adopted)
            m_session.clear();
        return adopted;
    }
    bool samplesMatch() const { return mapdb::databaseMatchesSamples(m_db); }
    val image() const
    {
        const auto bytes = m_db.bytes();
        return webcore::bytesOf(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }

    // {problems: [{criterion, error, item, message}], note, loaded, hits, examined, ms, summary,
    // directions}: the link's sort clicks are applied after a search that ran.
    val search(const val& texts, const std::string& seedRange, const val& sortClicks)
    {
        const auto typed = emscripten::vecFromJSArray<std::string>(texts);
        const mapdb::SearchReply reply = m_session.search(mapdb::readCriteria(typed, seedRange));
        if (reply.problems.empty())
            m_session.sortBy(emscripten::vecFromJSArray<int>(sortClicks));
        val out = val::object();
        val problems = val::array();
        for (const mapdb::CriterionProblem& p : reply.problems) {
            val problem = val::object();
            problem.set("criterion", static_cast<int>(p.criterion));
            problem.set("error", static_cast<int>(p.error));
            problem.set("item", p.item);
            problem.set("message", p.message);
            problems.call<void>("push", problem);
        }
        out.set("problems", problems);
        out.set("note", reply.note);
        out.set("loaded", reply.databaseLoaded);
        out.set("hits", reply.hits);
        out.set("examined", reply.examined);
        out.set("ms", static_cast<double>(reply.elapsedMs));
        out.set("summary", webcore::bytesOf(reply.summary));
        out.set("directions", directionsOf(m_session));
        return out;
    }
    int sort(int column) { return m_session.sort(column); }
    val rows(std::uint32_t first, std::uint32_t count) const
    {
        return webcore::bytesOf(m_session.rowsText(first, count));
    }
    // The rows given as (first, count) pairs in list order, or every row when ranges is empty.
    val csv(const val& ranges, bool shiftJis) const
    {
        const std::vector<std::uint32_t> words = wordsIn(ranges);
        std::vector<mapdb::RowRange> rows;
        for (std::size_t i = 0; i + 1 < words.size(); i += 2)
            rows.push_back({ words[i], words[i + 1] });
        return webcore::bytesOf(
            m_session.csv(rows, shiftJis ? mapdb::CsvEncoding::ShiftJisCrLf : mapdb::CsvEncoding::Utf8Lf));
    }

private:
    MapDatabase m_db;
    std::unique_ptr<MapDatabase> m_building;
    mapdb::SearchSession m_session { m_db };
};

// The rows chosen in the results table (bound for the page's own core: its clicks answer within
// a frame), as (first, count) pairs in list order, as the CSV job takes them.
val flatRanges(const mapdb::RowSelection& selection)
{
    std::vector<std::uint32_t> words;
    for (const mapdb::RowRange& r : selection.ranges()) {
        words.push_back(r.first);
        words.push_back(r.count);
    }
    return val::global("Uint32Array").new_(emscripten::typed_memory_view(words.size(), words.data()));
}

// The criteria as the query window lists them: {label, caption, param, editable, numeric,
// entries} (UTF-8): param is the name of the criterion in a link and on the command line.
val criteria()
{
    val out = val::array();
    for (int c = 0; c < mapdb::CRITERION_COUNT; ++c) {
        const auto criterion = static_cast<mapdb::SearchCriterion>(c);
        const mapdb::CriterionInfo& info = mapdb::criterionInfo(criterion);
        val one = val::object();
        one.set("label", std::string(info.label));
        one.set("caption", mapdb::criterionCaption(criterion));
        one.set("param", std::string(mapdb::criterionOptionName(criterion)));
        one.set("editable", info.editable);
        one.set("numeric", info.numeric);
        one.set("entries", webcore::textListOf(mapdb::criterionEntries(criterion)));
        out.call<void>("push", one);
    }
    return out;
}

// The result list's columns: {heading, width} (UTF-8, pixels).
val resultColumns()
{
    val out = val::array();
    for (const mapdb::ResultColumn& column : mapdb::resultColumns()) {
        val one = val::object();
        one.set("heading", std::string(column.heading));
        one.set("width", column.width);
        out.call<void>("push", one);
    }
    return out;
}

// A link's sort items as column numbers, as the tool's --sort reads them; the note names the
// items that name no single column (empty when every item was read). Blank items are skipped.
val readSortItems(const val& items)
{
    const mapdb::SortItemsReading reading = mapdb::readSortItems(emscripten::vecFromJSArray<std::string>(items));
    val sort = val::array();
    for (const int column : reading.columns)
        sort.call<void>("push", column);
    val out = val::object();
    out.set("sort", sort);
    out.set("note", reading.note);
    return out;
}

val seedRanges() { return webcore::textListOf(mapdb::SEED_RANGE_ENTRIES); }

// The window's build texts (UTF-8): the progress dialog's title and cancel button, its counter
// and whole percent, and the notes after a build.
val buildTexts()
{
    val out = val::object();
    out.set("title", std::string(mapdb::BUILD_DIALOG_TITLE));
    out.set("cancel", std::string(mapdb::BUILD_CANCEL_TEXT));
    return out;
}
// The window's CSV export: its menu command and the file name its save dialog offers (UTF-8).
val csvTexts()
{
    val out = val::object();
    out.set("command", std::string(mapdb::CSV_MENU_TEXT));
    out.set("fileName", std::string(mapdb::CSV_INITIAL_NAME));
    return out;
}
// The search's words on the web's controls (UTF-8): the view's title, the window's search
// button, and the page's own (clear, the whole CSV, the selection count's suffix, the database
// being opened or built, the reason of an insecure page).
val searchCaptions()
{
    return webcore::wordsOf({
        { "title", mapdb::SEARCH_VIEW_TITLE },
        { "search", mapdb::SEARCH_CAPTION },
        { "clearCriteria", mapdb::CLEAR_CRITERIA_CAPTION },
        { "csvAllRows", mapdb::CSV_ALL_ROWS_CAPTION },
        { "selectedRows", mapdb::SELECTED_ROWS_SUFFIX },
        { "opening", mapdb::DATABASE_OPENING_NOTE },
        { "buildDatabase", mapdb::BUILD_DATABASE_CAPTION },
        { "insecurePage", mapdb::INSECURE_PAGE_REASON },
    });
}
std::string databaseNotKeptNote(const std::string& reason) { return mapdb::databaseNotKeptNote(reason); }
std::string buildCounterText(std::uint32_t done) { return mapdb::buildCounterText(done); }
std::string buildDoneNote(double seconds) { return mapdb::buildDoneNote(seconds); }
std::string buildCancelledNote(double seconds) { return mapdb::buildCancelledNote(seconds); }
std::string defaultSeedRange() { return std::string(mapdb::defaultSeedRangeText()); }
std::string seedRangeLabel() { return std::string(mapdb::SEED_RANGE_LABEL); }

}

EMSCRIPTEN_BINDINGS(web_search)
{
    emscripten::function("searchCriteria", &criteria);
    emscripten::function("buildDatabaseSlice", &buildSlice);
    emscripten::function("resultColumns", &resultColumns);
    emscripten::function("readSortItems", &readSortItems);
    emscripten::function("seedRanges", &seedRanges);
    emscripten::function("defaultSeedRange", &defaultSeedRange);
    emscripten::function("seedRangeLabel", &seedRangeLabel);
    emscripten::function("buildTexts", &buildTexts);
    emscripten::function("csvTexts", &csvTexts);
    emscripten::function("searchCaptions", &searchCaptions);
    emscripten::function("databaseNotKeptNote", &databaseNotKeptNote);
    emscripten::function("buildCounterText", &buildCounterText);
    emscripten::function("buildPercent", &mapdb::buildPercent);
    emscripten::function("buildDoneNote", &buildDoneNote);
    emscripten::function("buildCancelledNote", &buildCancelledNote);
    emscripten::constant("MAPDB_FILE_SIZE", static_cast<double>(mapdb::MAPDB_FILE_SIZE));
    emscripten::constant("MAPDB_SEED_COUNT", mapdb::MAPDB_SEED_COUNT);
    emscripten::constant("MAPDB_KEY_COUNT", mapdb::MAPDB_KEY_COUNT);
    emscripten::class_<JsSearchSession>("SearchSession")
        .constructor<>()
        .function("beginBuild", &JsSearchSession::beginBuild)
        .function("buildSeeds", &JsSearchSession::buildSeeds)
        .function("finishBuild", &JsSearchSession::finishBuild)
        .function("abandonBuild", &JsSearchSession::abandonBuild)
        .function("placeSlice", &JsSearchSession::placeSlice)
        .function("adoptImage", &JsSearchSession::adoptImage)
        .function("samplesMatch", &JsSearchSession::samplesMatch)
        .function("image", &JsSearchSession::image)
        .function("search", &JsSearchSession::search)
        .function("sort", &JsSearchSession::sort)
        .function("rows", &JsSearchSession::rows)
        .function("csv", &JsSearchSession::csv);
    emscripten::class_<mapdb::RowSelection>("RowSelection")
        .constructor<>()
        .function("click", &mapdb::RowSelection::click)
        .function("selectAll", &mapdb::RowSelection::selectAll)
        .function("clear", &mapdb::RowSelection::clear)
        .function("size", &mapdb::RowSelection::size)
        .function("has", &mapdb::RowSelection::contains)
        .function("flat", &flatRanges);
}

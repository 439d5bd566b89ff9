// The search session as JavaScript sees it (embind). Texts that the core keeps in CP932 leave as
// bytes (Uint8Array) for the app's bridge to decode; typed criteria come in as UTF-8 strings.

#include "web/core/SearchSession.h"

#include "web/core/BridgeBytes.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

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

class JsSearchSession
{
public:
    void beginBuild() { m_session.beginBuild(); }
    std::uint32_t buildSeeds(std::uint32_t first, std::uint32_t end) { return m_session.buildSeeds(first, end); }
    void finishBuild() { m_session.finishBuild(); }
    void abandonBuild() { m_session.abandonBuild(); }
    bool adoptImage(std::string bytes) { return m_session.adoptImage(std::move(bytes)); }
    bool samplesMatch(const val& seeds) { return m_session.samplesMatch(wordsIn(seeds)); }
    val image() const
    {
        const auto bytes = m_session.image();
        return webcore::bytesOf(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }

    // {problems: [{criterion, error, item}], loaded, hits, examined}
    val search(const val& texts, const std::string& seedRange)
    {
        const auto typed = emscripten::vecFromJSArray<std::string>(texts);
        const websearch::SearchReply reply = m_session.search(typed, seedRange);
        val out = val::object();
        val problems = val::array();
        for (const websearch::CriterionProblem& p : reply.problems) {
            val problem = val::object();
            problem.set("criterion", p.criterion);
            problem.set("error", static_cast<int>(p.error));
            problem.set("item", p.item);
            problems.call<void>("push", problem);
        }
        out.set("problems", problems);
        out.set("loaded", reply.databaseLoaded);
        out.set("hits", reply.hits);
        out.set("examined", reply.examined);
        return out;
    }
    int sort(int column) { return m_session.sort(column); }
    val rows(std::uint32_t first, std::uint32_t count) const { return webcore::bytesOf(m_session.rows(first, count)); }
    val csv(const val& ranges, bool all, bool shiftJis) const
    {
        return webcore::bytesOf(m_session.csv(wordsIn(ranges), all, shiftJis));
    }

private:
    websearch::SearchSession m_session;
};

// The criteria as the query window lists them: {label, editable, numeric, entries} (UTF-8).
val criteria()
{
    val out = val::array();
    for (int c = 0; c < mapdb::CRITERION_COUNT; ++c) {
        const auto criterion = static_cast<mapdb::SearchCriterion>(c);
        const mapdb::CriterionInfo& info = mapdb::criterionInfo(criterion);
        val entries = val::array();
        for (const std::string& entry : mapdb::criterionEntries(criterion))
            entries.call<void>("push", entry);
        val one = val::object();
        one.set("label", std::string(info.label));
        one.set("editable", info.editable);
        one.set("numeric", info.numeric);
        one.set("entries", entries);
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

// The seed range box's entries and the one selected at start.
val seedRanges() { return webcore::textListOf(mapdb::SEED_RANGE_ENTRIES); }

// The report box's texts after a search (CP932): the summary, or the missing-database line.
val searchSummary(std::uint32_t hits, std::uint32_t examined, double elapsedMs)
{
    return webcore::bytesOf(mapdb::searchSummary(hits, examined, static_cast<long long>(elapsedMs)));
}
val missingDatabaseText() { return webcore::bytesOf(mapdb::missingDatabaseText()); }

}

EMSCRIPTEN_BINDINGS(web_search)
{
    emscripten::function("searchCriteria", &criteria);
    emscripten::function("resultColumns", &resultColumns);
    emscripten::function("seedRanges", &seedRanges);
    emscripten::constant("SEED_RANGE_DEFAULT_ENTRY", mapdb::SEED_RANGE_DEFAULT_ENTRY);
    emscripten::constant("MAPDB_FILE_SIZE", static_cast<double>(mapdb::MAPDB_FILE_SIZE));
    emscripten::constant("MAPDB_SEED_COUNT", mapdb::MAPDB_SEED_COUNT);
    emscripten::function("searchSummary", &searchSummary);
    emscripten::function("missingDatabaseText", &missingDatabaseText);
    emscripten::class_<JsSearchSession>("SearchSession")
        .constructor<>()
        .function("beginBuild", &JsSearchSession::beginBuild)
        .function("buildSeeds", &JsSearchSession::buildSeeds)
        .function("finishBuild", &JsSearchSession::finishBuild)
        .function("abandonBuild", &JsSearchSession::abandonBuild)
        .function("adoptImage", &JsSearchSession::adoptImage)
        .function("samplesMatch", &JsSearchSession::samplesMatch)
        .function("image", &JsSearchSession::image)
        .function("search", &JsSearchSession::search)
        .function("sort", &JsSearchSession::sort)
        .function("rows", &JsSearchSession::rows)
        .function("csv", &JsSearchSession::csv);
}

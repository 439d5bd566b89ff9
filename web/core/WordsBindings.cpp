// The page's own words and the map view's, as JavaScript sees them (embind, UTF-8 strings): the
// frame's, the update offer's and the workers', and the map window's captions with the glyphs
// of its floor drawings.

#include "mapdb/MapWindowCaptions.h"
#include "mapgen/ReportGlyphs.h"
#include "platform/PageWords.h"

#include "web/core/BridgeBytes.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <string>

using emscripten::val;

namespace {

// Gathers the frame's, the update offer's and the workers' texts into one object through
// webcore::wordsOf; each pair is a property name the page reads and the platform text behind it.
val appWords()
{
    return webcore::wordsOf({
        { "loading", platform::PAGE_LOADING },
        { "updateInstalled", platform::UPDATE_INSTALLED },
        { "reload", platform::UPDATE_RELOAD },
        { "later", platform::UPDATE_LATER },
        { "computeWorker", platform::COMPUTE_WORKER_NAME },
        { "buildWorker", platform::BUILD_WORKER_NAME },
        { "searchWorker", platform::SEARCH_WORKER_NAME },
        { "shopWorker", platform::SHOP_WORKER_NAME },
        { "scriptNotLoaded", platform::WORKER_SCRIPT_NOT_LOADED },
        { "messageNotRead", platform::WORKER_MESSAGE_NOT_READ },
        { "stopped", platform::WORKER_STOPPED },
    });
}

// Takes and returns std::string so embind can bind it directly, and passes all three arguments on
// unchanged to the platform's own text builder.
std::string workerFailureText(const std::string& worker, bool started, const std::string& reason)
{
    return platform::workerFailureText(worker, started, reason);
}

val reportCaptions()
{
    // Mixes the map window's captions with the glyphs of its floor drawings, so the map view gets
    // both from one call.
    return webcore::wordsOf({
        { "title", mapdb::REPORT_VIEW_TITLE },
        { "compute", mapdb::COMPUTE_CAPTION },
        { "timeTableGroup", mapdb::TIME_TABLE_GROUP },
        { "timeTable", mapdb::TIME_TABLE_CAPTION },
        { "timeStart", mapdb::TIME_START_CAPTION },
        { "timeLength", mapdb::TIME_LENGTH_CAPTION },
        { "copy", mapdb::COPY_CAPTION },
        { "copied", mapdb::COPIED_CAPTION },
        { "openInTimer", mapdb::OPEN_IN_TIMER_CAPTION },
        { "upGlyph", maptables::UP_GLYPH },
        { "downGlyph", maptables::DOWN_GLYPH },
        { "chestGlyph", maptables::CHEST_GLYPH },
    });
}

}

// Registers the three functions when the module loads; the quoted names are the ones the page
// calls, so renaming one breaks those calls.
EMSCRIPTEN_BINDINGS(web_words)
{
    emscripten::function("appWords", &appWords);
    emscripten::function("workerFailureText", &workerFailureText);
    emscripten::function("reportCaptions", &reportCaptions);
}

/*
 * Registers the core's entry points with embind under the JavaScript names the page's bridge
 * calls: eleven free functions and one class, ChestTimer, that wraps WebChestTimer. Nothing here
 * computes anything. Each quoted name forwards to the C++ function after embind converts its
 * arguments, so CP932 texts arrive as std::string. The quoted strings are the contract with
 * bridge.ts: renaming one, or dropping an entry, breaks the page's call even though the C++ side
 * still builds.
 */
#include "web/core/Bridge.h"
#include "web/core/TimerBridge.h"

#include <emscripten/bind.h>

// The module's table of contents: what the page's bridge (web/src/core/bridge.ts) can call.
EMSCRIPTEN_BINDINGS(corvane_core)
{
    using namespace emscripten;
    using webcore::WebChestTimer;

    function("mapReport", &webcore::mapReport);
    function("mapFloors", &webcore::mapFloors);
    function("importPelmoraSettings", &webcore::importPelmoraSettings);
    function("registerPelmoraMap", &webcore::registerPelmoraMap);
    function("mapKeyOfEntry", &webcore::mapKeyOfEntry);
    function("pastedMapKey", &webcore::pastedMapKey);
    // The JavaScript name differs from the C++ one here: the page calls keptTimerKey, and that
    // runs webcore::keptKey.
    function("keptTimerKey", &webcore::keptKey);
    function("timerLinkNotes", &webcore::timerLinkNotes);
    function("missingFloorNote", &webcore::missingFloorNote);
    function("cueLimits", &webcore::cueLimits);
    function("timerCaptions", &webcore::timerCaptions);

    // The class has only a default constructor, so the page gets an empty timer, and any setup
    // must come through its methods, such as load and restore. An instance created from JavaScript
    // lives on the module's heap until the page calls delete() on it. A method left out of this
    // list cannot be reached from the page.
    class_<WebChestTimer>("ChestTimer")
        .constructor<>()
        .function("load", &WebChestTimer::load)
        .function("answer", &WebChestTimer::answer)
        .function("depth", &WebChestTimer::depth)
        .function("name", &WebChestTimer::name)
        .function("depthText", &WebChestTimer::depthText)
        .function("drawing", &WebChestTimer::drawing)
        .function("floor", &WebChestTimer::floor)
        .function("setFloor", &WebChestTimer::setFloor)
        .function("shown", &WebChestTimer::shown)
        .function("setShown", &WebChestTimer::setShown)
        .function("setPeek", &WebChestTimer::setPeek)
        .function("grid", &WebChestTimer::grid)
        .function("start", &WebChestTimer::start)
        .function("stop", &WebChestTimer::stop)
        .function("running", &WebChestTimer::running)
        .function("tick", &WebChestTimer::tick)
        .function("readout", &WebChestTimer::readout)
        .function("chooseCell", &WebChestTimer::chooseCell)
        .function("chooseFinderLine", &WebChestTimer::chooseFinderLine)
        .function("clearTarget", &WebChestTimer::clearTarget)
        .function("hasTarget", &WebChestTimer::hasTarget)
        .function("target", &WebChestTimer::target)
        .function("markedChest", &WebChestTimer::markedChest)
        .function("chestInfo", &WebChestTimer::chestInfo)
        .function("nudge", &WebChestTimer::nudge)
        .function("calibration", &WebChestTimer::calibration)
        .function("missItems", &WebChestTimer::missItems)
        .function("explainMiss", &WebChestTimer::explainMiss)
        .function("applyOffer", &WebChestTimer::applyOffer)
        .function("finderItems", &WebChestTimer::finderItems)
        .function("setFinderItem", &WebChestTimer::setFinderItem)
        .function("finder", &WebChestTimer::finder)
        .function("setCues", &WebChestTimer::setCues)
        .function("cues", &WebChestTimer::cues)
        .function("upcomingCues", &WebChestTimer::upcomingCues)
        .function("keptState", &WebChestTimer::keptState)
        .function("restore", &WebChestTimer::restore)
        .function("firstFloorWithChests", &WebChestTimer::firstFloorWithChests)
        .function("noChests", &WebChestTimer::noChests)
        .function("setHighlights", &WebChestTimer::setHighlights);
}

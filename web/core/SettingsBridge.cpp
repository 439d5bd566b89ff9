/*
 * Connects the page's map and highlight lists to chesttimer's settings routines, with no state
 * kept between calls. Each import or register call rebuilds a PelmoraSettings from the page's
 * JavaScript arrays and passes it to chesttimer. It then returns the resulting lists as byte
 * arrays so the page can replace its own copies. The key helpers split a list entry, or pasted
 * clipboard text, into rank and seed bytes.
 */
#include "web/core/Bridge.h"
#include "web/core/BridgeBytes.h"

#include "chesttimer/ClipboardKey.h"
#include "chesttimer/PelmoraSettings.h"

#include <emscripten/val.h>

#include <string>
#include <vector>

using emscripten::val;

namespace webcore {

namespace {
    // The lists the page keeps: the registered maps and the four highlight lists, each entry
    // the bytes of one line.
    chesttimer::PelmoraSettings keptLists(const val& maps, const val& colours)
    {
        chesttimer::PelmoraSettings kept;
        kept.maps = emscripten::vecFromJSArray<std::string>(maps);
        const unsigned lists = colours["length"].as<unsigned>();
        // Both bounds apply. Lists the page sends beyond the size of kept.colours are dropped. If
        // the page sends fewer, the remaining lists keep the value a fresh PelmoraSettings gives
        // them.
        for (unsigned c = 0; c < kept.colours.size() && c < lists; ++c)
            kept.colours[c] = emscripten::vecFromJSArray<std::string>(colours[c]);
        return kept;
    }

    val listsReply(const chesttimer::SettingsImport& change)
    {
        val result = object();
        // The lists go back whether or not anything was imported, so the page can always overwrite
        // its copies with them.
        result.set("changed", change.imported);
        result.set("maps", bytesListOf(change.lists.maps));
        val colours = val::array();
        for (const auto& list : change.lists.colours)
            colours.call<void>("push", bytesListOf(list));
        result.set("colours", colours);
        result.set("status", change.status);
        return result;
    }
}

val importPelmoraSettings(const val& maps, const val& colours, const std::string& file, const std::string& name)
{
    // The settings are rebuilt from the page's arrays on every call, so the page alone holds them
    // between calls.
    return listsReply(chesttimer::importSettings(keptLists(maps, colours), file, name));
}

val registerPelmoraMap(
    const val& maps, const val& colours, const std::string& rank, const std::string& seed, const std::string& name)
{
    return listsReply(chesttimer::registerMap(keptLists(maps, colours), rank, seed, name));
}

val mapKeyOfEntry(const std::string& entry)
{
    const chesttimer::MapKeyTexts key = chesttimer::mapKeyOfEntry(entry);
    val result = object();
    result.set("rank", bytesOf(key.rank));
    result.set("seed", bytesOf(key.seed));
    return result;
}

val pastedMapKey(const std::string& clipboardText)
{
    const std::optional<chesttimer::MapKeyTexts> key = chesttimer::pastedMapKey(clipboardText);
    // Null tells the page the clipboard text held no map key.
    if (!key)
        return val::null();
    val result = object();
    result.set("rank", bytesOf(key->rank));
    result.set("seed", bytesOf(key->seed));
    return result;
}

}

#include "web/core/Bridge.h"
#include "web/core/BridgeBytes.h"

#include "chesttimer/ClipboardKey.h"
#include "chesttimer/PelmoraSettings.h"

#include <emscripten/val.h>

#include <string>
#include <vector>

using emscripten::val;

namespace webcore {

val parsePelmoraSettings(const std::string& text)
{
    const chesttimer::PelmoraSettings settings = chesttimer::parseSettings(text);
    val result = object();
    result.set("maps", bytesListOf(settings.maps));
    val colours = val::array();
    for (const auto& list : settings.colours)
        colours.call<void>("push", bytesListOf(list));
    result.set("colours", colours);
    return result;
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
    if (!key)
        return val::null();
    val result = object();
    result.set("rank", bytesOf(key->rank));
    result.set("seed", bytesOf(key->seed));
    return result;
}

}

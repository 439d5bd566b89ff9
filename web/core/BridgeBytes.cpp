#include "web/core/BridgeBytes.h"

#include <emscripten/val.h>

namespace webcore {

emscripten::val bytesOf(std::string_view bytes)
{
    // The memory view is only valid until the next allocation in the module; the copy is not.
    const emscripten::val view(
        emscripten::typed_memory_view(bytes.size(), reinterpret_cast<const unsigned char*>(bytes.data())));
    return emscripten::val::global("Uint8Array").new_(view);
}

emscripten::val wordsOf(NamedWords words)
{
    emscripten::val out = emscripten::val::object();
    for (const auto& [name, text] : words)
        out.set(name, std::string(text));
    return out;
}

}

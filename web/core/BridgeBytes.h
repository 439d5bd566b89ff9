#pragma once

#include <emscripten/val.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// How bytes cross between the core and the page. Texts go in as Uint8Array (CP932 bytes,
// which embind hands over as std::string unchanged) and come out as a fresh Uint8Array copy of
// the core's bytes; the page's bridge module is the only place that turns them into strings.
namespace webcore {

// A Uint8Array holding a copy of the bytes.
emscripten::val bytesOf(std::string_view bytes);

// A JS array of Uint8Array, one per text.
template <typename Texts> emscripten::val bytesListOf(const Texts& texts)
{
    emscripten::val list = emscripten::val::array();
    for (const auto& text : texts)
        list.call<void>("push", bytesOf(text));
    return list;
}

// A JS array of strings, one per UTF-8 text (labels and lines the page shows as they are).
template <typename Texts> emscripten::val textListOf(const Texts& texts)
{
    emscripten::val list = emscripten::val::array();
    for (const auto& text : texts)
        list.call<void>("push", std::string(text));
    return list;
}

// A JS object of UTF-8 words (the captions a face shows), each under its field name.
using NamedWords = std::initializer_list<std::pair<const char*, std::string_view>>;
emscripten::val wordsOf(NamedWords words);

// A plain JS object to fill with named fields.
inline emscripten::val object() { return emscripten::val::object(); }

}

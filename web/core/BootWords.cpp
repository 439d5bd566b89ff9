// The page's words for the moment before its core has loaded, or when the core cannot load:
// written at build time (run under node) into boot-words.json, which the page carries in its
// own script, so that these words too come from the core's sources.

#include "platform/PageWords.h"

#include <cstdio>
#include <string_view>

namespace {

// The words go into JSON strings as they are: nothing in them needs escaping.
constexpr bool plainJson(std::string_view text)
{
    for (const char c : text) {
        if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20)
            return false;
    }
    return true;
}

static_assert(plainJson(platform::PAGE_LOADING) && plainJson(platform::PAGE_LOAD_FAILED));

}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: corvane_boot_words <out.json>\n", stderr);
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    const int written = std::fprintf(out, "{\"loading\":\"%.*s\",\"loadFailed\":\"%.*s\"}\n",
        static_cast<int>(platform::PAGE_LOADING.size()), platform::PAGE_LOADING.data(),
        static_cast<int>(platform::PAGE_LOAD_FAILED.size()), platform::PAGE_LOAD_FAILED.data());
    const bool closed = std::fclose(out) == 0;
    return written > 0 && closed ? 0 : 1;
}

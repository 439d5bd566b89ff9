#include "platform/TextCodec.h"

#include "platform/Cp932Texts.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <memory>

// The WebAssembly build's converter. Its C library has no CP932 converter, so:
//  - the core's fixed texts come from the table made while building by the host's iconv;
//  - ASCII is the same in both encodings and needs no converter;
//  - everything else goes to JavaScript (platform/TextCodecWeb.js): the TextDecoder of the
//    browser or node for Shift_JIS, the iconv-lite library (or an encoder the page hands
//    over) for the other way.
extern "C" {
// Both return a malloc'd buffer of *outLength bytes (nullptr when the input is empty).
char* corvane_cp932_encode(const char* utf8, std::size_t length, std::size_t* outLength);
char* corvane_cp932_decode(const char* cp932, std::size_t length, std::size_t* outLength);
}

namespace codec {
namespace {

    bool isAscii(std::string_view text)
    {
        return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    }

    std::string takeBuffer(char* buffer, std::size_t length)
    {
        const std::unique_ptr<char, decltype(&std::free)> owned(buffer, &std::free);
        return buffer != nullptr ? std::string(buffer, length) : std::string();
    }

}

namespace detail {

    std::optional<std::string_view> fixedCp932(std::string_view utf8)
    {
        const FixedText* begin = FIXED_TEXTS;
        const FixedText* end = FIXED_TEXTS + FIXED_TEXT_COUNT;
        const FixedText* found = std::lower_bound(
            begin, end, utf8, [](const FixedText& entry, std::string_view key) { return entry.utf8 < key; });
        if (found == end || found->utf8 != utf8)
            return std::nullopt;
        return found->cp932;
    }

}

std::string toCp932(std::string_view utf8)
{
    if (isAscii(utf8))
        return std::string(utf8);
    if (const auto fixed = detail::fixedCp932(utf8))
        return std::string(*fixed);
    std::size_t length = 0;
    char* buffer = corvane_cp932_encode(utf8.data(), utf8.size(), &length);
    return takeBuffer(buffer, length);
}

std::string fromCp932(std::string_view cp932)
{
    if (isAscii(cp932))
        return std::string(cp932);
    std::size_t length = 0;
    char* buffer = corvane_cp932_decode(cp932.data(), cp932.size(), &length);
    return takeBuffer(buffer, length);
}

}

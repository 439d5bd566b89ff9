// The readers of typed numbers and text pieces: decimal and hexadecimal numbers in each manner
// the programs read them, the rank and seed boxes, the seed-range box, the planner's expiry,
// lines and comma text, the trimming and the case-blind comparison of names.
#include "mapdb/MapSearch.h"
#include "mapgen/MapKeyText.h"
#include "platform/TextScan.h"
#include "shopplanner/ProductList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    // Each decimal reader takes at least what a stricter one takes, and reads the same value.
    const auto strict = textscan::readDecimal(text);
    const auto afterSpaces = textscan::readDecimalAfterSpaces(text);
    const auto trimmed = textscan::readDecimalTrimmed(text);
    const auto prefix = textscan::scanDecimalPrefix(text);
    if (strict && (afterSpaces != strict || prefix != strict))
        std::abort();
    if (afterSpaces && trimmed != afterSpaces)
        std::abort();

    textscan::hexValueShiftingEveryByte(text);
    const auto hex = textscan::scanHexPrefix(text);
    const auto hexAtStart = textscan::scanHexPrefixAt(text, 0);
    if (hex.has_value() != hexAtStart.has_value() || (hex && *hex != hexAtStart->value))
        std::abort();
    // A text holding several numbers is read from where the last one stopped.
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto scan = textscan::scanHexPrefixAt(text, pos);
        if (!scan)
            break;
        if (scan->end <= pos || scan->end > text.size())
            std::abort();
        pos = scan->end;
    }

    textscan::splitLines(text);
    textscan::splitCommaTextBytes(text);
    textscan::splitCommaTextCp932(text);
    textscan::trimControls(text);
    // The rank and seed boxes, or two names compared: the text up to the first line break, and the rest.
    const std::size_t split = text.find('\n');
    const std::string_view first = text.substr(0, split);
    const std::string_view second = split == std::string_view::npos ? std::string_view {} : text.substr(split + 1);
    mapkey::parseMapKey(first, second);
    if (textscan::equalIgnoringLatinCase(first, second) != textscan::equalIgnoringLatinCase(second, first))
        std::abort();

    const mapdb::SeedRange range = mapdb::parseSeedRange(text);
    if (range.low > range.high || range.high > 0xFFFF)
        std::abort();
    shopplanner::parseExpiry(text);
    return 0;
}

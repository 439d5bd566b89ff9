/*
 * Splits clipboard text into tokens and keeps the first two as rank and seed when they pass the
 * checks below.
 */
#include "chesttimer/ClipboardKey.h"

#include "platform/TextScan.h"

namespace chesttimer {

std::optional<MapKeyTexts> pastedMapKey(std::string_view clipboardText)
{
    const std::vector<std::string> tokens = textscan::splitCommaTextBytes(clipboardText);
    if (tokens.size() < 2)
        return std::nullopt;
    if (tokens[0].size() > 2 || textscan::hexValueShiftingEveryByte(tokens[0]) == 0 || tokens[1].size() > 4)
        return std::nullopt;
    // Tokens past the second are ignored.
    return MapKeyTexts { tokens[0], tokens[1] };
}

}

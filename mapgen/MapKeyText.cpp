#include "mapgen/MapKeyText.h"

#include "mapgen/MapTables.h"

namespace mapkey {
namespace {

    constexpr bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

    int hexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    template <int Base>
    std::optional<HexScan> scanUnsigned(std::string_view text, std::size_t pos)
    {
        std::size_t i = pos;
        while (i < text.size() && isBlank(text[i]))
            ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            negative = text[i] == '-';
            ++i;
        }
        // "%X" also takes a "0x" prefix when a digit follows it.
        if (Base == 16 && i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')
            && hexDigit(text[i + 2]) >= 0)
            i += 2;
        std::uint32_t value = 0;
        bool any = false;
        for (; i < text.size(); ++i) {
            const int d = hexDigit(text[i]);
            if (d < 0 || d >= Base)
                break;
            value = value * Base + static_cast<std::uint32_t>(d);
            any = true;
        }
        if (!any)
            return std::nullopt;
        return HexScan { negative ? 0u - value : value, i };
    }

}

std::optional<HexScan> scanHexAt(std::string_view text, std::size_t pos) { return scanUnsigned<16>(text, pos); }

std::optional<std::uint32_t> scanHex(std::string_view text)
{
    const auto scan = scanUnsigned<16>(text, 0);
    if (!scan)
        return std::nullopt;
    return scan->value;
}

std::optional<std::int32_t> scanDecimal(std::string_view text)
{
    const auto scan = scanUnsigned<10>(text, 0);
    if (!scan)
        return std::nullopt;
    return static_cast<std::int32_t>(scan->value);
}

MapKeyEntry parseMapKey(std::string_view rankText, std::string_view seedText)
{
    const std::uint32_t seed = scanHex(seedText.substr(0, 63)).value_or(0);
    const std::uint8_t rank = static_cast<std::uint8_t>(scanHex(rankText.substr(0, 63)).value_or(0x02) & 0xFF);
    return { rank >= maptables::RANK_MIN && rank <= maptables::RANK_MAX, rank, seed };
}

}

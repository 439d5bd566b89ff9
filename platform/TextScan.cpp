/*
 * Small text parsers shared by the readers: trimming, line and comma splitting, whole and prefix
 * integer reading, stepping a number, hex scanning and Latin case-insensitive comparison. The
 * CP932-aware comma splitter and the case folding treat a lead byte and the byte after it as one
 * character. The prefix scanners read leading white space, a sign and digits in the manner of the
 * C library's conversions but wrap on overflow. The readDecimal family instead accepts only a
 * whole, in-range number.
 */
#include "platform/TextScan.h"

#include <algorithm>
#include <charconv>

namespace textscan {

namespace {

    // Any byte up to 0x20, so space, tab, CR, LF and NUL all count.
    bool isBlankOrControl(unsigned char c) { return c <= 0x20; }

    // The white space of the C library's number conversions.
    constexpr bool isCWhiteSpace(char c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    }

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

    // Reads C white space, one sign, for base 16 an optional 0x, then digits. The result is
    // nullopt when no digit was read, and otherwise the value with the index after the last digit.
    // The value wraps modulo 2^32, and a minus sign negates it in unsigned arithmetic, so "-1"
    // gives 0xFFFFFFFF.
    template <int Base> std::optional<HexScan> scanPrefix(std::string_view text, std::size_t pos)
    {
        std::size_t i = pos;
        while (i < text.size() && isCWhiteSpace(text[i]))
            ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            negative = text[i] == '-';
            ++i;
        }
        // The 0x prefix is taken only when a hex digit follows: "0xg" reads the single digit 0 and
        // stops at the x, giving 0 with the end at index 1.
        if (Base == 16 && i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')
            && hexDigit(text[i + 2]) >= 0)
            i += 2;
        std::uint32_t value = 0;
        bool any = false;
        for (; i < text.size(); ++i) {
            const int d = hexDigit(text[i]);
            // hexDigit also knows the letters, so d >= Base stops a decimal scan at 'a'.
            if (d < 0 || d >= Base)
                break;
            value = value * Base + static_cast<std::uint32_t>(d);
            any = true;
        }
        if (!any)
            return std::nullopt;
        return HexScan { negative ? 0u - value : value, i };
    }

    // Splits on commas, with double-quoted fields in which "" stands for one quote. Blanks around
    // fields are dropped and also end an unquoted field, so "a b,c" gives a, b and c. In the CP932
    // variant a lead byte always takes the next byte along, whatever it is, so that byte can never
    // end a field or a quote.
    template <bool KeepCp932Pairs> std::vector<std::string> splitCommaText(std::string_view text)
    {
        // Everything from the first zero byte on is ignored, as a reader of C strings would.
        if (const auto nul = text.find('\0'); nul != std::string_view::npos)
            text = text.substr(0, nul);

        const std::size_t n = text.size();
        auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
        // No zero byte is left, so every byte up to 0x20 is a blank here.
        auto isBlank = [&](std::size_t i) { return at(i) <= 0x20; };
        auto charLength = [&](std::size_t i) -> std::size_t {
            if constexpr (KeepCp932Pairs) {
                if (isCp932LeadByte(at(i)) && i + 1 < n)
                    return 2;
            }
            return 1;
        };

        std::vector<std::string> fields;
        std::size_t p = 0;
        while (p < n && isBlank(p))
            ++p;
        while (p < n) {
            std::string field;
            // An unclosed quote runs to the end of the text; text right after a closing quote, as
            // in "ab"cd, starts a new field, giving ab and cd.
            if (text[p] == '"') {
                ++p;
                while (p < n) {
                    if (text[p] == '"') {
                        if (p + 1 < n && text[p + 1] == '"') {
                            field += '"';
                            p += 2;
                            continue;
                        }
                        ++p;
                        break;
                    }
                    const std::size_t length = charLength(p);
                    field.append(text.substr(p, length));
                    p += length;
                }
            } else {
                const std::size_t start = p;
                while (p < n && !isBlank(p) && text[p] != ',')
                    p += charLength(p);
                field.assign(text.substr(start, p - start));
            }
            fields.push_back(std::move(field));

            while (p < n && isBlank(p))
                ++p;
            if (p < n && text[p] == ',') {
                // Only a comma that is the very last byte adds an empty field: "a," gives a and
                // "", while "a, " gives just a, and "a,,b" gives a, "" and b through the loop.
                if (p + 1 == n)
                    fields.emplace_back();
                ++p;
                while (p < n && isBlank(p))
                    ++p;
            }
        }
        return fields;
    }

    // One character with the Latin letters folded to upper case (full-width ａ..ｚ to Ａ..Ｚ);
    // advances pos past it.
    std::uint32_t foldedChar(std::string_view s, std::size_t& pos)
    {
        const auto c = static_cast<unsigned char>(s[pos]);
        // A lead byte at the very end is returned as a single byte, unfolded.
        if (isCp932LeadByte(c) && pos + 1 < s.size()) {
            std::uint32_t code = (static_cast<std::uint32_t>(c) << 8) | static_cast<unsigned char>(s[pos + 1]);
            pos += 2;
            constexpr std::uint32_t FULL_WIDTH_SMALL_A = 0x8281;
            constexpr std::uint32_t FULL_WIDTH_SMALL_Z = 0x829A;
            constexpr std::uint32_t FULL_WIDTH_CASE_DISTANCE = 0x21; // Ａ is 0x8260
            if (code >= FULL_WIDTH_SMALL_A && code <= FULL_WIDTH_SMALL_Z)
                code -= FULL_WIDTH_CASE_DISTANCE;
            return code;
        }
        ++pos;
        // ASCII a..z move down by 0x20; every other single byte passes unchanged.
        return (c >= 'a' && c <= 'z') ? c - 0x20u : c;
    }

}

std::string_view trimControls(std::string_view text)
{
    // Strips any byte up to 0x20 from both ends, including NUL and CR, while trimBlanks strips
    // only space and tab.
    while (!text.empty() && isBlankOrControl(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && isBlankOrControl(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

std::string_view trimBlanks(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> splitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    forEachLine(text, [&](std::string_view line, std::string_view) { lines.push_back(line); });
    return lines;
}

std::vector<std::string> splitCommaTextBytes(std::string_view text) { return splitCommaText<false>(text); }

std::vector<std::string> splitCommaTextCp932(std::string_view text) { return splitCommaText<true>(text); }

std::optional<std::int32_t> readDecimal(std::string_view text)
{
    // from_chars takes a minus sign but no plus sign.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // After a plus sign a digit must follow, so "+-5" and "+" are rejected.
        if (text.empty() || text.front() < '0' || text.front() > '9')
            return std::nullopt;
    }
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    // Trailing bytes fail the read, and "2147483648" sets result_out_of_range, so it fails instead
    // of wrapping.
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<std::int32_t> readDecimalAfterSpaces(std::string_view text)
{
    // Only leading spaces are skipped; a trailing space, or a tab anywhere, makes readDecimal
    // fail.
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    return readDecimal(text);
}

std::optional<std::int32_t> readDecimalTrimmed(std::string_view text)
{
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return readDecimal(text);
}

std::int32_t arrowStep(std::string_view text, std::int32_t position, std::int32_t minimum, std::int32_t maximum,
    std::int32_t increment, int direction, StepStart start)
{
    std::int64_t current = position;
    if (start == StepStart::TypedNumber) {
        // With minimum 0, maximum 100, increment 5, direction -1 and text "500": TypedNumber steps
        // from 500 to 495, then clamps to 100. The other start clamps first to 100 and gives 95.
        // Unreadable text steps from position in both cases.
        if (const std::optional<std::int32_t> typed = readDecimalAfterSpaces(text))
            current = *typed;
    } else if (const std::optional<std::int32_t> typed = readDecimalTrimmed(text)) {
        current = std::clamp<std::int64_t>(*typed, minimum, maximum);
    }
    // The sum is taken in 64 bits, so a position near the int32 limit plus the increment cannot
    // overflow before the clamp.
    const std::int64_t wanted = current + static_cast<std::int64_t>(direction) * increment;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(wanted, minimum, maximum));
}

std::optional<std::int32_t> scanDecimalPrefix(std::string_view text)
{
    const auto scan = scanPrefix<10>(text, 0);
    if (!scan)
        return std::nullopt;
    return static_cast<std::int32_t>(scan->value);
}

std::uint32_t hexValueShiftingEveryByte(std::string_view text)
{
    std::uint32_t value = 0;
    for (const char c : text) {
        const int digit = hexDigit(c);
        // A non-hex byte counts as digit 0 but still shifts: "1z" gives 0x10 and "g" gives 0. Only
        // the last eight digits survive in 32 bits.
        value = value * 16 + static_cast<std::uint32_t>(digit < 0 ? 0 : digit);
    }
    return value;
}

std::optional<std::uint32_t> scanHexPrefix(std::string_view text)
{
    const auto scan = scanPrefix<16>(text, 0);
    if (!scan)
        return std::nullopt;
    return scan->value;
}

std::optional<HexScan> scanHexPrefixAt(std::string_view text, std::size_t pos) { return scanPrefix<16>(text, pos); }

bool equalIgnoringLatinCase(std::string_view a, std::string_view b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        // Characters are compared after folding, each side advancing by one or two bytes; "ab"
        // against "ABC" runs out on one side first and returns false.
        if (foldedChar(a, i) != foldedChar(b, j))
            return false;
    }
    return i == a.size() && j == b.size();
}

std::string latinCaseFoldedKey(std::string_view text)
{
    std::string key;
    appendLatinCaseFoldedKey(text, key);
    return key;
}

void appendLatinCaseFoldedKey(std::string_view text, std::string& key)
{
    // Folding keeps a lead byte a lead byte and a single byte single, so the folded bytes
    // split into the same characters as the text: equal keys mean equal folded characters.
    key.reserve(key.size() + text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        const std::uint32_t code = foldedChar(text, pos);
        // Two bytes were consumed exactly when the character was a pair, so only then is the high
        // byte written: full-width ａ (0x82 0x81) becomes 0x82 0x60.
        if (pos - start == 2)
            key += static_cast<char>(code >> 8);
        key += static_cast<char>(code & 0xFF);
    }
}

}

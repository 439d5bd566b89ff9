#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Reading numbers, lines and comma-separated fields out of CP932 text. Each reader that the
// programs use in more than one manner has one variant per manner, named for how it differs.
namespace textscan {

// The first byte of a two-byte CP932 character.
constexpr bool isCp932LeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The text without the blanks and control characters (bytes 0x00..0x20) at either end.
std::string_view trimControls(std::string_view text);

// The text without the spaces and tabs at either end (typed input, where other bytes count).
std::string_view trimBlanks(std::string_view text);

// Calls fn(line, lineBreak) for every line of the text: lines end at CR LF, LF or CR, and
// lineBreak is the break that ends the line (empty for a last line without one). A break at
// the very end opens no further line, and the empty text has no line.
template <typename LineFn> void forEachLine(std::string_view text, LineFn&& fn)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = pos;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        std::size_t breakLength = 0;
        if (end < text.size())
            breakLength = (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1;
        fn(text.substr(pos, end - pos), text.substr(end, breakLength));
        pos = end + breakLength;
    }
}

// The lines of the text as forEachLine sees them, as views into it.
std::vector<std::string_view> splitLines(std::string_view text);

// Comma text: fields are separated by a comma and by runs of blanks (bytes 0x01..0x20), which
// are also skipped around commas; a field that starts with a double quote runs to the matching
// quote and may hold separators ("" inside stands for one quote); a comma at the very end adds
// one empty field. A zero byte ends the text.
// This variant looks at the text byte by byte.
std::vector<std::string> splitCommaTextBytes(std::string_view text);
// This variant keeps a CP932 lead byte and the byte after it together, so that a malformed
// pair whose second byte is a comma, quote or blank is not split.
std::vector<std::string> splitCommaTextCp932(std::string_view text);

// Decimal integers within 32 bits.
// Strict: an optional sign and at least one digit, nothing else; nullopt otherwise or when the
// value does not fit.
[[nodiscard]] std::optional<std::int32_t> readDecimal(std::string_view text);
// The same after any spaces in front (no other blanks, none behind).
[[nodiscard]] std::optional<std::int32_t> readDecimalAfterSpaces(std::string_view text);
// The same with spaces and tabs allowed on both sides.
[[nodiscard]] std::optional<std::int32_t> readDecimalTrimmed(std::string_view text);
// The arrows of a numeric edit: where a step starts when the edit's text holds a number.
enum class StepStart
{
    // The number as typed (spaces in front allowed); only the step's result is kept in range.
    TypedNumber,
    // The number (spaces and tabs around it allowed) first brought into range.
    TypedNumberInRange,
};
// One step of the arrows (direction +1 up, -1 down; the up arrow adds the increment): from the
// number the text holds, read as start says, else from position (where the arrows last
// stood); the result kept within minimum..maximum, without wrapping.
[[nodiscard]] std::int32_t arrowStep(std::string_view text, std::int32_t position, std::int32_t minimum,
    std::int32_t maximum, std::int32_t increment, int direction, StepStart start);
// In the manner of the C library's "%d": leading white space, an optional sign, then the
// decimal digits up to the first other character; the value wraps to 32 bits. nullopt when
// no digit is read.
[[nodiscard]] std::optional<std::int32_t> scanDecimalPrefix(std::string_view text);

// Hexadecimal readings.
// Every byte multiplies the value by 16 and adds its hexadecimal digit value, 0 for a byte
// that is no hexadecimal digit; modulo 2^32. The empty text gives 0.
std::uint32_t hexValueShiftingEveryByte(std::string_view text);

struct HexScan
{
    std::uint32_t value;
    std::size_t end; // position after the last character read
};

// In the manner of the C library's "%X": leading white space, an optional sign, an optional
// "0x" when a digit follows it, then the hexadecimal digits up to the first other character;
// the value wraps to 32 bits. nullopt when no digit is read. The At form starts at pos and
// tells where it stopped (for texts holding several numbers).
[[nodiscard]] std::optional<std::uint32_t> scanHexPrefix(std::string_view text);
[[nodiscard]] std::optional<HexScan> scanHexPrefixAt(std::string_view text, std::size_t pos);

// Compares two CP932 texts with the ASCII and the full-width Latin letters folded to upper case.
[[nodiscard]] bool equalIgnoringLatinCase(std::string_view a, std::string_view b);
// The text with those letters folded: two texts compare equal by equalIgnoringLatinCase
// exactly when their keys are equal, so a hash set of keys matches many texts at once.
[[nodiscard]] std::string latinCaseFoldedKey(std::string_view text);
void appendLatinCaseFoldedKey(std::string_view text, std::string& key);

}

/*
 * Checks the command-line tool's text helpers in process, without starting the tool. It covers the
 * parser that option values pass through, and the turning of the programs' text and the tool's own
 * messages into UTF-8 with LF or into Shift_JIS with CR LF. It also covers how arguments are read
 * under --sjis, and UTF-8 validation.
 */
#include "cli/Output.h"
#include "cli/CommandLine.h"

#include "platform/TextCodec.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// A value means the text must parse to exactly that number, and nullopt means it must be refused.
// Signs, leading zeros and the whole int64 range pass; blanks, fractions, exponents, hex and
// trailing letters do not.
TEST(WholeNumber, DecimalWithAnOptionalSignAndNothingElse)
{
    struct Case
    {
        const char* text;
        std::optional<std::int64_t> value;
    };
    const Case cases[] = {
        { "0", 0 },
        { "42", 42 },
        { "-5", -5 },
        { "+7", 7 },
        { "007", 7 },
        { "9223372036854775807", INT64_MAX },
        { "-9223372036854775808", INT64_MIN },
        { "9223372036854775808", std::nullopt }, // beyond 64 bits, never wrapped
        { "4294967297", 4294967297 }, // kept whole, for the range check to refuse
        { "", std::nullopt },
        { "+", std::nullopt },
        { "-", std::nullopt },
        { "+-1", std::nullopt },
        { "--1", std::nullopt },
        { " 1", std::nullopt },
        { "1 ", std::nullopt },
        { "1.5", std::nullopt },
        { "1e3", std::nullopt },
        { "0x10", std::nullopt },
        { "12abc", std::nullopt },
    };
    // The text is quoted in the failure message so that empty input and stray spaces stay visible.
    for (const Case& c : cases)
        EXPECT_EQ(cli::wholeNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(Output, Utf8WithLfOrTheProgramsBytesWithCrLf)
{
    // One Shift_JIS source with CR LF feeds both modes, including an empty line between LV86 and
    // end.
    const std::string cp932 = codec::toCp932("宝箱\r\nLV86\r\n\r\nend");
    // Without --sjis the bytes become UTF-8 and each CR LF collapses to LF, so the empty line
    // shows as two LFs in a row.
    EXPECT_EQ(cli::outputText(cp932, false), "宝箱\nLV86\n\nend");
    EXPECT_EQ(cli::outputText(cp932, true), cp932);
    // Lines the programs end with a lone LF gain their CR under --sjis.
    EXPECT_EQ(cli::outputText(codec::toCp932("個\r\n時間\n"), true), codec::toCp932("個\r\n時間\r\n"));
    // outputMessage starts from the tool's own UTF-8 text with LF: it is printed unchanged without
    // --sjis, and converted with each LF gaining a CR under it.
    EXPECT_EQ(cli::outputMessage("corvane: 地形\nusage\n", false), "corvane: 地形\nusage\n");
    EXPECT_EQ(cli::outputMessage("corvane: 地形\nusage\n", true), codec::toCp932("corvane: 地形\r\nusage\r\n"));
    // A lone CR is kept as it is.
    EXPECT_EQ(cli::outputText("a\rb", false), "a\rb");
}

TEST(Output, ArgumentsAreUtf8OrUnderSjisShiftJis)
{
    const std::string sjisText = codec::toCp932("洞窟");
    EXPECT_EQ(cli::argumentText("洞窟", false), "洞窟");
    // Under --sjis an argument that is already UTF-8 is kept, so both spellings reach the commands
    // as the same UTF-8.
    EXPECT_EQ(cli::argumentText("洞窟", true), "洞窟");
    EXPECT_EQ(cli::argumentText(sjisText, true), "洞窟");
    EXPECT_EQ(cli::argumentText(sjisText, false), sjisText); // not converted without --sjis
}

TEST(Output, ValidUtf8)
{
    struct Case
    {
        std::string text;
        bool valid;
    };
    const Case cases[] = {
        { "", true }, { "abc", true }, { "地図名", true }, { "\xF0\x9F\x98\x80", true }, { "\x80", false },
        { "\xE5\x9C", false }, // cut short
        { "\xC0\xAF", false }, // overlong
        { "\xED\xA0\x80", false }, // surrogate
        { "\xF4\x90\x80\x80", false }, // beyond U+10FFFF
        { "\x93\xB4\x8C\x41", false }, // 洞窟 in Shift_JIS
    };
    for (const Case& c : cases)
        EXPECT_EQ(codec::isValidUtf8(c.text), c.valid) << c.text;
}

}

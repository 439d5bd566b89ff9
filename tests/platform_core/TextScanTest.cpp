/*
 * Tests textscan's byte-level helpers: splitting lines, trimming, splitting fields in a plain and
 * a CP932-aware form, strict and scanf-like readers for decimal and hex numbers, Latin
 * case-insensitive comparison, and stepping a numeric edit with its arrows. The cases are written
 * as readable text and turned into CP932 bytes through sj, so expectations can be compared byte
 * for byte.
 */
#include "platform/TextScan.h"

#include "platform/TextCodec.h"
#include "tests/support/Cp932.h"

#include <gtest/gtest.h>

#include <limits>

using namespace textscan;

namespace {

using testtext::sj;

// Converts each field on its own so that an expected field list can be written as readable text.
std::vector<std::string> sjFields(std::initializer_list<std::string_view> fields)
{
    std::vector<std::string> out;
    for (std::string_view f : fields)
        out.push_back(sj(f));
    return out;
}

using Fields = std::vector<std::string>;

}

TEST(TextScanLines, EndAtCrLfLfOrCr)
{
    // A CRLF counts as one break and a lone CR also ends a line. A break at the very end adds no
    // empty last line, so "x\r\n" yields a single line.
    EXPECT_EQ(splitLines("a\r\nb\nc\rd\r\n\r\ne"), (std::vector<std::string_view> { "a", "b", "c", "d", "", "e" }));
    EXPECT_EQ(splitLines("a\r\n\r\nb\r\n"), (std::vector<std::string_view> { "a", "", "b" }));
    EXPECT_EQ(splitLines("\r\n"), (std::vector<std::string_view> { "" }));
    // A CR pairs with an LF only when it comes first, so "\n\r" ends two empty lines.
    EXPECT_EQ(splitLines("\n\r"), (std::vector<std::string_view> { "", "" })); // LF then a lone CR
    // Empty text gives no lines at all, not one empty line.
    EXPECT_TRUE(splitLines("").empty());
    EXPECT_EQ(splitLines("x\r\n").size(), 1u);
}

TEST(TextScanLines, ForEachLineHandsOverTheBreaks)
{
    std::string rebuilt;
    std::vector<std::string_view> breaks;
    const std::string_view text = "a\r\nb\nc\rd";
    // The callback gets each line with the exact break that ended it, and the last line gets an
    // empty break, so joining them rebuilds the text unchanged.
    forEachLine(text, [&](std::string_view line, std::string_view lineBreak) {
        rebuilt.append(line);
        rebuilt.append(lineBreak);
        breaks.push_back(lineBreak);
    });
    EXPECT_EQ(rebuilt, text);
    EXPECT_EQ(breaks, (std::vector<std::string_view> { "\r\n", "\n", "\r", "" }));
}

TEST(TextScan, TrimControlsDropsBytesUpToBlankAtBothEnds)
{
    // Every byte from NUL up to the space counts here, tabs, CR and LF included.
    EXPECT_EQ(trimControls(" \t a b \r\n"), "a b");
    EXPECT_EQ(trimControls(std::string_view("\0x\0", 3)), "x");
    EXPECT_EQ(trimControls("   "), "");
    EXPECT_EQ(trimControls(sj("　")), sj("　")); // a full-width space is no control character
}

TEST(TextScan, TrimBlanksDropsOnlySpacesAndTabsAtBothEnds)
{
    EXPECT_EQ(trimBlanks(" \t a b \t "), "a b");
    EXPECT_EQ(trimBlanks("\r\nx\n"), "\r\nx\n"); // line breaks are no blanks here
    EXPECT_EQ(trimBlanks("  "), "");
}

struct CommaCase
{
    std::string text;
    Fields fields;
};

class CommaTextBothVariants : public testing::TestWithParam<CommaCase>
{
};

// Where no CP932 lead byte stands, both variants give the same fields.
TEST_P(CommaTextBothVariants, GiveTheFields)
{
    EXPECT_EQ(splitCommaTextBytes(GetParam().text), GetParam().fields) << GetParam().text;
    EXPECT_EQ(splitCommaTextCp932(GetParam().text), GetParam().fields) << GetParam().text;
}

// Commas, spaces and tabs all separate fields, and blanks around a comma belong to it, so "a , b"
// gives two fields. A trailing comma gives an empty last field, unless only blanks follow it. A
// quoted field may hold commas and doubled quotes, an unclosed quote runs to the end, and text
// after a closing quote starts a new field. A NUL ends the text.
INSTANTIATE_TEST_SUITE_P(Texts, CommaTextBothVariants,
    testing::Values(CommaCase { "", {} }, CommaCase { "   \t\r\n", {} }, CommaCase { "B7,3CA2", { "B7", "3CA2" } },
        CommaCase { "B7 3CA2", { "B7", "3CA2" } }, CommaCase { "B7\t3CA2\tnote\r\n", { "B7", "3CA2", "note" } },
        CommaCase { "  B7 ,  3CA2  ", { "B7", "3CA2" } }, CommaCase { "a,,b", { "a", "", "b" } },
        CommaCase { "a,", { "a", "" } }, CommaCase { "a, ", { "a" } }, CommaCase { ",a", { "", "a" } },
        CommaCase { "a b", { "a", "b" } }, CommaCase { "a , b", { "a", "b" } },
        CommaCase { "  02 ,0032", { "02", "0032" } },
        CommaCase { "02,0032,\"my map, \"\"two\"\"\"", { "02", "0032", "my map, \"two\"" } },
        CommaCase { "\"B7 x\",3CA2", { "B7 x", "3CA2" } }, CommaCase { "\"say \"\"hi\"\"\",x", { "say \"hi\"", "x" } },
        CommaCase { "\"open", { "open" } }, CommaCase { "\"ab\"cd,e", { "ab", "cd", "e" } },
        CommaCase { "a\tb,c", { "a", "b", "c" } }, CommaCase { std::string("B7\0,3CA2", 8), { "B7" } },
        CommaCase { std::string("a,b\0c", 5), { "a", "b" } }));

TEST(CommaText, WellFormedDoubleByteCharactersSplitAlikeInBothVariants)
{
    // "ロッカー" holds trail bytes that are letters ("ロ" is 83 8D, "ッ" 83 62).
    for (auto* split : { &splitCommaTextBytes, &splitCommaTextCp932 }) {
        // The trail bytes are letters, not separators, so the word stays whole in both variants,
        // and the space after it still splits.
        EXPECT_EQ(split(sj("B7,3CA2,ロッカー")), sjFields({ "B7", "3CA2", "ロッカー" }));
        EXPECT_EQ(split(sj("02,0032,ロッカー 2")), sjFields({ "02", "0032", "ロッカー", "2" }));
    }
}

TEST(CommaText, OnlyTheCp932VariantKeepsALeadByteWithTheByteAfterIt)
{
    // A lead byte followed by a comma, a blank or a quote: a malformed pair.
    EXPECT_EQ(splitCommaTextBytes("a\x81,b"), (Fields { "a\x81", "b" }));
    // The CP932 variant takes the byte after a lead byte as its trail even when it is a comma or a
    // blank, so no split happens there; the byte variant splits.
    EXPECT_EQ(splitCommaTextCp932("a\x81,b"), (Fields { "a\x81,b" }));
    EXPECT_EQ(splitCommaTextBytes("a\x81 b"), (Fields { "a\x81", "b" }));
    EXPECT_EQ(splitCommaTextCp932("a\x81 b"), (Fields { "a\x81 b" }));
    EXPECT_EQ(splitCommaTextBytes("\"a\x81\"b\",c"), (Fields { "a\x81", "b\"", "c" }));
    // The quote after the lead byte is taken as its trail, so the quoted field only closes at the
    // later quote.
    EXPECT_EQ(splitCommaTextCp932("\"a\x81\"b\",c"), (Fields { "a\x81\"b", "c" }));
    // A lead byte at the very end stands alone in both.
    EXPECT_EQ(splitCommaTextCp932("a\x81"), (Fields { "a\x81" }));
}

TEST(Decimal, StrictReadingTakesASignAndDigitsOnly)
{
    // Only one optional sign followed by digits is accepted, with leading zeros allowed, and the
    // value must fit in 32 bits: 2147483648 fails while -2147483648 passes.
    EXPECT_EQ(readDecimal("-5"), -5);
    EXPECT_EQ(readDecimal("+7"), 7);
    EXPECT_EQ(readDecimal("007"), 7);
    EXPECT_EQ(readDecimal("2147483647"), 2147483647);
    EXPECT_EQ(readDecimal("-2147483648"), std::numeric_limits<std::int32_t>::min());
    for (const char* bad : { "", "-", "+", " 1", "1 ", "1x", "2147483648", "-2147483649", "0x10", "+-1", "-+1" })
        EXPECT_FALSE(readDecimal(bad)) << bad;
}

TEST(Decimal, AfterSpacesAllowsSpacesInFrontOnly)
{
    // Only spaces are skipped in front; a tab there, a blank after the number or one between sign
    // and digits each make it fail.
    EXPECT_EQ(readDecimalAfterSpaces("-5"), -5);
    EXPECT_EQ(readDecimalAfterSpaces("  12"), 12);
    EXPECT_EQ(readDecimalAfterSpaces("+7"), 7);
    EXPECT_EQ(readDecimalAfterSpaces("2147483647"), 2147483647);
    EXPECT_EQ(readDecimalAfterSpaces("-2147483648"), std::numeric_limits<std::int32_t>::min());
    for (const char* bad : { "", "-", "12 ", "1x", "2147483648", "0x10", " ", "\t3", "- 5" })
        EXPECT_FALSE(readDecimalAfterSpaces(bad)) << bad;
}

TEST(Decimal, TrimmedAllowsSpacesAndTabsOnBothSides)
{
    // Spaces and tabs are trimmed on both sides, but a newline is not, and out-of-range values
    // fail instead of wrapping.
    EXPECT_EQ(readDecimalTrimmed("25"), 25);
    EXPECT_EQ(readDecimalTrimmed(" -3 "), -3);
    EXPECT_EQ(readDecimalTrimmed("\t+7\t"), 7);
    for (const char* bad : { "", "4a", "1,000", "+-1", "99999999999", "1e3", "\n5" })
        EXPECT_FALSE(readDecimalTrimmed(bad)) << bad;
}

TEST(Decimal, PrefixScanReadsLikeScanf)
{
    // Any whitespace in front, newlines included, is skipped and reading stops at the first
    // non-digit, as scanf does with %d. Overflow wraps rather than failing, so 4294967295 gives
    // -1.
    EXPECT_EQ(scanDecimalPrefix(" -12x"), -12);
    EXPECT_EQ(scanDecimalPrefix("\n\t+40 and more"), 40);
    EXPECT_EQ(scanDecimalPrefix("4294967295"), -1); // wraps to 32 bits
    EXPECT_EQ(scanDecimalPrefix("x12"), std::nullopt);
    EXPECT_EQ(scanDecimalPrefix("-"), std::nullopt);
    EXPECT_EQ(scanDecimalPrefix(""), std::nullopt);
}

TEST(Hex, ShiftingEveryByteAddsOnlyDigits)
{
    struct Case
    {
        std::string text;
        std::uint32_t value;
    };
    // Each byte shifts the value left by four bits; a hex digit then adds its value and any other
    // byte adds nothing. So "1G" is 0x10 and " 12" is 0x12, and only the last eight digits
    // survive.
    const Case cases[] = {
        { "", 0 },
        { "3CA2", 0x3CA2 },
        { "3ca2", 0x3CA2 },
        { "B7", 0xB7 },
        { "3C-A2", 0x3C0A2 }, // a minus counts as a zero digit
        { " 12", 0x012 },
        { "G", 0 },
        { "1G", 0x10 },
        { ";", 0 },
        { "$A", 0x0A },
        { "123456789", 0x23456789 }, // modulo 2^32
        { "FFFFFFFF", 0xFFFFFFFF },
        { "\x82\x60", 0 }, // a full-width letter is two non-digits
        { sj("ア"), 0x0A }, // the second byte of "ア" (83 41) counts as the digit A
        { sj("1ア"), 0x10A },
    };
    for (const Case& c : cases)
        EXPECT_EQ(hexValueShiftingEveryByte(c.text), c.value) << c.text;
}

TEST(Hex, PrefixScanReadsLikeScanf)
{
    struct Case
    {
        const char* text;
        std::optional<std::uint32_t> value;
    };
    // Like scanf with %x: blanks in front are skipped, and a sign and a 0x prefix are optional.
    // Reading stops at the first non-hex byte, and "-1" negates modulo 2^32. "0xg" gives 0 rather
    // than nothing, and more than eight digits keep only the low 32 bits.
    for (const Case& c : { Case { "3CA2", 0x3CA2 }, Case { "  b7", 0xB7 }, Case { "1B7xyz", 0x1B7 },
             Case { "xyz", std::nullopt }, Case { "", std::nullopt }, Case { "-1", 0xFFFFFFFF }, Case { "+10", 0x10 },
             Case { "0x1F", 0x1F }, Case { "0xg", 0 }, Case { "12345", 0x12345 }, Case { "123456789", 0x23456789 } }) {
        EXPECT_EQ(scanHexPrefix(c.text), c.value) << c.text;
    }
}

TEST(Hex, PrefixScanAtTellsWhereItStopped)
{
    // end is the index just past the last digit read, so the caller skips the '-' with end + 1 and
    // continues from there. Starting at the end of the text gives nullopt.
    const std::optional<HexScan> first = scanHexPrefixAt("10-2F", 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->value, 0x10u);
    EXPECT_EQ(first->end, 2u);
    const std::optional<HexScan> second = scanHexPrefixAt("10-2F", first->end + 1);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->value, 0x2Fu);
    EXPECT_EQ(second->end, 5u);
    EXPECT_FALSE(scanHexPrefixAt("10-", 3));
}

TEST(Compare, LatinCaseIsFoldedOnlyForLetters)
{
    // Texts of different length never match, and the empty texts match each other.
    EXPECT_TRUE(equalIgnoringLatinCase("abc", "ABC"));
    EXPECT_FALSE(equalIgnoringLatinCase("abc", "abcd"));
    // ア is 83 41 and ヂ is 83 61: a second byte is no letter.
    EXPECT_FALSE(equalIgnoringLatinCase(sj("ア"), sj("ヂ")));
    EXPECT_TRUE(equalIgnoringLatinCase(sj("アa"), sj("アA")));
    // Full-width Latin letters also compare equal across case.
    EXPECT_TRUE(equalIgnoringLatinCase(sj("ａｂｃ"), sj("ＡＢＣ")));
    // "[" and "{" differ by the same bit as a case change, but only letters are folded.
    EXPECT_FALSE(equalIgnoringLatinCase("[", "{"));
    EXPECT_TRUE(equalIgnoringLatinCase("", ""));
}

// The arrows of a numeric edit step from the number typed, read as typed or brought into the
// range first, else from where they last stood; the result never leaves the range.
TEST(ArrowStep, StartsFromTheTypedNumberOrTheLastPosition)
{
    struct Case
    {
        const char* typed;
        StepStart start;
        std::int32_t position, minimum, maximum, increment;
        int direction;
        std::int32_t expected;
    };
    constexpr std::int32_t MAX = std::numeric_limits<std::int32_t>::max();
    // With TypedNumber, leading spaces are accepted before the number, while a trailing blank or a
    // stray letter makes the edit start from the position. With TypedNumberInRange, blanks on both
    // sides are accepted and the number is clamped first, so "-7" becomes 1 and steps to 101. A
    // step past the end of the int32 range stops at the limit instead of wrapping.
    const Case cases[] = {
        { "5", StepStart::TypedNumber, 1, 1, 14, -1, +1, 4 }, // a negative increment counts down
        { "14", StepStart::TypedNumber, 1, 1, 14, -1, -1, 14 },
        { "  20", StepStart::TypedNumber, -5, -5, 10000, 5, +1, 25 },
        { "50", StepStart::TypedNumber, 1, 1, 10, 1, -1, 10 }, // from 50 as typed: 49, kept at 10
        { "50", StepStart::TypedNumberInRange, 1, 1, 10, 1, -1, 9 }, // from 10: 9
        { "-7", StepStart::TypedNumberInRange, 1, 1, 9999, 100, +1, 101 },
        { " 30\t", StepStart::TypedNumberInRange, 1, 1, 9999, 100, +1, 130 },
        { "30 ", StepStart::TypedNumber, 1, 1, 9999, 100, +1, 101 }, // no number: from the position
        { "x", StepStart::TypedNumber, 4, 3, 6, 1, +1, 5 },
        { "", StepStart::TypedNumberInRange, 5, 3, 6, 1, -1, 4 },
        { "7x", StepStart::TypedNumberInRange, 4, 0, 20, 1, -1, 3 },
        { "2147483647", StepStart::TypedNumber, 0, 0, MAX, 100, +1, MAX },
        { "-2147483648", StepStart::TypedNumber, 0, std::numeric_limits<std::int32_t>::min(), 0, 100, -1,
            std::numeric_limits<std::int32_t>::min() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.typed + "\"");
        // direction sets the sign of the step, so +1 with an increment of -1 counts down.
        EXPECT_EQ(arrowStep(c.typed, c.position, c.minimum, c.maximum, c.increment, c.direction, c.start), c.expected);
    }
}

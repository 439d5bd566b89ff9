/*
 * Tests codec::toCp932 and codec::fromCp932, converting between UTF-8 and CP932 bytes, and what
 * each does when input has no counterpart.
 */
#include "platform/TextCodec.h"

#include <gtest/gtest.h>

TEST(TextCodec, ConvertsTheSuitesTexts)
{
    struct Case
    {
        const char* utf8;
        const char* cp932;
    };
    // Each pair is checked in both directions, so every case must round-trip.
    for (const Case& c : { Case { "～", "\x81\x60" }, Case { "　", "\x81\x40" }, Case { "■", "\x81\xA1" },
             Case { "ｵﾝﾘｰ", "\xB5\xDD\xD8\xB0" }, Case { "宝箱=A3 ", "\x95\xF3\x94\xA0=A3 " }, Case { "", "" } }) {
        EXPECT_EQ(codec::toCp932(c.utf8), c.cp932) << c.utf8;
        EXPECT_EQ(codec::fromCp932(c.cp932), c.utf8) << c.utf8;
    }
}

TEST(TextCodec, ReplacesWhatDoesNotConvert)
{
    EXPECT_EQ(codec::toCp932("a😀b"), "a?b"); // no Shift_JIS form
    EXPECT_EQ(codec::toCp932("a\xFF"
                             "b"),
        "a?b"); // broken UTF-8
    // The two directions use different replacements for bad input.
    EXPECT_EQ(codec::fromCp932("a\x81"), "a\xEF\xBF\xBD"); // lead byte without its trail
}

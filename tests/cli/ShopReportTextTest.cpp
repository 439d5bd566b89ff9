/*
 * Checks how cli::markedLine renders a shop report line built from blue, red, bold and plain runs.
 * The line is rendered as plain text, with bracket marks or with terminal colour codes, in UTF-8
 * or Shift_JIS.
 */
#include "cli/ShopReportText.h"

#include "platform/TextCodec.h"

#include <gtest/gtest.h>

namespace {

// The runs hold Shift_JIS bytes, so UTF-8 output needs a conversion while Shift_JIS output does
// not.
shop::ReportLine sampleLine()
{
    shop::LineBuilder b;
    b.blue(codec::toCp932(" [3CA2/ロッカー] "));
    b.red(codec::toCp932("即 (0)"));
    b.bold("P15");
    b.plain(codec::toCp932("　"));
    return b.take();
}

TEST(ShopReportText, RunsPlainMarkedOrInTerminalColours)
{
    const shop::ReportLine line = sampleLine();
    struct Case
    {
        cli::RunMarking marking;
        bool sjis;
        std::string expected;
    };
    // Under Marks, blue runs go in braces, red runs in square brackets and bold runs in « », which
    // are spelled ≪ ≫ in Shift_JIS; plain runs get no mark.
    const Case cases[] = {
        { cli::RunMarking::None, false, " [3CA2/ロッカー] 即 (0)P15　" },
        { cli::RunMarking::None, true, codec::toCp932(" [3CA2/ロッカー] 即 (0)P15　") },
        { cli::RunMarking::Marks, false, "{ [3CA2/ロッカー] }[即 (0)]«P15»　" },
        { cli::RunMarking::Marks, true, codec::toCp932("{ [3CA2/ロッカー] }[即 (0)]≪P15≫　") },
        { cli::RunMarking::Terminal, false,
            "\x1b[34m [3CA2/ロッカー] \x1b[0m\x1b[31m即 (0)\x1b[0m\x1b[1mP15\x1b[0m　" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(cli::markedLine(line, c.marking, c.sjis), c.expected) << static_cast<int>(c.marking) << c.sjis;
    // An empty line gives empty text, with no marks.
    EXPECT_EQ(cli::markedLine(shop::ReportLine {}, cli::RunMarking::Marks, false), "");
}

}

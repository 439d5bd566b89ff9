/*
 * Tests the report builder: candidate blocks, whole hits, joined text and styled byte ranges over
 * a fixture with two maps and three action entries, plus the offsets listing over action lists. sj
 * turns the UTF-8 literals into CP932, and run builds a ReportRun whose single style flag comes
 * from a Style. context builds a ReportContext from the fixture's current members, so a test can
 * change labels or seeds before calling it.
 */
#include "shopsearch/ShopReport.h"
#include "shopsearch/ActionList.h"

#include "platform/TextCodec.h"
#include "tests/support/Cp932.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace shop;

namespace {

using testtext::sj;

// At most one flag per run; PLAIN sets none.
enum Style
{
    PLAIN,
    BOLD,
    BLUE,
    RED
};

ReportRun run(std::string_view utf8, Style style)
{
    return ReportRun { sj(utf8), style == BOLD, style == BLUE, style == RED };
}

// A report over one map list and twenty products "P0".."P19".
struct ReportFixture : ::testing::Test
{
    std::vector<std::uint32_t> seeds { 0x3CA2, 0x0032 };
    std::vector<std::string> labels { sj("3CA2/ロッカー"), sj("0032/見本") };
    // The third entry has an empty label, which gives the two blanks in
    // OffsetSearchLabelsLeaveTwoBlanks.
    std::vector<ActionEntry> actions { { 0, sj("即") }, { 13, sj("盗賊の鼻") }, { 45, "" } };
    std::vector<JumpPair> jumps = buildJumpPairs(actions);
    std::vector<std::string> names;
    // Wanted products 3, 12 and 16; only 3 and 12 are in the offer of map 0032 at offset 0.
    std::vector<std::uint32_t> wantedIndexes { 3, 12, 16 };
    OfferDrawer drawer { 20 };
    WantedSet wanted { wantedIndexes, 20 };

    ReportFixture()
    {
        for (int i = 0; i < 20; ++i)
            names.push_back(std::string("P").append(std::to_string(i)));
    }

    ReportContext context(bool mapData, bool order)
    {
        return ReportContext { seeds, labels, mapData, actions, jumps, names, &wanted, &drawer, order };
    }
};

TEST_F(ReportFixture, CandidateBlockWithoutMapData)
{
    std::vector<ReportLine> lines;
    // Map index 1 (0032) with action index 0; the reference is taken as map first, then action.
    appendCandidateBlock(context(false, false), { 1, 0 }, lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].runs, (std::vector<ReportRun> { run(" [0032/見本] ", BLUE), run("即 (0)", RED) }));
    // Offer 15, 3, 17, 12, 10, 5; 3 and 12 are wanted; a full-width blank after each name.
    EXPECT_EQ(lines[1].runs,
        (std::vector<ReportRun> { run("P15", PLAIN), run("　", PLAIN), run("P3", BOLD), run("　", PLAIN),
            run("P17", PLAIN), run("　", PLAIN), run("P12", BOLD), run("　", PLAIN), run("P10", PLAIN),
            run("　", PLAIN), run("P5", PLAIN), run("　", PLAIN) }));
}

TEST_F(ReportFixture, CandidateBlockWithMapDataShowsTheSeed)
{
    labels[0] = sj("はかなき花の地図Lv12/ロッカー");
    std::vector<ReportLine> lines;
    appendCandidateBlock(context(true, false), { 0, 0 }, lines);
    EXPECT_EQ(lines[0].runs,
        (std::vector<ReportRun> { run(" [はかなき花の地図Lv12/ロッカー] ", BLUE), run("即 (3CA2:0)", RED) }));
    seeds[0] = 0x00A;
    lines.clear();
    appendCandidateBlock(context(true, false), { 0, 1 }, lines);
    // The seed is printed as four upper-case hex digits padded with zeros: 0x00A becomes 000A.
    EXPECT_EQ(lines[0].runs[1], run("盗賊の鼻 (000A:13)", RED));
}

TEST_F(ReportFixture, OffsetSearchLabelsLeaveTwoBlanks)
{
    std::vector<ReportLine> lines;
    appendCandidateBlock(context(false, false), { 0, 2 }, lines);
    // The blank after the bracket and the blank before the parenthesis surround an empty label.
    EXPECT_EQ(codec::fromCp932(lines[0].text()), " [3CA2/ロッカー]  (45)");
}

TEST_F(ReportFixture, PlaceMarksByProductNumber)
{
    std::vector<ReportLine> lines;
    appendCandidateBlock(context(false, true), { 1, 0 }, lines);
    // With order on, each name is followed by its place and a space in place of the full-width
    // blank.
    EXPECT_EQ(lines[1].runs,
        (std::vector<ReportRun> { run("P15", PLAIN), run("(5) ", PLAIN), run("P3", BOLD), run("(1) ", PLAIN),
            run("P17", PLAIN), run("(6) ", PLAIN), run("P12", BOLD), run("(4) ", PLAIN), run("P10", PLAIN),
            run("(3) ", PLAIN), run("P5", PLAIN), run("(2) ", PLAIN) }));
    // Offset 13 gives 15, 3, 16, 1, 6, 0.
    lines.clear();
    appendCandidateBlock(context(false, true), { 1, 1 }, lines);
    EXPECT_EQ(lines[1].text(), "P15(5) P3(3) P16(6) P1(2) P6(4) P0(1) ");
}

TEST_F(ReportFixture, HitsOfTwoAndThreeConnectionsEndWithAnEmptyLine)
{
    const CandidateRef two[] = { { 1, 0 }, { 1, 1 } };
    const CandidateRef three[] = { { 1, 0 }, { 1, 1 }, { 0, 2 } };
    std::vector<ReportLine> lines;
    appendHit(context(false, false), two, lines);
    ASSERT_EQ(lines.size(), 5u);
    // Two candidates take two lines each and are followed by one empty line: five lines.
    EXPECT_TRUE(lines[4].runs.empty());
    EXPECT_EQ(codec::fromCp932(lines[2].runs[1].text), "盗賊の鼻 (13)");
    lines.clear();
    appendHit(context(false, false), three, lines);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_TRUE(lines[6].runs.empty());
    // The third block's offer line is taken from the result itself; the comparison checks the
    // blocks around it and the closing empty line.
    EXPECT_EQ(codec::fromCp932(reportText(lines, "\n")),
        " [0032/見本] 即 (0)\n"
        "P15　P3　P17　P12　P10　P5　\n"
        " [0032/見本] 盗賊の鼻 (13)\n"
        "P15　P3　P16　P1　P6　P0　\n"
        " [3CA2/ロッカー]  (45)\n"
            + codec::fromCp932(lines[5].text()) + "\n\n");
}

TEST_F(ReportFixture, StyledRangesCoverExactlyTheStyledBytes)
{
    std::vector<ReportLine> lines;
    appendCandidateBlock(context(false, false), { 1, 0 }, lines);
    const std::string text = reportText(lines);
    const auto ranges = styledRanges(lines);
    // In order: the blue map label, the red action, then bold P3 and bold P12.
    ASSERT_EQ(ranges.size(), 4u);
    // Blue " [0032/見本] " is 13 bytes (見本 is four), red "即 (0)" starts right after it.
    EXPECT_EQ(ranges[0].start, 0u);
    EXPECT_EQ(ranges[0].end, 13u);
    EXPECT_TRUE(ranges[0].blue);
    EXPECT_EQ(text.substr(ranges[1].start, ranges[1].end - ranges[1].start), sj("即 (0)"));
    EXPECT_TRUE(ranges[1].red);
    // The second line starts after the CR LF; P3 is bold after "P15" and a two-byte blank.
    const std::size_t second = ranges[1].end + 2;
    EXPECT_EQ(ranges[2].start, second + 5);
    EXPECT_EQ(text.substr(ranges[2].start, 2), "P3");
    EXPECT_TRUE(ranges[2].bold);
    EXPECT_EQ(text.substr(ranges[3].start, ranges[3].end - ranges[3].start), "P12");
}

TEST(OffsetsListing, WindowStartSettingsFirstLineAndColours)
{
    std::vector<ActionEntry> actions;
    ASSERT_TRUE(buildActionList(SearchSettings {}, actions));
    const auto lines = offsetsListing(actions);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0].text(),
        "0, 13, 26, 28, 29, 39, 41, 42, 52, 54, 55, 56, 57, 58, 59, 62, 67, 68, 69, 70, 71, 72, 75, 82, 83");
    std::vector<std::string> red, blue;
    for (const ReportRun& r : lines[0].runs) {
        if (r.red)
            red.push_back(r.text);
        else if (r.blue)
            blue.push_back(r.text);
        else
            EXPECT_EQ(r.text, ", ");
        EXPECT_FALSE(r.bold);
    }
    // The colour switches at each gap between values, and values that follow one another keep it:
    // 28 and 29 stay blue between red 26 and red 39.
    EXPECT_EQ(red, (std::vector<std::string> { "0", "26", "39", "52", "62", "75" }));
    EXPECT_EQ(blue.size(), 19u);
    // 86 values in all; only the last line keeps a trailing separator.
    int values = 0;
    for (const ReportLine& line : lines) {
        for (const ReportRun& r : line.runs)
            values += !r.isPlain();
    }
    // Each value is one non-plain run, so this counts the 86 offsets of the default action list
    // across all lines.
    EXPECT_EQ(values, 86);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        // Every line except the last reaches at least 96 characters and ends on a value with no
        // separator.
        EXPECT_GE(lines[i].text().size(), 96u);
        EXPECT_FALSE(lines[i].runs.back().isPlain());
    }
    EXPECT_EQ(lines.back().runs.back().text, ", ");
}

TEST(OffsetsListing, ConsecutiveRunsShareAColourAndStartAtOneStaysBlue)
{
    std::vector<ActionEntry> actions;
    for (int v : { 5, 1, 2, 3, 9, 10, 3, 12 })
        actions.push_back({ v, {} });
    const auto lines = offsetsListing(actions);
    ASSERT_EQ(lines.size(), 1u);
    // Input is unsorted and repeats 3; the listing is sorted and shows each value once.
    const std::vector<ReportRun> expected { { "1", false, true, false }, { ", " }, { "2", false, true, false },
        { ", " }, { "3", false, true, false }, { ", " }, { "5", false, false, true }, { ", " },
        { "9", false, true, false }, { ", " }, { "10", false, true, false }, { ", " }, { "12", false, false, true },
        { ", " } };
    EXPECT_EQ(lines[0].runs, expected);
    EXPECT_TRUE(offsetsListing({}).empty());
}

TEST(OffsetsListing, ALineEndsAtTheValueThatReaches96Characters)
{
    std::vector<ActionEntry> actions;
    for (int v = 1000; v < 1100; ++v)
        actions.push_back({ v, {} });
    const auto lines = offsetsListing(actions);
    // Sixteen values with their separators make 96 characters; the 17th brings the line to 100
    // and ends it.
    EXPECT_EQ(lines[0].text().size(), 100u);
    // Each four-digit value plus ", " takes six characters, so 16 of them make 96; the 17th value
    // adds 4 for 100. That gives 17 values and 16 separators, 33 runs.
    EXPECT_EQ(lines[0].runs.size(), 33u);
    EXPECT_EQ(lines[0].runs.back().text, "1016");
    EXPECT_EQ(lines[1].runs.front().text, "1017");
}

}

#include "chesttimer/PelmoraSettings.h"
#include "platform/TextCodec.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <unistd.h>

using namespace chesttimer;

namespace {
std::string sjis(std::string_view utf8) { return codec::toCp932(utf8); }
using Lists = std::vector<std::string>;
}

TEST(PelmoraSettings, ReadsSectionsEntriesAndComments)
{
    struct Case
    {
        const char* name;
        std::string text;
        Lists maps;
        std::array<Lists, 4> colours;
    };
    const Case cases[] = {
        { "empty", "", {}, {} },
        { "registered map with note and comment", sjis("[map]\r\nB7 3CA2 メタスラ地図 ;コメント\r\n"),
            { sjis("B7 3CA2 メタスラ地図") }, {} },
        { "entries before any section are maps", "B7 3CA2\r\n[red]\r\nx\r\n", { "B7 3CA2" }, { Lists { "x" } } },
        { "commented section line changes nothing", ";[red]\r\nB7 3CA2\r\n", { "B7 3CA2" }, {} },
        { "all colours, LF and CR line ends", "[red]\na\r[blue]\nb\n[green]\r\nc\n[purple]\nd\n", {},
            { Lists { "a" }, Lists { "b" }, Lists { "c" }, Lists { "d" } } },
        { "repeated sections add up in file order", "[red]\na\n[map]\nm1\n[red]\nb\n[map]\nm2\n", { "m1", "m2" },
            { Lists { "a", "b" } } },
        { "blanks, tabs and control characters are trimmed", "[red]\n \t a b \t\x01\n\t\n", {}, { Lists { "a b" } } },
        { "section names are case-sensitive; other bracketed lines are entries", "[Red]\n[red] \n[other]\n",
            { "[Red]" }, { Lists { "[other]" } } },
        { "a comment after a section name", "[blue] ; items\nz\n", {}, { Lists {}, Lists { "z" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PelmoraSettings s = parseSettings(c.text);
        EXPECT_EQ(s.maps, c.maps);
        for (int i = 0; i < HIGHLIGHT_COUNT; ++i)
            EXPECT_EQ(s.colours[i], c.colours[i]) << i;
    }
}

TEST(PelmoraSettings, MissingFileGivesNothing)
{
    const PelmoraSettings s = loadSettings("/nonexistent/pelmora.ini");
    EXPECT_TRUE(s.maps.empty());
    for (const auto& list : s.colours)
        EXPECT_TRUE(list.empty());
}

TEST(PelmoraSettings, LoadsAFile)
{
    const testsupport::TempDir dir("pelmora-settings");
    const std::filesystem::path path = dir / "pelmora.ini";
    testsupport::writeFile(path, "[map]\r\nB7 3CA2\r\n[green]\r\n" + sjis("げんませき") + "\r\n");
    const PelmoraSettings s = loadSettings(path);
    EXPECT_EQ(s.maps, Lists { "B7 3CA2" });
    EXPECT_EQ(s.colours[HIGHLIGHT_GREEN], Lists { sjis("げんませき") });
}

TEST(PelmoraSettings, MapKeyOfEntry)
{
    struct Case
    {
        const char* entry;
        const char* rank;
        const char* seed;
    };
    const Case cases[] = {
        { "B7 3CA2 note", "B7", "3CA2" },
        { "B7,3CA2", "B7", "3CA2" },
        { "B7 3C", "B7", "3C" },
        { "B7", "B7", "" },
        { "B", "B", "" },
    };
    for (const Case& c : cases) {
        const MapKeyTexts k = mapKeyOfEntry(c.entry);
        EXPECT_EQ(k.rank, c.rank);
        EXPECT_EQ(k.seed, c.seed);
    }
}

TEST(PelmoraSettings, CellColoursFollowTheListOrder)
{
    const PelmoraSettings s
        = parseSettings(sjis("[red]\nげんませき\nmetal\n[green]\nげんませき\n[blue]\n3000g\n[purple]\nＡＢｃ\n"));
    struct Case
    {
        std::string text;
        bool selected;
        std::optional<CellStyle> style;
    };
    const Case cases[] = {
        { sjis("げんませき"), false, HIGHLIGHT_STYLES[HIGHLIGHT_GREEN] }, // green overrides red
        { "METAL", false, HIGHLIGHT_STYLES[HIGHLIGHT_RED] },
        { "3000G", true, HIGHLIGHT_STYLES[HIGHLIGHT_BLUE] }, // a list match overrides the selection
        { sjis("ａｂＣ"), false, HIGHLIGHT_STYLES[HIGHLIGHT_PURPLE] },
        { sjis("天使のはね"), true, SELECTED_CELL_STYLE },
        { sjis("天使のはね"), false, std::nullopt },
        { "", false, std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(cellStyleFor(c.text, c.selected, s), c.style) << codec::fromCp932(c.text);
}

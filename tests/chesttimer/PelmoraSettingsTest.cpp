#include "chesttimer/PelmoraSettings.h"
#include "platform/TextCodec.h"
#include "tests/support/Cp932.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace chesttimer;

namespace {
using testtext::sj;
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
        { "registered map with note and comment", sj("[map]\r\nB7 3CA2 メタスラ地図 ;コメント\r\n"),
            { sj("B7 3CA2 メタスラ地図") }, {} },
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
    testsupport::writeFile(path, "[map]\r\nB7 3CA2\r\n[green]\r\n" + sj("げんませき") + "\r\n");
    const PelmoraSettings s = loadSettings(path);
    EXPECT_EQ(s.maps, Lists { "B7 3CA2" });
    EXPECT_EQ(s.colours[HIGHLIGHT_GREEN], Lists { sj("げんませき") });
}

// Only a regular file is read: a directory or a FIFO named pelmora.ini is unreadable (no
// wait for a writer on the FIFO), a missing file is missing; each gives empty settings.
TEST(PelmoraSettings, OnlyARegularFileIsRead)
{
    const testsupport::TempDir dir("pelmora-settings");
    ASSERT_TRUE(dir.ok());
    std::filesystem::create_directory(dir / "directory.ini");
    ASSERT_EQ(::mkfifo((dir / "fifo.ini").c_str(), 0600), 0);
    struct Case
    {
        const char* name;
        SettingsFileStatus status;
    };
    const Case cases[] = {
        { "directory.ini", SettingsFileStatus::Unreadable },
        { "fifo.ini", SettingsFileStatus::Unreadable },
        { "missing.ini", SettingsFileStatus::Missing },
    };
    for (const Case& c : cases) {
        const SettingsFile file = readSettingsFile(dir / c.name);
        EXPECT_EQ(file.status, c.status) << c.name;
        EXPECT_FALSE(file.reason.empty()) << c.name;
        EXPECT_TRUE(file.settings.maps.empty()) << c.name;
    }
    testsupport::writeFile(dir / "pelmora.ini", "B7 3CA2\r\n");
    const SettingsFile read = readSettingsFile(dir / "pelmora.ini");
    EXPECT_EQ(read.status, SettingsFileStatus::Read);
    EXPECT_EQ(read.settings.maps, Lists { "B7 3CA2" });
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
        = parseSettings(sj("[red]\nげんませき\nmetal\n[green]\nげんませき\n[blue]\n3000g\n[purple]\nＡＢｃ\n"));
    struct Case
    {
        std::string text;
        bool selected;
        std::optional<CellStyle> style;
    };
    const Case cases[] = {
        { sj("げんませき"), false, HIGHLIGHT_STYLES[HIGHLIGHT_GREEN] }, // green overrides red
        { "METAL", false, HIGHLIGHT_STYLES[HIGHLIGHT_RED] },
        { "3000G", true, HIGHLIGHT_STYLES[HIGHLIGHT_BLUE] }, // a list match overrides the selection
        { sj("ａｂＣ"), false, HIGHLIGHT_STYLES[HIGHLIGHT_PURPLE] },
        { sj("天使のはね"), true, SELECTED_CELL_STYLE },
        { sj("天使のはね"), false, std::nullopt },
        { "", false, std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(cellStyleFor(c.text, c.selected, s), c.style) << codec::fromCp932(c.text);
}

/*
 * Checks how pelmora settings text becomes a map list and four colour lists, how entries split
 * into rank and seed, and how lists choose a cell's style. Loading reads only a regular file and
 * reports why anything else gave empty settings. importSettings and registerMap both start from
 * kept lists and return new ones with a status text. Each new entry is added once, and an input
 * that breaks the byte bound or the 10,000-entry cap is refused whole.
 */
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
    // The colour index order here is red, blue, green, purple: "[red]a [blue]b [green]c [purple]d"
    // gives colours {a},{b},{c},{d}. Lines before any section are maps. "[Red]" is therefore a
    // map, "[red] " trimmed opens red, and "[other]" becomes a red entry.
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
        // Cases list fewer than four colour lists; the missing ones are empty and must stay empty.
        for (int i = 0; i < HIGHLIGHT_COUNT; ++i)
            EXPECT_EQ(s.colours[i], c.colours[i]) << i;
    }
}

TEST(PelmoraSettings, MissingFileGivesNothing)
{
    // A missing file gives empty settings, not an error.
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
    // A FIFO would block a plain open until a writer appears; the reader must call it Unreadable
    // without waiting.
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
        // Each status other than Read carries a non-empty reason.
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
    // Rank and seed are split at a blank or a comma, and any note after the seed is dropped. An
    // entry without a seed gives an empty seed, whatever the rank's length.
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
    // Matching ignores letter case, also in full-width letters: "METAL" matches "metal" and "ａｂＣ"
    // matches "ＡＢｃ". Green wins over red for an entry in both lists. Selection shows only when no
    // list matches, and empty text gets no style.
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

// The lists the web app keeps grow by an imported file or a registered map: whole or not at
// all, each entry once, within the byte bound and the length of a list.
TEST(PelmoraSettings, ImportAddsNewEntriesWholeOrNotAtAll)
{
    PelmoraSettings kept;
    kept.maps = { "B7 3CA2 a" };
    kept.colours[HIGHLIGHT_RED] = { "x" };

    struct Case
    {
        const char* name;
        std::string file;
        bool imported;
        Lists maps; // after the import
        Lists red;
        std::string status;
    };
    // Builds 10,000 map lines, "01 1000" to "01 10999". Beside the kept map that makes 10,001, one
    // over the cap; alone it is exactly the cap.
    const std::string tenThousandMaps = [] {
        std::string text = "[map]\r\n";
        for (int i = 0; i < 10'000; ++i)
            text += "01 " + std::to_string(1000 + i) + "\r\n";
        return text;
    }();
    // In the first case the status counts the file's three map lines, duplicate included, while
    // only "02 0001" is added. The NUL case is 7 + 9 bytes of text plus the NUL, 17 in all.
    const Case cases[] = {
        { "new entries follow the kept ones, each once",
            "[map]\r\n02 0001\r\nB7 3CA2 a\r\n02 0001\r\n[red]\r\nx\r\ny\r\n", true, { "B7 3CA2 a", "02 0001" },
            { "x", "y" }, "p.ini: 地図 3 件" },
        { "a file without entries changes nothing", "; nothing\r\n", true, { "B7 3CA2 a" }, { "x" },
            "p.ini: 地図 0 件" },
        { "a NUL byte: no text file", std::string("[map]\r\n02 0001\r\n\0", 17), false, { "B7 3CA2 a" }, { "x" },
            "p.ini は読み込みません（テキストファイルではありません）" },
        { "one byte over 1 MiB", std::string(1024 * 1024 + 1, 'A'), false, { "B7 3CA2 a" }, { "x" },
            "p.ini は読み込みません（1 MiB を超えています）" },
        { "10,000 new maps beside a kept one: over the cap", tenThousandMaps, false, { "B7 3CA2 a" }, { "x" },
            "p.ini は読み込みません（登録できるのは一覧ごとに 10000 件までです）" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // `kept` is reused unchanged across cases, so every result is checked against the same
        // starting lists.
        const SettingsImport r = importSettings(kept, c.file, "p.ini");
        EXPECT_EQ(r.imported, c.imported);
        EXPECT_EQ(r.lists.maps, c.maps);
        EXPECT_EQ(r.lists.colours[HIGHLIGHT_RED], c.red);
        EXPECT_EQ(r.status, c.status);
    }

    // Exactly at the cap is taken.
    PelmoraSettings none;
    const SettingsImport full = importSettings(none, tenThousandMaps, "p.ini");
    EXPECT_TRUE(full.imported);
    EXPECT_EQ(full.lists.maps.size(), 10'000U);
    EXPECT_EQ(full.lists.maps.back(), "01 10999");
}

TEST(PelmoraSettings, RegisteringAMapAddsItsEntryOnce)
{
    PelmoraSettings kept;
    // The entry joins rank, seed and note with blanks, and mapKeyOfEntry reads the key back out of
    // it.
    const SettingsImport first = registerMap(kept, "B7", "3CA2", sj("メタスラ地図"));
    EXPECT_TRUE(first.imported);
    EXPECT_EQ(first.lists.maps, Lists { sj("B7 3CA2 メタスラ地図") });
    EXPECT_EQ(first.status, "登録しました");
    const MapKeyTexts key = mapKeyOfEntry(first.lists.maps[0]);
    EXPECT_EQ(key.rank, "B7");
    EXPECT_EQ(key.seed, "3CA2");

    // Registering the same key again leaves one entry.
    const SettingsImport again = registerMap(first.lists, "B7", "3CA2", sj("メタスラ地図"));
    EXPECT_EQ(again.lists.maps.size(), 1U);

    PelmoraSettings full;
    for (int i = 0; i < 10'000; ++i)
        full.maps.push_back(std::to_string(i));
    // A map list already at 10,000 refuses the new entry and names the cap in its status.
    const SettingsImport refused = registerMap(full, "B7", "3CA2", "");
    EXPECT_FALSE(refused.imported);
    EXPECT_EQ(refused.lists.maps.size(), 10'000U);
    EXPECT_EQ(refused.status, "登録できるのは一覧ごとに 10000 件までです");
}

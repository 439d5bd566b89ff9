#include "shopplanner/MapList.h"
#include "shopplanner/MapData.h"
#include "shopplanner/MapFileLines.h"
#include "shopplanner/ProductList.h"

#include "platform/TextCodec.h"
#include "platform/TextScan.h"
#include "tests/support/Cp932.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sys/stat.h>

using namespace shopplanner;

namespace {

using testtext::sj;

std::vector<std::string> sjLines(std::initializer_list<std::string_view> lines)
{
    std::vector<std::string> out;
    for (auto l : lines)
        out.push_back(sj(l));
    return out;
}

using testsupport::TempDir;

// A database image with a few named records; every other record is zero.
std::vector<std::uint8_t> fakeImage()
{
    std::vector<std::uint8_t> image(MapData::FILE_SIZE, 0);
    auto set = [&](std::size_t cls, std::size_t seed, std::uint8_t w1, std::uint8_t w2, std::uint8_t level) {
        std::uint8_t* r = image.data() + (cls * 65536 + seed) * 17;
        r[5] = w1;
        r[6] = w2;
        r[8] = level;
    };
    set(0, 0x0032, 1, 1, 12); // はかなき花の
    set(1, 0x1234, 16, 13, 45); // 大いなる魔神の
    set(9, 0x3CA2, 7, 8, 99); // class of B5..C8
    set(11, 0x0E5C, 2, 3, 1);
    set(11, 0xFFFF, 3, 4, 60); // the file's last record
    return image;
}

struct EntryCase
{
    std::string_view lineUtf8;
    bool usable;
    std::uint32_t seed;
    std::string_view labelWithoutDbUtf8;
    std::string_view labelWithDbUtf8;
};

// Labels with the fake database of fakeImage().
const EntryCase ENTRY_CASES[] = {
    { "; rank,seed, ... ,通称", false, 0, "", "" },
    { "; 途中に項目があっても無視。最後の項目（通称）は省略可。", false, 0, "", "" },
    { "02,0032,見本", true, 0x0032, "0032/見本", "はかなき花の地図Lv12/見本" },
    { "B7,3CA2,ロッカー", true, 0x3CA2, "3CA2/ロッカー", "怒れる大地の地図Lv99/ロッカー" },
    { "A,1234,x", true, 0x1234, "1234/x", "大いなる魔神の地図Lv45/x" },
    { "a,1234,x", true, 0x1234, "1234/x", "地図Lv0/x" }, // rank 0x0A, class 0, zero record
    { "K,0E5C", true, 0x0E5C, "0E5C", "ちいさな風の地図Lv1" },
    { "FF,FFFF,last", true, 0xFFFF, "FFFF/last", "うす暗き空の地図Lv60/last" }, // F9..FF use class 11
    { "$02,0032,見本", false, 0, "", "" },
    { "$A,1234", true, 0x1234, "1234", "地図Lv0" }, // rank 0x0A
    { "$5,0E5C", true, 0x0E5C, "0E5C", "地図Lv0" }, // rank 0x05
    { "02,12345", false, 0, "", "" },
    { "102,0032", false, 0, "", "" },
    { "00,0032", false, 0, "", "" },
    { "02,,x", true, 0, "0000/x", "地図Lv0/x" },
    { "01,0032,x", true, 0x0032, "0032/x", "/x" }, // rank below 2: no name
    { "02,0032,ロッカー 2", true, 0x0032, "0032/2", "はかなき花の地図Lv12/2" },
    { "02,0032,x,", true, 0x0032, "0032", "はかなき花の地図Lv12" },
    { "02,0032,ignored,\"a b, c\"", true, 0x0032, "0032/a b, c", "はかなき花の地図Lv12/a b, c" },
    { "02,ア", true, 0x000A, "000A", "地図Lv0" },
    { "02", false, 0, "", "" },
    { "", false, 0, "", "" },
};

TEST(MapEntries, EachLineAloneWithAndWithoutDatabase)
{
    MapData none;
    MapData db;
    ASSERT_EQ(db.loadImage(fakeImage()), MapData::LoadResult::Loaded);
    for (const EntryCase& c : ENTRY_CASES) {
        SCOPED_TRACE(c.lineUtf8);
        const std::vector<std::string> lines { sj(c.lineUtf8) };
        const MapEntries without = buildMapEntries(lines, none);
        const MapEntries with = buildMapEntries(lines, db);
        ASSERT_EQ(without.MapSeeds.size(), c.usable ? 1u : 0u);
        ASSERT_EQ(with.MapSeeds.size(), c.usable ? 1u : 0u);
        if (!c.usable)
            continue;
        EXPECT_EQ(without.MapSeeds[0], c.seed);
        EXPECT_EQ(with.MapSeeds[0], c.seed);
        EXPECT_EQ(without.MapLabels[0], sj(c.labelWithoutDbUtf8));
        EXPECT_EQ(with.MapLabels[0], sj(c.labelWithDbUtf8));
    }
}

TEST(MapEntries, DefaultListKeepsLineOrder)
{
    std::vector<std::string> lines;
    for (auto l : MAP_LIST_DEFAULT_LINES_UTF8)
        lines.push_back(sj(l));
    const MapEntries entries = buildMapEntries(lines, MapData());
    EXPECT_EQ(entries.MapSeeds, (std::vector<std::uint32_t> { 0x0032, 0x0E5C, 0x3CA2 }));
    EXPECT_EQ(entries.MapLabels, sjLines({ "0032/見本", "0E5C/予備", "3CA2/ロッカー" }));
    // The text form of the same list, with CR LF.
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    const MapEntries fromText = buildMapEntries(text, MapData());
    EXPECT_EQ(fromText.MapLabels, entries.MapLabels);
}

TEST(MapData, GetMapNameWithoutDatabaseIsTheSeed)
{
    MapData none;
    EXPECT_FALSE(none.isLoaded());
    EXPECT_EQ(none.GetMapName(0xB7, 0x3CA2), "3CA2");
    EXPECT_EQ(none.GetMapName(0, 0x0032), "0032"); // no rank check without a database
}

TEST(MapData, GetMapNameReadsTheRecordOfTheRankClass)
{
    MapData db;
    ASSERT_EQ(db.loadImage(fakeImage()), MapData::LoadResult::Loaded);
    EXPECT_EQ(db.GetMapName(0x02, 0x0032), sj("はかなき花の地図Lv12"));
    EXPECT_EQ(db.GetMapName(0x37, 0x0032), sj("はかなき花の地図Lv12"));
    EXPECT_EQ(db.GetMapName(0x38, 0x1234), sj("大いなる魔神の地図Lv45"));
    EXPECT_EQ(db.GetMapName(0xB5, 0x3CA2), sj("怒れる大地の地図Lv99"));
    EXPECT_EQ(db.GetMapName(0xC8, 0x3CA2), sj("怒れる大地の地図Lv99"));
    EXPECT_EQ(db.GetMapName(0xDD, 0xFFFF), sj("うす暗き空の地図Lv60"));
    EXPECT_EQ(db.GetMapName(0xFF, 0xFFFF), sj("うす暗き空の地図Lv60"));
    EXPECT_EQ(db.GetMapName(1, 0x0032), "");
    EXPECT_EQ(db.GetMapName(256, 0x0032), "");
}

TEST(MapData, LoadsTheFileOnceAndReportsMissingOrShortFiles)
{
    TempDir dir;
    const auto path = dir.path() / "mapdata.bin";
    MapData db;
    EXPECT_EQ(db.load(path), MapData::LoadResult::CannotOpen);
    EXPECT_FALSE(db.isLoaded());
    EXPECT_EQ(mapDataMessage(MapData::LoadResult::CannotOpen), MAPDATA_CANNOT_OPEN_UTF8);
    // With the path: the same text, then the file's full path on a line of its own.
    EXPECT_EQ(mapDataMessage(MapData::LoadResult::CannotOpen, "/data/./x/../mapdata.bin"),
        std::string(MAPDATA_CANNOT_OPEN_UTF8) + "\n/data/mapdata.bin");
    EXPECT_EQ(mapDataMessage(MapData::LoadResult::CannotOpen, "mapdata.bin"),
        std::string(MAPDATA_CANNOT_OPEN_UTF8) + "\n" + (std::filesystem::current_path() / "mapdata.bin").string());
    EXPECT_TRUE(mapDataMessage(MapData::LoadResult::Loaded, "mapdata.bin").empty());

    const std::vector<std::uint8_t> image = fakeImage();
    testsupport::writeFile(path, std::string_view(reinterpret_cast<const char*>(image.data()), image.size() - 1));
    EXPECT_EQ(db.load(path), MapData::LoadResult::TooShort);
    EXPECT_FALSE(db.isLoaded());
    EXPECT_EQ(db.GetMapName(0x02, 0x0032), "0032");
    EXPECT_EQ(mapDataMessage(MapData::LoadResult::TooShort), MAPDATA_CANNOT_READ_UTF8);

    // A longer file is read up to the database's size.
    std::string bytes(reinterpret_cast<const char*>(image.data()), image.size());
    bytes += "trailing";
    testsupport::writeFile(path, bytes);
    EXPECT_EQ(db.load(path), MapData::LoadResult::Loaded);
    EXPECT_TRUE(db.isLoaded());
    EXPECT_EQ(db.GetMapName(0xF8, 0xFFFF), sj("うす暗き空の地図Lv60"));
    EXPECT_TRUE(mapDataMessage(MapData::LoadResult::Loaded).empty());
}

TEST(MapListLines, DisableAndEnableAllLines)
{
    const std::string text = sj("; comment\r\n\r\n$02,0032\r\nB7,3CA2,ロッカー");
    const std::string disabled = disableAllLines(text);
    EXPECT_EQ(disabled, sj("$; comment\r\n$\r\n$$02,0032\r\n$B7,3CA2,ロッカー"));
    EXPECT_EQ(enableLines(disabled), text);
    // Twice disabled, once enabled: every line still starts with "$".
    const std::string twice = enableLines(disableAllLines(disabled));
    for (const std::string_view line : textscan::splitLines(twice))
        EXPECT_EQ(line.front(), '$');
    // A final line break starts no line of its own.
    EXPECT_EQ(disableAllLines("a\r\nb\r\n"), "$a\r\n$b\r\n");
    EXPECT_EQ(disableAllLines(""), "");
    // Long lines come back whole.
    const std::string longLine(3000, 'x');
    EXPECT_EQ(enableLines(disableAllLines(longLine)), longLine);
}

TEST(MapFile, CrLfFileComesBackByteForByte)
{
    TempDir dir;
    const auto path = dir.path() / "maps.txt";
    const std::string original = sj("; rank,seed\r\n02,0032,見本\r\nB7,3CA2,ロッカー\r\n");
    testsupport::writeFile(path, original);
    const auto loaded = loadMapFile(path);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, original);
    ASSERT_TRUE(saveMapFile(path, *loaded));
    EXPECT_EQ(testsupport::readFile(path), original);
}

TEST(MapFile, OtherLineEndsBecomeCrLfAndNothingIsAdded)
{
    TempDir dir;
    const auto path = dir.path() / "maps.csv";
    testsupport::writeFile(path, "a\nb\rc\r\nd");
    EXPECT_EQ(loadMapFile(path).value_or("?"), "a\r\nb\r\nc\r\nd");
    ASSERT_TRUE(saveMapFile(path, "x\r\ny"));
    EXPECT_EQ(testsupport::readFile(path), "x\r\ny");
    EXPECT_FALSE(loadMapFile(dir.path() / "missing.txt"));
    EXPECT_FALSE(loadMapFile(dir.path()));
    // An unwritable target leaves no file and reports the failure.
    EXPECT_FALSE(saveMapFile(dir.path() / "no-such-dir" / "maps.txt", "x"));
}

// Bytes the round trip through Unicode would change: the NEC and IBM duplicates of a kanji
// (ED40 and 8790 come back as FA5C and 81E0), a lone lead byte, FF, and a lone trail byte.
TEST(MapFileLines, AFileLoadedAndSavedUnchangedComesBackByteForByte)
{
    const std::string original = "02,0032,\xED\x40\r\n02,0033,\x87\x90\r\n02,0034,\x81\r\n\xFF,0035\r\n"
                                 "02,0036,x\x80y\r\n\x81,02,0037\r\n";
    const std::string utf8 = MapFileLines::toUtf8(original);
    // The round trip alone would change them.
    ASSERT_NE(codec::toCp932(utf8), original);
    MapFileLines kept;
    kept.keep(original);
    EXPECT_EQ(kept.toCp932(utf8), original);

    // Through a map file, as the window loads and saves it.
    TempDir dir;
    testsupport::writeFile(dir.path() / "maps.txt", original);
    const auto loaded = loadMapFile(dir.path() / "maps.txt");
    ASSERT_TRUE(loaded);
    MapFileLines fromFile;
    fromFile.keep(*loaded);
    ASSERT_TRUE(saveMapFile(dir.path() / "copy.txt", fromFile.toCp932(MapFileLines::toUtf8(*loaded))));
    EXPECT_EQ(testsupport::readFile(dir.path() / "copy.txt"), original);
}

TEST(MapFileLines, LinesTheUserDidNotEditKeepTheirBytes)
{
    const std::string original = "02,0032,\xED\x40\r\n02,0033,\x87\x90\r\nB7,3CA2";
    MapFileLines kept;
    kept.keep(original);
    std::string utf8 = MapFileLines::toUtf8(original);
    // An edited last line is converted; the two others keep their bytes.
    utf8.replace(utf8.rfind("B7"), 2, "BB");
    EXPECT_EQ(kept.toCp932(utf8), "02,0032,\xED\x40\r\n02,0033,\x87\x90\r\nBB,3CA2");
    // Lines moved and an added line.
    const std::string unedited = MapFileLines::toUtf8(original);
    const std::vector<std::string_view> lines = textscan::splitLines(unedited);
    EXPECT_EQ(kept.toCp932(std::string(lines[1]) + "\nA,1\n" + std::string(lines[0])),
        "02,0033,\x87\x90\r\nA,1\r\n02,0032,\xED\x40");
    // Disabled lines keep the bytes behind their "$".
    EXPECT_EQ(kept.toCp932(disableAllLines(MapFileLines::toUtf8(original))),
        "$02,0032,\xED\x40\r\n$02,0033,\x87\x90\r\n$B7,3CA2");
    // Nothing kept: every line is converted.
    EXPECT_EQ(
        MapFileLines().toCp932(MapFileLines::toUtf8(original)), "02,0032,\xFA\x5C\r\n02,0033,\x81\xE0\r\nB7,3CA2");
}

// A directory or a FIFO carrying the name of mapdata.bin, vantrel.ini or a map file counts as a
// missing file, and reading it never waits for a writer.
TEST(RegularFilesOnly, MapDatabaseIniAndMapFileReaders)
{
    TempDir dir;
    const auto fifo = dir.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto folder = dir.path() / "folder";
    std::filesystem::create_directory(folder);
    for (const auto& path : { fifo, folder }) {
        SCOPED_TRACE(path.string());
        MapData db;
        EXPECT_EQ(db.load(path), MapData::LoadResult::CannotOpen);
        EXPECT_FALSE(db.isLoaded());
        EXPECT_TRUE(readProductIniFile(path, 0).ProductNames.empty());
        EXPECT_FALSE(loadMapFile(path));
    }
}

}

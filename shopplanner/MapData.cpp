/*
 * Turns a loaded map database image into map names for the map list. load or loadImage fills a
 * single byte vector, and its emptiness is the loaded state: any failed load leaves it empty.
 * GetMapName checks that state before record copies a fixed-size record out of the image. Names
 * join two table words picked by the record, a fixed suffix and the level, all in CP932.
 * mapDataMessage turns a load result into the text shown at start.
 */
#include "shopplanner/MapData.h"

#include "mapgen/MapTables.h"
#include "platform/RegularFile.h"
#include "platform/TextCodec.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace shopplanner {

namespace {

    // The shop planner's own copies of the first two name-word tables; the thirteenth
    // second word reads "魔神の" here.
    constexpr std::string_view FIRST_WORD_UTF8[16] = {
        "はかなき",
        "ちいさな",
        "うす暗き",
        "ゆらめく",
        "ざわめく",
        "ねむれる",
        "怒れる",
        "呪われし",
        "放たれし",
        "けだかき",
        "わななく",
        "残された",
        "見えざる",
        "あらぶる",
        "とどろく",
        "大いなる",
    };
    constexpr std::string_view SECOND_WORD_UTF8[16] = {
        "花の",
        "岩の",
        "風の",
        "空の",
        "獣の",
        "夢の",
        "影の",
        "大地の",
        "運命の",
        "魂の",
        "闇の",
        "光の",
        "魔神の",
        "星々の",
        "悪霊の",
        "神々の",
    };

    struct NameWords
    {
        std::array<std::string, 16> FirstWord;
        std::array<std::string, 16> SecondWord;
        std::string map; // "地図"
    };

    const NameWords& nameWords()
    {
        // Built once on first use and then shared; the words are converted to CP932 so that names
        // match the map list's own encoding.
        static const NameWords words = [] {
            NameWords w;
            for (std::size_t i = 0; i < 16; ++i) {
                w.FirstWord[i] = codec::toCp932(FIRST_WORD_UTF8[i]);
                w.SecondWord[i] = codec::toCp932(SECOND_WORD_UTF8[i]);
            }
            w.map = codec::toCp932("地図");
            return w;
        }();
        return words;
    }

    // A word index outside 1..16 (never written by the database builder) gives no word.
    const std::string& wordAt(const std::array<std::string, 16>& table, std::uint8_t index)
    {
        // The result is returned by reference, so the empty fallback has to be a static that
        // outlives the call.
        static const std::string none;
        return (index >= 1 && index <= 16) ? table[index - 1] : none;
    }

}

MapData::LoadResult MapData::load(const std::filesystem::path& path)
{
    // Cleared first, so that every failure below leaves isLoaded false rather than a stale image.
    m_image.clear();
    // Anything but a regular file (a directory, a FIFO) counts as a file that cannot be opened.
    std::FILE* file = fileutil::openRegularFileStream(path);
    if (!file)
        return LoadResult::CannotOpen;
    std::vector<std::uint8_t> image(FILE_SIZE);
    // Only FILE_SIZE bytes are asked for, so a longer file loads with its extra bytes ignored,
    // just as loadImage cuts a longer image.
    const std::size_t read = std::fread(image.data(), 1, FILE_SIZE, file);
    std::fclose(file);
    if (read != FILE_SIZE)
        return LoadResult::TooShort;
    m_image = std::move(image);
    return LoadResult::Loaded;
}

MapData::LoadResult MapData::loadImage(std::vector<std::uint8_t> image)
{
    m_image.clear();
    if (image.size() < FILE_SIZE)
        return LoadResult::TooShort;
    image.resize(FILE_SIZE);
    m_image = std::move(image);
    return LoadResult::Loaded;
}

std::string MapData::GetMapName(int rank, std::uint32_t seed) const
{
    if (!isLoaded()) {
        char hex[16];
        // For example, seed 0x32 gives "0032"; a seed above 0xFFFF prints more digits, which the
        // 16-byte buffer still holds.
        std::snprintf(hex, sizeof hex, "%04X", seed);
        return hex;
    }
    // Ranks 0 and 1, and anything beyond one byte, give no name even with a database.
    if (rank < 2 || rank > 255)
        return {};
    // Ranks 0xDD..0xFF all fall in the last class. Seeds come from at most four hexadecimal
    // digits; keep any other value inside the image.
    const MapRecord map = record(maptables::rankClassOf(rank), seed & 0xFFFF);
    const NameWords& words = nameWords();
    // With word1 1, word2 1 and level 12, the name is the first entry of each table, then the map
    // word, then "Lv12".
    std::string name = wordAt(words.FirstWord, map.word1);
    name += wordAt(words.SecondWord, map.word2);
    name += words.map;
    name += "Lv";
    name += std::to_string(map.level);
    return name;
}

MapRecord MapData::record(int rankClass, std::uint32_t seed) const
{
    MapRecord map;
    // The offset is the record index times the record size; GetMapName calls this only after
    // isLoaded is true.
    const std::size_t offset = std::size_t { mapdb::recordIndex(rankClass, seed) } * mapdb::MAPDB_RECORD_SIZE;
    std::memcpy(&map, m_image.data() + offset, sizeof map);
    return map;
}

std::string mapDataMessage(MapData::LoadResult result, const std::filesystem::path& path)
{
    const std::string_view message = mapDataMessage(result);
    if (message.empty())
        return {};
    std::error_code error;
    // This overload reports failure through error instead of throwing, and then the path is shown
    // as given; normalising turns "./x/../mapdata.bin" into the working directory followed by
    // "mapdata.bin".
    const std::filesystem::path full = std::filesystem::absolute(path, error);
    return std::string(message) + "\n" + (error ? path : full).lexically_normal().string();
}

std::string_view mapDataMessage(MapData::LoadResult result)
{
    switch (result) {
    case MapData::LoadResult::CannotOpen:
        return MAPDATA_CANNOT_OPEN_UTF8;
    case MapData::LoadResult::TooShort:
        return MAPDATA_CANNOT_READ_UTF8;
    case MapData::LoadResult::Loaded:
        break;
    }
    // Loaded, and any value outside the three enumerators, gives the empty text.
    return {};
}

}

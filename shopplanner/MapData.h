#pragma once

#include "mapdb/MapRecord.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace shopplanner {

// The map database file "mapdata.bin" held whole in memory, for the names of the maps
// in the map list. Read once at start; "not loaded" when the file is missing or short.
class MapData
{
public:
    static constexpr std::size_t FILE_SIZE = mapdb::MAPDB_FILE_SIZE; // 13,369,344

    enum class LoadResult
    {
        Loaded,
        CannotOpen, // the file is missing or cannot be opened
        TooShort, // fewer than FILE_SIZE bytes could be read
    };

    LoadResult load(const std::filesystem::path& path);
    // Takes an image already in memory; one of FILE_SIZE bytes counts as loaded.
    LoadResult loadImage(std::vector<std::uint8_t> image);
    [[nodiscard]] bool isLoaded() const { return !m_image.empty(); }

    // The map's name, e.g. "はかなき花の地図Lv12" (CP932); without a database the seed as
    // four upper-case hexadecimal digits; the empty text for a rank below 2 or above 255.
    std::string GetMapName(int rank, std::uint32_t seed) const;

private:
    MapRecord record(int rankClass, std::uint32_t seed) const;

    std::vector<std::uint8_t> m_image;
};

// The two messages shown at start when the file cannot be used (UTF-8).
inline constexpr std::string_view MAPDATA_CANNOT_OPEN_UTF8 = "mapdata.bin が開けません。地図名補完は行いません。";
inline constexpr std::string_view MAPDATA_CANNOT_READ_UTF8 = "mapdata.bin が読めません。地図名補完は行いません。";
inline constexpr std::string_view MAPDATA_FILE_NAME = mapdb::MAPDB_FILE_NAME;

// The message for a load result, empty for Loaded (UTF-8).
std::string_view mapDataMessage(MapData::LoadResult result);
// The same followed by a line with the file's full path, so that the player sees which file
// was looked for; empty for Loaded.
std::string mapDataMessage(MapData::LoadResult result, const std::filesystem::path& path);

}

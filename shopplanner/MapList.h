#pragma once

#include "platform/AtomicFile.h"
#include "platform/TextScan.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The player's map list: one map per line, "rank,seed[, ... ,nickname]", Shift_JIS.
// Every text here is CP932 bytes unless a name says UTF-8.
namespace shopplanner {

class MapData;

// The lines the map list holds when the window opens (UTF-8; convert once at start).
inline constexpr std::string_view MAP_LIST_DEFAULT_LINES_UTF8[] = {
    "; rank,seed, ... ,通称",
    "; 途中に項目があっても無視。最後の項目（通称）は省略可。",
    "02,0032,見本",
    "BB,0E5C,予備",
    "B7,3CA2,ロッカー",
};

// A map line may name a rank by the letters "A".."K": the lowest rank of rank classes 1..11
// (maptables::RANK_CLASS_FIRST).
[[nodiscard]] std::optional<std::uint8_t> rankOfClassLetter(std::string_view rankText);

// The seeds and labels of the usable lines of a map list, in line order.
struct MapEntries
{
    std::vector<std::uint32_t> MapSeeds;
    std::vector<std::string> MapLabels;
};

// Reduces the map list to its map entries; labels are completed from the map database
// when it is loaded (else they show the seed in hexadecimal), followed by "/" and the
// nickname when the line has one.
MapEntries buildMapEntries(const std::vector<std::string>& lines, const MapData& mapData);
MapEntries buildMapEntries(std::string_view mapListText, const MapData& mapData);

// "全行無効化": a "$" in front of every line, empty and already disabled lines included.
// Line breaks are kept as they are.
std::string disableAllLines(std::string_view text);

// "無効化解除": removes the leading "$" of every line that has one; other lines stay.
std::string enableLines(std::string_view text);

// Reads a map file and makes every line end CR LF. nullopt when it cannot be read.
[[nodiscard]] std::optional<std::string> loadMapFile(const std::filesystem::path& path);
// A map file's bytes with every line end (CR, LF or CR LF) made CR LF, as loadMapFile reads them.
[[nodiscard]] std::string mapFileText(std::string_view bytes);

// Writes the map list text exactly as given (no line end added), replacing the file
// atomically (see fileutil::saveFile). On failure the old file is untouched and the result
// carries the system's reason.
[[nodiscard]] fileutil::SaveResult saveMapFile(const std::filesystem::path& path, std::string_view text);

}

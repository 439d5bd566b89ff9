/*
 * Reads the player's map list into parallel seed and label vectors and switches lines off and on
 * with a leading "$". It also loads and saves the list file, with every line ending CR LF.
 * buildMapEntries drops each line it cannot read as a rank and a seed, and asks MapData for each
 * label.
 */
#include "shopplanner/MapList.h"

#include "mapgen/MapTables.h"
#include "platform/AtomicFile.h"
#include "platform/RegularFile.h"
#include "shopplanner/MapData.h"

namespace shopplanner {

std::optional<std::uint8_t> rankOfClassLetter(std::string_view rankText)
{
    if (rankText.size() != 1 || rankText[0] < 'A' || rankText[0] > 'K')
        return std::nullopt;
    // Letters A..K take entries 1..11; entry 0 is never reached from here.
    return maptables::RANK_CLASS_FIRST[rankText[0] - 'A' + 1];
}

MapEntries buildMapEntries(const std::vector<std::string>& lines, const MapData& mapData)
{
    static constexpr char HEX_DIGITS[] = "0123456789ABCDEF";
    MapEntries entries;
    for (const std::string& line : lines) {
        const std::vector<std::string> fields = textscan::splitCommaTextCp932(line);
        if (fields.size() < 2)
            continue;
        const std::string& seedText = fields[1];
        if (seedText.size() > 4)
            continue;
        // A class letter is replaced by two hex digits (a start of 0x38 becomes "38"), so both
        // forms pass the same checks below.
        std::string rankText = fields[0];
        // A class letter stands for the lowest rank of its class ("A" is 38, "K" is DD).
        if (const auto start = rankOfClassLetter(rankText))
            rankText = { HEX_DIGITS[*start >> 4], HEX_DIGITS[*start & 0xF] };
        // A rank of zero is dropped; rank 1 passes but gets an empty name from a loaded database,
        // so only the nickname part remains. The sample line "; rank,seed, ... ,通称" is dropped
        // here because its rank text is long.
        if (rankText.size() > 2 || textscan::hexValueShiftingEveryByte(rankText) == 0)
            continue;
        const std::uint32_t seed = textscan::hexValueShiftingEveryByte(seedText);
        const std::uint32_t rank = textscan::hexValueShiftingEveryByte(rankText);
        std::string label = mapData.GetMapName(static_cast<int>(rank), seed);
        // The nickname is always the last field, whatever lies between: "02,0032,見本" gives seed
        // 0x32, rank 2, and the name followed by "/見本".
        if (fields.size() >= 3 && !fields.back().empty()) {
            label += '/';
            label += fields.back();
        }
        // Both vectors grow together, so index i of each belongs to the same line.
        entries.MapSeeds.push_back(seed);
        entries.MapLabels.push_back(std::move(label));
    }
    return entries;
}

MapEntries buildMapEntries(std::string_view mapListText, const MapData& mapData)
{
    const std::vector<std::string_view> lines = textscan::splitLines(mapListText);
    return buildMapEntries(std::vector<std::string>(lines.begin(), lines.end()), mapData);
}

std::string disableAllLines(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8 + 1);
    textscan::forEachLine(text, [&](std::string_view line, std::string_view lineBreak) {
        // Every line is marked, so a line that is already disabled gets a second "$".
        out += '$';
        out.append(line);
        out.append(lineBreak);
    });
    return out;
}

std::string enableLines(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    textscan::forEachLine(text, [&](std::string_view line, std::string_view lineBreak) {
        // Only one "$" is removed: "$$02,0032" becomes "$02,0032".
        if (!line.empty() && line.front() == '$')
            line.remove_prefix(1);
        out.append(line);
        out.append(lineBreak);
    });
    return out;
}

std::optional<std::string> loadMapFile(const std::filesystem::path& path)
{
    // Only a regular file is read: a directory or a FIFO is a file that cannot be read.
    const std::optional<std::string> read = fileutil::readRegularFile(path);
    if (!read)
        return std::nullopt;
    return mapFileText(*read);
}

std::string mapFileText(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 16);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char ch = bytes[i];
        // A lone CR, a lone LF and a CR LF pair each become one CR LF, so "a\rb\nc\r\n" becomes
        // "a\r\nb\r\nc\r\n". The bound check lets a CR in the last byte stand alone.
        if (ch == '\r') {
            text += "\r\n";
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else if (ch == '\n') {
            text += "\r\n";
        } else {
            text += ch;
        }
    }
    return text;
}

fileutil::SaveResult saveMapFile(const std::filesystem::path& path, std::string_view text)
{
    return fileutil::saveFile(path, text);
}

}

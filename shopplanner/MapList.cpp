#include "shopplanner/MapList.h"

#include "mapgen/MapTables.h"
#include "platform/AtomicFile.h"
#include "shopplanner/MapData.h"

#include <fstream>
#include <iterator>

namespace shopplanner {

namespace {

    bool isLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

    bool isBlank(unsigned char c) { return c >= 0x01 && c <= 0x20; }

    // Length of the character starting at pos (a lead byte with its trail byte is one).
    std::size_t charLength(std::string_view s, std::size_t pos)
    {
        if (isLeadByte(static_cast<unsigned char>(s[pos])) && pos + 1 < s.size() && s[pos + 1] != '\0')
            return 2;
        return 1;
    }

    template <typename LineFn> void forEachLine(std::string_view text, LineFn&& fn)
    {
        // fn(line content, line break that follows it, possibly empty)
        std::size_t pos = 0;
        while (pos < text.size()) {
            std::size_t end = pos;
            while (end < text.size() && text[end] != '\r' && text[end] != '\n')
                ++end;
            std::size_t breakLength = 0;
            if (end < text.size()) {
                breakLength = (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1;
            }
            fn(text.substr(pos, end - pos), text.substr(end, breakLength));
            pos = end + breakLength;
        }
    }

}

std::vector<std::string> splitCommaText(std::string_view line)
{
    // A NUL byte ends the line, as it ends a C string.
    if (const auto nul = line.find('\0'); nul != std::string_view::npos)
        line = line.substr(0, nul);

    std::vector<std::string> fields;
    std::size_t p = 0;
    const std::size_t n = line.size();
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(line[i]); };

    while (p < n && isBlank(at(p)))
        ++p;
    while (p < n) {
        std::string field;
        if (line[p] == '"') {
            ++p;
            while (p < n) {
                if (line[p] == '"') {
                    if (p + 1 < n && line[p + 1] == '"') {
                        field += '"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                const std::size_t len = charLength(line, p);
                field.append(line.substr(p, len));
                p += len;
            }
        } else {
            const std::size_t start = p;
            while (p < n && at(p) > 0x20 && line[p] != ',')
                p += charLength(line, p);
            field.assign(line.substr(start, p - start));
        }
        fields.push_back(std::move(field));

        while (p < n && isBlank(at(p)))
            ++p;
        if (p < n && line[p] == ',') {
            if (p + 1 == n)
                fields.emplace_back();
            ++p;
            while (p < n && isBlank(at(p)))
                ++p;
        }
    }
    return fields;
}

std::uint32_t HexToInt(std::string_view text)
{
    std::uint32_t value = 0;
    for (const char ch : text) {
        value *= 16;
        if (ch >= '0' && ch <= '9')
            value += static_cast<std::uint32_t>(ch - '0');
        else if (ch >= 'A' && ch <= 'F')
            value += static_cast<std::uint32_t>(ch - 'A' + 10);
        else if (ch >= 'a' && ch <= 'f')
            value += static_cast<std::uint32_t>(ch - 'a' + 10);
    }
    return value;
}

std::optional<std::uint8_t> rankOfClassLetter(std::string_view rankText)
{
    if (rankText.size() != 1 || rankText[0] < 'A' || rankText[0] > 'K')
        return std::nullopt;
    return maptables::RANK_CLASS_FIRST[rankText[0] - 'A' + 1];
}

MapEntries buildMapEntries(const std::vector<std::string>& lines, const MapData& mapData)
{
    static constexpr char HEX_DIGITS[] = "0123456789ABCDEF";
    MapEntries entries;
    for (const std::string& line : lines) {
        const std::vector<std::string> fields = splitCommaText(line);
        if (fields.size() < 2)
            continue;
        const std::string& seedText = fields[1];
        if (seedText.size() > 4)
            continue;
        std::string rankText = fields[0];
        // A class letter stands for the lowest rank of its class ("A" is 38, "K" is DD).
        if (const auto start = rankOfClassLetter(rankText))
            rankText = { HEX_DIGITS[*start >> 4], HEX_DIGITS[*start & 0xF] };
        if (rankText.size() > 2 || HexToInt(rankText) == 0)
            continue;
        const std::uint32_t seed = HexToInt(seedText);
        const std::uint32_t rank = HexToInt(rankText);
        std::string label = mapData.GetMapName(static_cast<int>(rank), seed);
        if (fields.size() >= 3 && !fields.back().empty()) {
            label += '/';
            label += fields.back();
        }
        entries.MapSeeds.push_back(seed);
        entries.MapLabels.push_back(std::move(label));
    }
    return entries;
}

MapEntries buildMapEntries(std::string_view mapListText, const MapData& mapData)
{
    return buildMapEntries(splitLines(mapListText), mapData);
}

std::vector<std::string> splitLines(std::string_view text)
{
    std::vector<std::string> lines;
    forEachLine(text, [&](std::string_view line, std::string_view) { lines.emplace_back(line); });
    return lines;
}

std::string disableAllLines(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8 + 1);
    forEachLine(text, [&](std::string_view line, std::string_view lineBreak) {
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
    forEachLine(text, [&](std::string_view line, std::string_view lineBreak) {
        if (!line.empty() && line.front() == '$')
            line.remove_prefix(1);
        out.append(line);
        out.append(lineBreak);
    });
    return out;
}

std::optional<std::string> loadMapFile(const std::filesystem::path& path)
{
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    const std::string bytes { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    if (in.bad())
        return std::nullopt;
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 16);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char ch = bytes[i];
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

bool saveMapFile(const std::filesystem::path& path, std::string_view text)
{
    return fileutil::writeFileAtomically(path, text);
}

}

#include "chesttimer/PelmoraSettings.h"

#include "chesttimer/ChestReport.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

namespace chesttimer {

namespace {

    std::string_view trimControls(std::string_view text)
    {
        while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
            text.remove_prefix(1);
        while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
            text.remove_suffix(1);
        return text;
    }

    bool isLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

    // One character of a Shift_JIS text with Latin letters folded to upper case; advances i.
    unsigned foldedCharAt(std::string_view s, std::size_t& i)
    {
        const auto c = static_cast<unsigned char>(s[i]);
        if (isLeadByte(c) && i + 1 < s.size()) {
            unsigned code = (c << 8) | static_cast<unsigned char>(s[i + 1]);
            i += 2;
            if (code >= 0x8281 && code <= 0x829A) // ａ..ｚ
                code -= 0x21;
            return code;
        }
        ++i;
        return (c >= 'a' && c <= 'z') ? c - 0x20u : c;
    }

}

PelmoraSettings parseSettings(std::string_view text)
{
    static constexpr std::string_view COLOUR_SECTIONS[HIGHLIGHT_COUNT] = { "[red]", "[blue]", "[green]", "[purple]" };
    PelmoraSettings settings;
    std::vector<std::string>* section = &settings.maps;
    for (std::string_view line : splitLines(text)) {
        const std::size_t comment = line.find(';');
        if (comment != std::string_view::npos)
            line = line.substr(0, comment);
        line = trimControls(line);
        if (line.empty())
            continue;
        if (line == "[map]") {
            section = &settings.maps;
            continue;
        }
        bool isSection = false;
        for (int c = 0; c < HIGHLIGHT_COUNT; ++c) {
            if (line == COLOUR_SECTIONS[c]) {
                section = &settings.colours[static_cast<std::size_t>(c)];
                isSection = true;
            }
        }
        if (!isSection)
            section->emplace_back(line);
    }
    return settings;
}

SettingsFile readSettingsFile(const std::filesystem::path& file)
{
    SettingsFile result;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        const int error = errno;
        std::error_code ec;
        const bool exists = std::filesystem::exists(file, ec);
        result.status = exists ? SettingsFileStatus::Unreadable : SettingsFileStatus::Missing;
        result.reason = std::generic_category().message(error);
        return result;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        result.status = SettingsFileStatus::Unreadable;
        result.reason = std::generic_category().message(errno);
        return result;
    }
    result.status = SettingsFileStatus::Read;
    result.settings = parseSettings(text);
    return result;
}

PelmoraSettings loadSettings(const std::filesystem::path& file) { return readSettingsFile(file).settings; }

MapKeyTexts mapKeyOfEntry(std::string_view entry)
{
    MapKeyTexts key;
    key.rank = std::string(entry.substr(0, 2));
    if (entry.size() > 3)
        key.seed = std::string(entry.substr(3, 4));
    return key;
}

bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (foldedCharAt(a, i) != foldedCharAt(b, j))
            return false;
    }
    return i == a.size() && j == b.size();
}

std::optional<CellStyle> cellStyleFor(std::string_view cellText, bool selected, const PelmoraSettings& settings)
{
    std::optional<CellStyle> style;
    if (selected)
        style = SELECTED_CELL_STYLE;
    for (int c = 0; c < HIGHLIGHT_COUNT; ++c) {
        for (const std::string& name : settings.colours[static_cast<std::size_t>(c)]) {
            if (equalIgnoringCase(name, cellText)) {
                style = HIGHLIGHT_STYLES[c];
                break;
            }
        }
    }
    return style;
}

}

#include "chesttimer/PelmoraSettings.h"

#include "chesttimer/ChestReport.h"
#include "platform/TextScan.h"

#include <fstream>
#include <iterator>

namespace chesttimer {

PelmoraSettings parseSettings(std::string_view text)
{
    static constexpr std::string_view COLOUR_SECTIONS[HIGHLIGHT_COUNT] = { "[red]", "[blue]", "[green]", "[purple]" };
    PelmoraSettings settings;
    std::vector<std::string>* section = &settings.maps;
    for (std::string_view line : textscan::splitLines(text)) {
        const std::size_t comment = line.find(';');
        if (comment != std::string_view::npos)
            line = line.substr(0, comment);
        line = textscan::trimControls(line);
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

PelmoraSettings loadSettings(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return {};
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return {};
    return parseSettings(text);
}

MapKeyTexts mapKeyOfEntry(std::string_view entry)
{
    MapKeyTexts key;
    key.rank = std::string(entry.substr(0, 2));
    if (entry.size() > 3)
        key.seed = std::string(entry.substr(3, 4));
    return key;
}

std::optional<CellStyle> cellStyleFor(std::string_view cellText, bool selected, const PelmoraSettings& settings)
{
    std::optional<CellStyle> style;
    if (selected)
        style = SELECTED_CELL_STYLE;
    for (int c = 0; c < HIGHLIGHT_COUNT; ++c) {
        for (const std::string& name : settings.colours[static_cast<std::size_t>(c)]) {
            if (textscan::equalIgnoringLatinCase(name, cellText)) {
                style = HIGHLIGHT_STYLES[c];
                break;
            }
        }
    }
    return style;
}

}

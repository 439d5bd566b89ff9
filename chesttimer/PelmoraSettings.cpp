#include "chesttimer/PelmoraSettings.h"

#include "chesttimer/ChestReport.h"
#include "platform/RegularFile.h"
#include "platform/TextScan.h"

#include <cerrno>
#include <system_error>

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

SettingsFile readSettingsFile(const std::filesystem::path& file)
{
    SettingsFile result;
    // Only a regular file is read: a directory, FIFO or device of that name counts as
    // unreadable, and nothing waits for a writer.
    const std::optional<std::string> text = fileutil::readRegularFile(file);
    if (!text) {
        const int error = errno;
        result.status = error == ENOENT ? SettingsFileStatus::Missing : SettingsFileStatus::Unreadable;
        result.reason = std::generic_category().message(error);
        return result;
    }
    result.status = SettingsFileStatus::Read;
    result.settings = parseSettings(*text);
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

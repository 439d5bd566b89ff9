/*
 * Parses settings text into a map list and four highlight lists, reads it from a regular file, and
 * merges an imported file or one registered map into kept lists. withAdded is the merge path
 * shared by importSettings and registerMap: it works on a copy and returns the kept lists
 * untouched if any list would pass SETTINGS_LIST_MAX. mapKeyOfEntry and cellStyleFor read the
 * lists back.
 */
#include "chesttimer/PelmoraSettings.h"

#include "chesttimer/ChestReport.h"
#include "chesttimer/TimerCaptions.h"
#include "platform/RegularFile.h"
#include "platform/TextScan.h"

#include <cerrno>
#include <string>
#include <system_error>
#include <unordered_set>

namespace chesttimer {

PelmoraSettings parseSettings(std::string_view text)
{
    static constexpr std::string_view COLOUR_SECTIONS[HIGHLIGHT_COUNT] = { "[red]", "[blue]", "[green]", "[purple]" };
    PelmoraSettings settings;
    // Lines before any section header go to the map list.
    std::vector<std::string>* section = &settings.maps;
    for (std::string_view line : textscan::splitLines(text)) {
        const std::size_t comment = line.find(';');
        if (comment != std::string_view::npos)
            line = line.substr(0, comment);
        line = textscan::trimControls(line);
        if (line.empty())
            continue;
        // Headers match only exactly after trimming, so "[MAP]" or "[Red]" would be stored as an
        // entry of the current section.
        if (line == "[map]") {
            section = &settings.maps;
            continue;
        }
        bool isSection = false;
        for (int c = 0; c < HIGHLIGHT_COUNT; ++c) {
            if (line == COLOUR_SECTIONS[c]) {
                // A section may appear more than once; its later entries append to the same list.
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
        // errno is taken at once, before building the message can change it.
        const int error = errno;
        // Only ENOENT counts as Missing; every other error is Unreadable.
        result.status = error == ENOENT ? SettingsFileStatus::Missing : SettingsFileStatus::Unreadable;
        result.reason = std::generic_category().message(error);
        return result;
    }
    result.status = SettingsFileStatus::Read;
    result.settings = parseSettings(*text);
    return result;
}

// The status and reason are dropped, leaving empty settings for a missing or unreadable file.
PelmoraSettings loadSettings(const std::filesystem::path& file) { return readSettingsFile(file).settings; }

namespace {
    // The list with the added entries it does not hold yet; false, and the list untouched, when
    // that would make it longer than SETTINGS_LIST_MAX.
    bool addNewEntries(std::vector<std::string>& list, const std::vector<std::string>& added)
    {
        // Seeded with the kept entries and growing with each new one, so an entry already kept, or
        // repeated within added, is taken once.
        std::unordered_set<std::string_view> seen(list.begin(), list.end());
        std::vector<const std::string*> fresh;
        for (const std::string& entry : added) {
            if (seen.insert(entry).second)
                fresh.push_back(&entry);
        }
        // With 9,998 kept and 3 new, the total 10,001 is over the cap, so not even the first two
        // are added.
        if (list.size() + fresh.size() > SETTINGS_LIST_MAX)
            return false;
        for (const std::string* entry : fresh)
            list.push_back(*entry);
        return true;
    }

    std::string listCapText()
    {
        return "登録できるのは一覧ごとに " + std::to_string(SETTINGS_LIST_MAX) + " 件までです";
    }

    SettingsImport unchanged(const PelmoraSettings& kept, std::string status)
    {
        return { false, kept, std::move(status) };
    }

    // The kept lists with the added entries they do not hold yet, in order (the kept ones, then
    // the new ones), and `done` as the status; unchanged, with the cap wrapped in `refused` and
    // `closing`, when a list would grow over SETTINGS_LIST_MAX.
    SettingsImport withAdded(const PelmoraSettings& kept, const PelmoraSettings& added, std::string done,
        std::string_view refused, std::string_view closing)
    {
        PelmoraSettings merged = kept;
        bool fits = addNewEntries(merged.maps, added.maps);
        // Stops at the first list that would overflow; lists merged before it exist only in the
        // discarded copy.
        for (std::size_t c = 0; fits && c < merged.colours.size(); ++c)
            fits = addNewEntries(merged.colours[c], added.colours[c]);
        if (!fits)
            return unchanged(kept, std::string(refused) + listCapText() + std::string(closing));
        return { true, std::move(merged), std::move(done) };
    }
}

SettingsImport importSettings(const PelmoraSettings& kept, std::string_view fileBytes, std::string_view fileName)
{
    const std::string refused = std::string(fileName) + " は読み込みません（";
    // Checked before parsing; the limit of 1024*1024 bytes shows as 1 MiB in the message.
    if (fileBytes.size() > SETTINGS_IMPORT_MAX_BYTES) {
        return unchanged(
            kept, refused + std::to_string(SETTINGS_IMPORT_MAX_BYTES / (1024 * 1024)) + " MiB を超えています）");
    }
    if (fileBytes.find('\0') != std::string_view::npos)
        return unchanged(kept, refused + "テキストファイルではありません）");
    const PelmoraSettings file = parseSettings(fileBytes);
    // The count is of the file's [map] entries, including those already kept or repeated, not of
    // those actually added.
    return withAdded(
        kept, file, std::string(fileName) + ": 地図 " + std::to_string(file.maps.size()) + " 件", refused, "）");
}

SettingsImport registerMap(
    const PelmoraSettings& kept, std::string_view rank, std::string_view seed, std::string_view name)
{
    PelmoraSettings added;
    // For rank "1A", seed "00F3" and name "X" the entry is "1A 00F3 X", from which mapKeyOfEntry
    // reads "1A" and "00F3" back.
    added.maps.push_back(std::string(rank) + ' ' + std::string(seed) + ' ' + std::string(name));
    return withAdded(kept, added, std::string(MAP_REGISTERED_NOTE), "", "");
}

MapKeyTexts mapKeyOfEntry(std::string_view entry)
{
    MapKeyTexts key;
    // substr clips at the end, so a one-byte entry gives a one-byte rank.
    key.rank = std::string(entry.substr(0, 2));
    // An entry of three bytes or fewer leaves the seed empty; "12 3456 name" gives seed "3456".
    if (entry.size() > 3)
        key.seed = std::string(entry.substr(3, 4));
    return key;
}

std::optional<CellStyle> cellStyleFor(std::string_view cellText, bool selected, const PelmoraSettings& settings)
{
    std::optional<CellStyle> style;
    // Selection is only the base style: a matching highlight list replaces it.
    if (selected)
        style = SELECTED_CELL_STYLE;
    // Lists are checked in colour order and the last one that matches wins, so purple beats red;
    // the break only leaves the current list.
    for (int c = 0; c < HIGHLIGHT_COUNT; ++c) {
        for (const std::string& name : settings.colours[static_cast<std::size_t>(c)]) {
            // Compared against the whole cell text, ignoring only the case of Latin letters.
            if (textscan::equalIgnoringLatinCase(name, cellText)) {
                style = HIGHLIGHT_STYLES[c];
                break;
            }
        }
    }
    return style;
}

}

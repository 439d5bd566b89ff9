#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace shopplanner {

// The lines of the map file last loaded or saved, with their own bytes. The map list is
// edited as Unicode text, and the round trip through Unicode is not exact for every
// Shift_JIS byte sequence (the NEC and IBM duplicates of a kanji come back as one code;
// bytes that are no Shift_JIS come back as "?"). A line the user did not edit is therefore
// written back with the bytes it was read with, so a file loaded and saved unchanged comes
// back byte for byte.
class MapFileLines
{
public:
    // Keeps the lines of a CP932 text (lines separated by CR LF, as loadMapFile gives them).
    void keep(std::string_view cp932);
    void clear() { m_bytesByText.clear(); }

    // A CP932 text (CR LF between lines) as the memo shows it: UTF-8, '\n' between lines,
    // each line converted on its own so that no byte joins with the line break after it.
    static std::string toUtf8(std::string_view cp932);

    // The memo's UTF-8 text ('\n' between lines) as CP932 with CR LF between lines: a line
    // that reads as a kept line (in the order they were kept), or as one with "$" put in
    // front of it, takes that line's bytes; other lines are converted.
    std::string toCp932(std::string_view utf8) const;

private:
    std::unordered_map<std::string, std::vector<std::string>> m_bytesByText;
};

}

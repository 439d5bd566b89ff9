#include "shopplanner/MapFileLines.h"

#include "platform/TextCodec.h"

namespace shopplanner {

namespace {

    // Splits at every separator; a separator at the end gives an empty last line.
    template <typename Fn> void forEachPart(std::string_view text, std::string_view separator, Fn&& fn)
    {
        std::size_t pos = 0;
        while (true) {
            const std::size_t end = text.find(separator, pos);
            if (end == std::string_view::npos) {
                fn(text.substr(pos));
                return;
            }
            fn(text.substr(pos, end - pos));
            pos = end + separator.size();
        }
    }

}

void MapFileLines::keep(std::string_view cp932)
{
    m_bytesByText.clear();
    forEachPart(
        cp932, "\r\n", [&](std::string_view line) { m_bytesByText[codec::fromCp932(line)].emplace_back(line); });
}

std::string MapFileLines::toUtf8(std::string_view cp932)
{
    std::string out;
    out.reserve(cp932.size() + cp932.size() / 2);
    bool first = true;
    forEachPart(cp932, "\r\n", [&](std::string_view line) {
        if (!first)
            out += '\n';
        first = false;
        out += codec::fromCp932(line);
    });
    return out;
}

std::string MapFileLines::toCp932(std::string_view utf8) const
{
    // How many lines of each text have taken their kept bytes so far.
    std::unordered_map<std::string_view, std::size_t> used;
    auto keptBytes = [&](std::string_view text) -> const std::string* {
        const auto found = m_bytesByText.find(std::string(text));
        if (found == m_bytesByText.end())
            return nullptr;
        const std::vector<std::string>& lines = found->second;
        std::size_t& n = used[found->first];
        // More lines of this text than were kept (a copied line) reuse the last one.
        return &lines[n < lines.size() ? n++ : lines.size() - 1];
    };

    std::string out;
    out.reserve(utf8.size());
    bool first = true;
    forEachPart(utf8, "\n", [&](std::string_view line) {
        if (!first)
            out += "\r\n";
        first = false;
        if (!m_bytesByText.empty()) {
            // "全行無効化" puts "$" in front of lines; the rest of the line keeps its bytes.
            std::size_t dollars = 0;
            while (true) {
                if (const std::string* bytes = keptBytes(line.substr(dollars))) {
                    out.append(dollars, '$');
                    out += *bytes;
                    return;
                }
                if (dollars < line.size() && line[dollars] == '$')
                    ++dollars;
                else
                    break;
            }
        }
        out += codec::toCp932(line);
    });
    return out;
}

}

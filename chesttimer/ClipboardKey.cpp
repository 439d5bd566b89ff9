#include "chesttimer/ClipboardKey.h"

#include "chesttimer/ChestGrid.h"

namespace chesttimer {

namespace {
    bool isBlank(char c) { return c != '\0' && static_cast<unsigned char>(c) <= ' '; }
}

std::vector<std::string> commaTextTokens(std::string_view text)
{
    const std::size_t zero = text.find('\0');
    if (zero != std::string_view::npos)
        text = text.substr(0, zero);

    std::vector<std::string> tokens;
    std::size_t p = 0;
    const std::size_t n = text.size();
    while (p < n && isBlank(text[p]))
        ++p;
    while (p < n) {
        std::string token;
        if (text[p] == '"') {
            ++p;
            while (p < n) {
                if (text[p] == '"') {
                    if (p + 1 < n && text[p + 1] == '"') {
                        token += '"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                token += text[p++];
            }
        } else {
            const std::size_t start = p;
            while (p<n&& static_cast<unsigned char>(text[p])> ' ' && text[p] != ',')
                ++p;
            token.assign(text.substr(start, p - start));
        }
        tokens.push_back(std::move(token));
        while (p < n && isBlank(text[p]))
            ++p;
        if (p < n && text[p] == ',') {
            if (p + 1 == n)
                tokens.emplace_back();
            ++p;
            while (p < n && isBlank(text[p]))
                ++p;
        }
    }
    return tokens;
}

std::optional<MapKeyTexts> pastedMapKey(std::string_view clipboardText)
{
    const std::vector<std::string> tokens = commaTextTokens(clipboardText);
    if (tokens.size() < 2)
        return std::nullopt;
    if (tokens[0].size() > 2 || hexValue(tokens[0]) == 0 || tokens[1].size() > 4)
        return std::nullopt;
    return MapKeyTexts { tokens[0], tokens[1] };
}

}

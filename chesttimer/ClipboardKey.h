#pragma once

#include "chesttimer/PelmoraSettings.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Pasting a map key: the clipboard text is read as comma text and its first two tokens are
// taken as rank and seed, so that a copied row of a table (comma-, blank- or tab-separated)
// pastes directly.
namespace chesttimer {

// Comma text: tokens are separated by a comma and by runs of blanks and control characters;
// a token that starts with a double quote runs to the matching quote and may hold separators
// ("" inside stands for one quote); a comma at the very end adds an empty token. A zero byte
// ends the text.
std::vector<std::string> commaTextTokens(std::string_view text);

// The key of a pasted text: at least two tokens, the first of at most 2 characters whose
// hexadecimal value is not 0, the second of at most 4 characters. nullopt otherwise.
[[nodiscard]] std::optional<MapKeyTexts> pastedMapKey(std::string_view clipboardText);

}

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

// The key of a pasted text: at least two tokens, the first of at most 2 characters whose
// hexadecimal value is not 0, the second of at most 4 characters. nullopt otherwise.
std::optional<MapKeyTexts> pastedMapKey(std::string_view clipboardText);

}

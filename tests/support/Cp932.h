#pragma once

#include "platform/TextCodec.h"

#include <string>
#include <string_view>

namespace testtext {

// The CP932 bytes of a UTF-8 literal: the tests write the programs' Japanese texts in UTF-8 and
// compare them with what the core holds.
inline std::string sj(std::string_view utf8) { return codec::toCp932(utf8); }

} // namespace testtext

#pragma once

#include <string>
#include <string_view>

// The one place where text crosses between Shift_JIS (code page 932, as the programs
// store, print and exchange it) and UTF-8. Backed by iconv's "CP932" converter.
namespace codec {

// Bytes that do not convert are replaced by '?' (encoding) or U+FFFD (decoding).
std::string toCp932(std::string_view utf8);
std::string fromCp932(std::string_view cp932);

// Whether text is well-formed UTF-8: no stray continuation byte, no truncated sequence, no
// overlong form, no surrogate, nothing above U+10FFFF.
bool isValidUtf8(std::string_view text);

}

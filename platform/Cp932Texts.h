#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

// The core's fixed texts with their CP932 bytes, made while building by the host's iconv
// (cmake/cp932_texts.py), for builds whose C library cannot convert to CP932.
namespace codec::detail {

struct FixedText
{
    std::string_view utf8;
    std::string_view cp932;
};

extern const FixedText FIXED_TEXTS[];
extern const std::size_t FIXED_TEXT_COUNT;

// The CP932 bytes of a fixed text, or nothing when utf8 is not one of them.
std::optional<std::string_view> fixedCp932(std::string_view utf8);

}

#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The character encoding of a product page, decided as a browser decides it: a byte order
// mark; else, for a fetched page, the charset of the Content-Type header; else a charset the
// page declares in a <meta> tag within its first 1024 bytes (charset="..." or http-equiv
// Content-Type with content="...; charset=..."); else, when nothing declares it, UTF-8 for
// bytes that are well-formed UTF-8 with at least one multi-byte character, and Shift_JIS, the
// encoding of the shop's own pages, for any other.
namespace shopplanner {

struct PageEncoding
{
    // What decided the encoding.
    enum class Source
    {
        ByteOrderMark,
        ContentType, // the fetch's Content-Type header
        Meta, // a <meta> tag of the page
        Bytes, // nothing declared it: the bytes are UTF-8 or they are not
    };
    std::string name; // the encoding's name as browsers know it: "Shift_JIS", "UTF-8", "EUC-JP", ...
    std::size_t bomLength = 0; // bytes of the byte order mark at the page's start
    Source source = Source::Bytes;
};

// The encoding a label names ("utf8", "x-sjis", "Windows-31J", ...), compared without regard
// to case and blanks around it; nullopt for a label this reader does not know. The labels
// known are those of the encodings a Japanese page comes in: UTF-8, Shift_JIS, EUC-JP,
// ISO-2022-JP, UTF-16LE/BE and windows-1252 (which browsers read for ASCII and Latin-1).
std::optional<std::string> encodingOfLabel(std::string_view label);

// The charset parameter of a Content-Type value ("text/html; charset=UTF-8"), nullopt when
// there is none.
std::optional<std::string> charsetOfContentType(std::string_view contentType);

// The label a <meta> tag in the first 1024 bytes declares, as browsers prescan a page:
// comments and other tags are passed over, the first meta tag with a known encoding wins.
std::optional<std::string> declaredEncoding(std::string_view page);

PageEncoding decidePageEncoding(std::string_view page, std::string_view contentType = {});

// The text with its ASCII letters in lower case (labels, header names, schemes).
std::string asciiLowered(std::string_view text);
// Whether text starts with lowerPrefix (given in lower case), ASCII letters compared without
// regard to case.
bool startsWithIgnoringAsciiCase(std::string_view text, std::string_view lowerPrefix);

}

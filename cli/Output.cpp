#include "cli/Output.h"

#include "platform/TextCodec.h"

#include <cstdint>

namespace cli {

namespace {

    // LF line ends: every CR directly before an LF goes.
    std::string withLf(std::string text)
    {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                continue;
            text[kept++] = text[i];
        }
        text.resize(kept);
        return text;
    }

    // CR LF line ends: every LF without a CR before it gains one.
    std::string withCrLf(std::string_view text)
    {
        std::string out;
        out.reserve(text.size() + 16);
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
                out += '\r';
            out += text[i];
        }
        return out;
    }

}

std::string outputText(std::string_view cp932, bool sjis)
{
    return sjis ? withCrLf(cp932) : withLf(codec::fromCp932(cp932));
}

std::string outputMessage(std::string_view utf8, bool sjis)
{
    return sjis ? withCrLf(codec::toCp932(utf8)) : withLf(std::string(utf8));
}

void writeBytes(std::FILE* stream, std::string_view bytes) { std::fwrite(bytes.data(), 1, bytes.size(), stream); }

void printText(std::string_view cp932, bool sjis) { writeBytes(stdout, outputText(cp932, sjis)); }

void printMessage(std::FILE* stream, std::string_view utf8, bool sjis)
{
    writeBytes(stream, outputMessage(utf8, sjis));
}

bool isValidUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            length = 2;
            code = c & 0x1Fu;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
            code = c & 0x0Fu;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
            code = c & 0x07u;
        } else {
            return false;
        }
        if (i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (d & 0x3Fu);
        }
        // Overlong forms, surrogates and values beyond U+10FFFF are not UTF-8.
        constexpr std::uint32_t SHORTEST[5] = { 0, 0, 0x80, 0x800, 0x10000 };
        if (code < SHORTEST[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
            return false;
        i += length;
    }
    return true;
}

std::string argumentText(std::string_view argument, bool sjis)
{
    if (sjis && !isValidUtf8(argument))
        return codec::fromCp932(argument);
    return std::string(argument);
}

}

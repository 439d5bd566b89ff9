/*
 * Turns text into the bytes the tool writes. Shift_JIS input is decoded to UTF-8 with LF line
 * ends, or under sjis is kept as bytes with only its line ends made CR LF. The tool's UTF-8
 * messages take the mirror path. The print functions are these conversions followed by one fwrite.
 */
#include "cli/Output.h"

#include "platform/TextCodec.h"

#include <cstdint>

namespace cli {

namespace {

    // LF line ends: every CR directly before an LF goes.
    std::string withLf(std::string text)
    {
        // Compacts in place: kept never passes i, so each byte is read before its slot is
        // overwritten. For example, "a\r\nb" becomes "a\nb", while a lone CR stays.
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
            // An LF already preceded by CR is left alone, so "a\r\nb\n" becomes "a\r\nb\r\n" and
            // CR LF input is not doubled.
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

std::string argumentText(std::string_view argument, bool sjis)
{
    if (sjis && !codec::isValidUtf8(argument))
        return codec::fromCp932(argument);
    return std::string(argument);
}

}

#pragma once

#include <string>

// Line ends of expected texts: the tool prints UTF-8 with LF and Shift_JIS with CR LF.
namespace clitest {

// Every CR LF becomes LF.
inline std::string withLf(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            out += text[i];
    }
    return out;
}

// Every LF becomes CR LF (for texts with LF line ends only).
inline std::string withCrLf(const std::string& text)
{
    std::string out;
    for (const char c : text)
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

}

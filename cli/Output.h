#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// What the tool prints. The programs' own texts (reports, CSV, grids) are Shift_JIS with
// CR LF line ends; the tool prints them as UTF-8 with LF line ends, or with --sjis as the
// programs' own bytes with CR LF. The tool's own texts (messages, help) are UTF-8 and go
// out the same way, standard error included.
namespace cli {

// A Shift_JIS text as it is printed.
std::string outputText(std::string_view cp932, bool sjis);
// A UTF-8 text of the tool's own as it is printed.
std::string outputMessage(std::string_view utf8, bool sjis);

// Shift_JIS text to standard output.
void printText(std::string_view cp932, bool sjis);
// UTF-8 text of the tool's own to a stream.
void printMessage(std::FILE* stream, std::string_view utf8, bool sjis);

// Text that is already in the output encoding, written as it is.
void writeBytes(std::FILE* stream, std::string_view bytes);

// A command-line argument as UTF-8: as typed; with --sjis an argument that is not valid
// UTF-8 is read as Shift_JIS.
std::string argumentText(std::string_view argument, bool sjis);

}

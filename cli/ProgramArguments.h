#pragma once

#include <string>
#include <vector>

namespace cli {

// The tool's arguments (without the program name) as the bytes the caller passed. Natively
// that is argv. Under node (corvane.js) argv arrives decoded from UTF-8, which loses the bytes
// of a Shift_JIS argument, so the bytes are read from /proc/self/cmdline there: its last
// argc - 1 entries are the tool's arguments. Where that file cannot be read or does not agree
// with argv, argv is used.
std::vector<std::string> programArguments(int argc, char** argv);

}

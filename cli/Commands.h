#pragma once

#include <span>
#include <string_view>

namespace cli {

using Args = std::span<const std::string_view>;

struct Command {
    std::string_view name;
    int (*run)(Args args);
};

// Every sub-command of the tool; each file of cli/ adds its own to the list in Commands.cpp.
std::span<const Command> commands();

int runReport(Args args);

// Prints CP932 text: raw with sjis, otherwise converted to UTF-8.
void printText(std::string_view cp932, bool sjis);

extern const char* const USAGE;
extern const char* const HELP;

}

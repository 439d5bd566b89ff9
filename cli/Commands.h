#pragma once

#include <span>
#include <string>
#include <string_view>

namespace cli {

using Args = std::span<const std::string_view>;

// One sub-command of the tool: its name, its usage lines and its help (UTF-8), and the
// function that runs it with the arguments after the command's name.
struct Command
{
    std::string_view name;
    std::string_view usage;
    std::string_view help;
    int (*run)(const Command& command, Args args);
};

// Every sub-command, in the order the tool's help lists them.
std::span<const Command> commands();
// The command of that name, or nullptr.
const Command* findCommand(std::string_view name);

// The tool's whole help ("corvane --help": every command's help) and its short usage (no
// arguments, unknown command).
std::string toolHelp();
extern const std::string_view TOOL_USAGE;

int runReport(const Command& command, Args args);
int runBuildDb(const Command& command, Args args);
int runSearch(const Command& command, Args args);
int runChests(const Command& command, Args args);
int runShop(const Command& command, Args args);
int runPage(const Command& command, Args args);
int runPaths(const Command& command, Args args);

}

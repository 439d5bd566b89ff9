/*
 * Entry point of the tool. It reads the raw arguments, notes --sjis anywhere among them and
 * answers help requests itself. Otherwise it hands the arguments after the command name to the
 * matching command's run function.
 */
#include "cli/Commands.h"
#include "cli/Output.h"
#include "cli/ProgramArguments.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments = cli::programArguments(argc, argv);
    std::vector<std::string_view> args(arguments.begin(), arguments.end());
    bool sjis = false;
    // --sjis counts wherever it appears, so help and error messages given before any command
    // parses its options still follow it.
    for (const std::string_view a : args)
        sjis = sjis || a == "--sjis";
    if (args.empty()) {
        // With no arguments there is no --sjis to honour, so the usage text goes out as UTF-8.
        cli::printMessage(stderr, cli::TOOL_USAGE, false);
        return 2;
    }
    const std::string_view name = args.front();
    if (name == "--help" || name == "-h" || (name == "help" && args.size() == 1)) {
        cli::printMessage(stdout, cli::toolHelp(), sjis);
        return 0;
    }
    if (name == "help") {
        // "corvane help CMD": the same as "corvane CMD --help".
        const cli::Command* command = cli::findCommand(args[1]);
        // Accepts "help CMD" and "help CMD --sjis"; anything longer falls through to the error
        // below.
        if (command && args.size() <= 3 && (args.size() == 2 || args[2] == "--sjis")) {
            cli::printMessage(stdout, command->help, sjis);
            return 0;
        }
        if (!command) {
            cli::printMessage(stderr,
                "corvane help: no command \"" + cli::argumentText(args[1], sjis) + "\"\n"
                    + std::string(cli::TOOL_USAGE),
                sjis);
            return 2;
        }
        cli::printMessage(stderr, "corvane help: takes one command name\n" + std::string(cli::TOOL_USAGE), sjis);
        return 2;
    }
    if (const cli::Command* command = cli::findCommand(name))
        return command->run(*command, std::span(args).subspan(1));
    cli::printMessage(stderr,
        "corvane: unknown command \"" + cli::argumentText(name, sjis) + "\"\n" + std::string(cli::TOOL_USAGE), sjis);
    return 2;
}

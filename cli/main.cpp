#include "cli/Commands.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::fputs(cli::USAGE, stderr);
        return 2;
    }
    const std::string_view command = args.front();
    args.erase(args.begin());
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(cli::HELP, stdout);
        return 0;
    }
    for (const cli::Command& c : cli::commands()) {
        if (command == c.name)
            return c.run(args);
    }
    std::fprintf(stderr, "corvane: unknown command '%.*s'\n", static_cast<int>(command.size()), command.data());
    std::fputs(cli::USAGE, stderr);
    return 2;
}

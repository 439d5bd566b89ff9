#include "cli/Commands.h"

#include "platform/TextCodec.h"

#include <cstdio>
#include <string>

namespace cli {

const char* const USAGE = "usage: corvane report RANK SEED [--start N] [--count N] [--no-times] [--sjis]\n"
                          "       corvane --help\n";

const char* const HELP = R"(corvane: the headless face of the treasure-map suite.

corvane report RANK SEED [--start N] [--count N] [--no-times] [--sjis]
    Generates the map of the key (RANK, SEED) and prints its map report.
    RANK and SEED are hexadecimal and read as the map window reads them:
    leading blanks and a sign are allowed, reading stops at the first
    character that is no hexadecimal digit; only the low 8 bits of RANK
    count ("1B7" is B7); an unreadable RANK is 02 and an unreadable SEED 0;
    seeds above FFFF are kept whole.
    --start N    first seconds value of the chest time table (default 2)
    --count N    number of rows of the time table (default 1)
    --no-times   leave the time table out
    --sjis       write the report as raw Shift_JIS (CP932) bytes with CR LF;
                 without it the report is converted to UTF-8
    A RANK outside 02..F8 prints the rank message and exits with status 1.

Exit status: 0 success, 1 rank out of range, 2 wrong usage.
)";

namespace {
    const Command COMMANDS[] = {
        { "report", runReport },
    };
}

std::span<const Command> commands() { return COMMANDS; }

void printText(std::string_view cp932, bool sjis)
{
    if (sjis) {
        std::fwrite(cp932.data(), 1, cp932.size(), stdout);
        return;
    }
    const std::string utf8 = codec::fromCp932(cp932);
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
}

}

/*
 * Runs the report command. It parses options by hand, reads the map key from two operands,
 * generates the treasure map and prints its report. It exits with 2 on a usage error, 1 on a bad
 * rank and 0 otherwise.
 */
#include "cli/Commands.h"

#include "mapgen/MapKeyText.h"
#include "mapgen/ReportWriter.h"
#include "platform/TextCodec.h"

#include <cstdio>
#include <memory>
#include <string>

namespace cli {

int runReport(Args args)
{
    std::string_view positional[2];
    int positionalCount = 0;
    ReportTimeTable times;
    bool sjis = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        // Both options take the next argument as their value; a missing or non-numeric value is a
        // usage error.
        if (a == "--start" || a == "--count") {
            if (i + 1 >= args.size())
                return std::fputs(USAGE, stderr), 2;
            const auto value = textscan::scanDecimalPrefix(args[++i]);
            if (!value)
                return std::fputs(USAGE, stderr), 2;
            (a == "--start" ? times.start : times.count) = *value;
        } else if (a == "--no-times") {
            times.checked = false;
        } else if (a == "--sjis") {
            sjis = true;
        } else if (positionalCount < 2 && !(a.size() > 1 && a[0] == '-' && a[1] == '-')) {
            positional[positionalCount++] = a;
        } else {
            return std::fputs(USAGE, stderr), 2;
        }
    }
    if (positionalCount != 2)
        return std::fputs(USAGE, stderr), 2;

    const mapkey::MapKeyEntry key = mapkey::parseMapKey(positional[0], positional[1]);
    if (!key.rankValid) {
        printText(codec::toCp932(mapkey::RANK_MESSAGE), sjis);
        return 1;
    }
    GameRng rng;
    auto map = std::make_unique<TreasureMap>();
    // The same rng is used first to generate the map and is then passed to writeMapReport.
    map->generate(rng, key.rank, key.seed);
    printText(writeMapReport(*map, rng, times), sjis);
    return 0;
}

}

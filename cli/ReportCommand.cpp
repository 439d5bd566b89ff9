#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/Output.h"

#include "mapgen/MapKeyText.h"
#include "mapgen/ReportWriter.h"
#include "platform/TextCodec.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

namespace cli {

namespace {

    // The report holds its whole time table (every floor repeats it), so its length is bounded:
    // 10,000 rows of a 16-floor map stay within a few tens of megabytes.
    constexpr std::int64_t REPORT_MAX_ROWS = 10000;

}

int runReport(const Command& command, Args args)
{
    std::string rankText;
    std::string seedText;
    ReportTimeTable times;
    bool sjis = false;
    CommandLine line(command);
    line.operand("RANK", rankText);
    line.operand("SEED", seedText);
    line.number(
        "--start", times.start, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
    line.number("--count", times.count, 0, REPORT_MAX_ROWS);
    line.flag("--no-times", [&times] { times.checked = false; });
    line.flag("--sjis", sjis);
    if (const auto status = line.parse(args))
        return *status;

    const mapkey::MapKeyEntry key = mapkey::parseMapKey(rankText, seedText);
    if (!key.rankValid) {
        printText(codec::toCp932(mapkey::RANK_MESSAGE), sjis);
        return 1;
    }
    GameRng rng;
    auto map = std::make_unique<TreasureMap>();
    map->generate(rng, key.rank, key.seed);
    printText(writeMapReport(*map, rng, times), sjis);
    return 0;
}

}

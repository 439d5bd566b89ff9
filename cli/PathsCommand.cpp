/*
 * Prints the location mode, the programs' directory and the full paths of the map database, the
 * chest timer settings and the planner's product file, one per line, as resolved for the current
 * file locations.
 */
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/Output.h"

#include "chesttimer/PelmoraSettings.h"
#include "mapdb/MapRecord.h"
#include "platform/FileLocations.h"
#include "shopplanner/ProductList.h"

#include <string>

namespace cli {

int runPaths(const Command& command, Args args)
{
    bool sjis = false;
    CommandLine line(command);
    line.flag("--sjis", sjis);
    if (const auto status = line.parse(args))
        return *status;

    const fileutil::FileLocations where = fileutil::currentFileLocations();
    std::string text;
    text += "mode: " + std::string(fileutil::fileModeName(where.mode)) + "\n";
    text += "programs: " + where.programDirectory.string() + "\n";
    text += std::string(mapdb::MAPDB_FILE_NAME) + ": " + where.dataFile(mapdb::MAPDB_FILE_NAME).string() + "\n";
    text += std::string(chesttimer::SETTINGS_FILE_NAME) + ": "
        + where.configFile(chesttimer::SETTINGS_FILE_NAME).string() + "\n";
    text += std::string(shopplanner::INI_FILE_NAME) + ": " + where.configFile(shopplanner::INI_FILE_NAME).string()
        + "\n";
    // The text is built as UTF-8 and goes through printMessage, so --sjis turns it into Shift_JIS
    // with CR LF like every other message.
    printMessage(stdout, text, sjis);
    return 0;
}

}

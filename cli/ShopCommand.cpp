/*
 * Runs the shop search from the command line. Options fill SearchSettings, the map list and
 * product file are read and checked, and map names come from a map database when one loads. The
 * wanted products come from --want or from the product file. A SIGINT handler sets the search's
 * stop flag through g_stop while the search runs, and each report line is written and flushed as
 * the search reports it. The exit status is 1 for outcomes the search rejects, 130 when stopped
 * and 0 otherwise; unreadable input gives 2.
 */
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/Output.h"
#include "cli/ShopReportText.h"

#include "platform/FileLocations.h"
#include "platform/RegularFile.h"
#include "platform/TextCodec.h"
#include "shopplanner/MapData.h"
#include "shopplanner/MapList.h"
#include "shopplanner/PlannerSettings.h"
#include "shopplanner/ProductList.h"
#include "shopsearch/ShopSearch.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace cli {

namespace {

    // "0,2,4" into product numbers.
    std::optional<std::vector<std::uint32_t>> parseProductNumbers(std::string_view text)
    {
        std::vector<std::uint32_t> out;
        // Each pass takes the text up to the next comma and trims blanks and tabs from both ends.
        // An empty text gives an empty list, and " 0, 2 ,4" gives 0, 2, 4.
        while (!text.empty()) {
            const auto comma = text.find(',');
            std::string_view item = text.substr(0, comma);
            while (!item.empty() && (item.front() == ' ' || item.front() == '\t'))
                item.remove_prefix(1);
            while (!item.empty() && (item.back() == ' ' || item.back() == '\t'))
                item.remove_suffix(1);
            const auto value = wholeNumber(item);
            // Anything wholeNumber rejects, or any value outside 0..UINT32_MAX, fails the whole
            // list rather than dropping that item.
            if (!value || *value < 0 || *value > UINT32_MAX)
                return std::nullopt;
            out.push_back(static_cast<std::uint32_t>(*value));
            // After the last item the text becomes empty, so a trailing comma, as in "0,2,", ends
            // the loop without an extra item.
            text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        }
        return out;
    }

    // Points at the running search's stop flag only while the handler is installed, and is null
    // otherwise; the handler checks for null.
    std::atomic<bool>* g_stop = nullptr;

    // Does nothing but a relaxed store to a lock-free atomic, which is what a signal handler may
    // do.
    extern "C" void onShopInterrupt(int)
    {
        if (g_stop)
            g_stop->store(true, std::memory_order_relaxed);
    }

}

// Each run is converted to the output encoding first, so escape codes and brackets are added to
// bytes that are already converted. Plain runs, and every run under RunMarking::None, get no
// marks.
std::string markedLine(const shop::ReportLine& line, RunMarking marking, bool sjis)
{
    std::string out;
    for (const shop::ReportRun& run : line.runs) {
        const std::string text = outputText(run.text, sjis);
        if (marking == RunMarking::None || run.isPlain()) {
            out += text;
        } else if (marking == RunMarking::Terminal) {
            std::string codes;
            // Collects the SGR parameters of the run's styles in a fixed order, joined by ';'. A
            // bold red run opens with ESC[1;31m, and every marked run closes with ESC[0m.
            for (const auto& [on, code] : { std::pair { run.bold, "1" }, { run.blue, "34" }, { run.red, "31" } }) {
                if (!on)
                    continue;
                if (!codes.empty())
                    codes += ';';
                codes += code;
            }
            out += "\x1b[" + codes + "m" + text + "\x1b[0m";
        } else {
            // These are converted once and kept; under sjis they are used in place of « and ».
            static const std::string sjisOpen = codec::toCp932("≪");
            static const std::string sjisClose = codec::toCp932("≫");
            const std::string_view boldOpen = sjis ? std::string_view(sjisOpen) : "«";
            const std::string_view boldClose = sjis ? std::string_view(sjisClose) : "»";
            std::string marked = text;
            // Red wraps innermost, then blue, then bold: a bold blue red run "x" comes out as
            // «{[x]}».
            if (run.red)
                marked = "[" + marked + "]";
            if (run.blue)
                marked = "{" + marked + "}";
            if (run.bold)
                marked = std::string(boldOpen) + marked + std::string(boldClose);
            out += marked;
        }
    }
    return out;
}

int runShop(const Command& command, Args args)
{
    // The signal handler stores to this type, so an atomic that needs a lock would not do.
    static_assert(std::atomic<bool>::is_always_lock_free, "the interrupt handler sets the stop flag");
    shop::SearchSettings settings;
    std::string mapListText;
    std::string iniText;
    std::string mapDataText;
    std::optional<std::string> wantText;
    bool sjis = false;
    bool noMapData = false;
    bool marks = false;

    using namespace shopplanner;
    CommandLine line(command);
    line.operand("MAPLIST", mapListText);
    line.operand("INI", iniText);
    // Numbers within the ranges of the window's arrows.
    struct NumberOption
    {
        std::string_view name;
        int* target;
        const NumericSetting& setting;
    };
    // Each option is bounded by the minimum and maximum of its NumericSetting.
    for (const NumberOption& o : {
             NumberOption { "--actions", &settings.maxActions, SETTING_N },
             NumberOption { "--kinds", &settings.maxKinds, SETTING_M },
             NumberOption { "--connections", &settings.connections, SETTING_C },
             NumberOption { "--cutoff", &settings.cutOff, SETTING_Z },
             NumberOption { "--guest-first", &settings.guestFirst, SETTING_KS },
             NumberOption { "--guest-last", &settings.guestLast, SETTING_KE },
             NumberOption { "--offset-first", &settings.offsetFirst, SETTING_OS },
             NumberOption { "--offset-last", &settings.offsetLast, SETTING_OE },
         })
        line.number(o.name, *o.target, o.setting.minimum, o.setting.maximum);
    // --no-inn clears innActions rather than setting a bool, so this flag takes a callback.
    line.flag("--no-inn", [&settings] { settings.innActions = false; });
    line.flag("--guest-room", settings.guestRoom);
    line.flag("--order", settings.productOrder);
    line.flag("--same", settings.sameOffsets);
    line.flag("--offsets", settings.listOffsets);
    line.flag("--sjis", sjis);
    line.flag("--no-mapdata", noMapData);
    line.flag("--marks", marks);
    line.text("--want", "LIST", [&wantText](const std::string& value) { wantText = value; });
    line.path("--mapdata", mapDataText);
    if (const auto status = line.parse(args))
        return *status;

    // The list is parsed here but is checked against the product count only once the product file
    // is read.
    std::optional<std::vector<std::uint32_t>> wantedOverride;
    if (wantText) {
        wantedOverride = parseProductNumbers(*wantText);
        if (!wantedOverride)
            return usageError(command,
                "--want: \"" + argumentText(*wantText, sjis) + "\" is not a list of product numbers such as 0,2,4",
                sjis);
    }
    std::optional<std::filesystem::path> mapDataPath;
    if (!mapDataText.empty())
        mapDataPath = std::filesystem::path(mapDataText);
    // The window selects the offset search exactly when its action count reads 0.
    settings.offsetSearch = settings.maxActions == 0;

    const std::filesystem::path mapListPath { mapListText };
    const std::filesystem::path iniPath { iniText };
    const std::optional<std::string> mapList = shopplanner::loadMapFile(mapListPath);
    if (!mapList) {
        printMessage(stderr, "corvane shop: cannot read the map list " + mapListPath.string() + "\n", sjis);
        return 2;
    }
    // The product file is read whole or not at all: a search over a list cut short would
    // answer for another list.
    const std::optional<std::string> iniBytes = fileutil::readRegularFile(iniPath, shopplanner::INI_READ_BYTES);
    if (!iniBytes) {
        printMessage(stderr, "corvane shop: cannot read the product file " + iniPath.string() + "\n", sjis);
        return 2;
    }
    // iniFault inspects the bytes before parsing; either fault ends the run with 2 before any
    // search.
    switch (shopplanner::iniFault(*iniBytes)) {
    case shopplanner::IniFault::None:
        break;
    case shopplanner::IniFault::TooLarge:
        printMessage(stderr, "corvane shop: the product file " + iniPath.string() + " is over 4 MiB\n", sjis);
        return 2;
    case shopplanner::IniFault::TooManyProducts:
        printMessage(stderr,
            "corvane shop: the product file " + iniPath.string() + " lists more than "
                + std::to_string(shopplanner::PRODUCT_LIST_MAX) + " products\n",
            sjis);
        return 2;
    }
    // The current time from std::time is passed into the parse as a 64-bit value.
    const shopplanner::ProductList products
        = shopplanner::readProductIni(*iniBytes, static_cast<std::int64_t>(std::time(nullptr)));

    // Map names come from the map database next to the programs, as in the window; a database
    // named on the command line must load.
    shopplanner::MapData mapData;
    if (mapDataPath) {
        const auto loaded = mapData.load(*mapDataPath);
        if (loaded != shopplanner::MapData::LoadResult::Loaded) {
            printMessage(stderr, "corvane shop: " + std::string(shopplanner::mapDataMessage(loaded)) + "\n", sjis);
            return 2;
        }
    } else if (!noMapData) {
        // The map database the windows use, when it is there.
        (void)mapData.load(fileutil::currentFileLocations().dataFile(shopplanner::MAPDATA_FILE_NAME));
    }

    shop::SearchInput input;
    input.settings = settings;
    shopplanner::MapEntries entries = shopplanner::buildMapEntries(*mapList, mapData);
    input.mapSeeds = std::move(entries.MapSeeds);
    input.mapLabels = std::move(entries.MapLabels);
    input.mapDataLoaded = mapData.isLoaded();
    input.productNames = products.ProductNames;
    if (wantedOverride) {
        for (std::uint32_t w : *wantedOverride) {
            // Each number must index the product list: with 3 products, --want 3 is rejected and
            // the message names the range 0..2.
            if (w >= products.size()) {
                return usageError(command,
                    "--want: product " + std::to_string(w) + " is beyond the list (products 0.."
                        + std::to_string(static_cast<long long>(products.size()) - 1) + ")",
                    sjis);
            }
        }
        input.wanted = *wantedOverride;
    } else {
        // Without --want, the product file's own wanted entries decide.
        for (int w : products.wantedIndexes())
            input.wanted.push_back(static_cast<std::uint32_t>(w));
    }

    // The line end matches the output encoding, because report lines bypass withLf and withCrLf;
    // outputText converts each run but not the line end.
    const std::string_view lineEnd = sjis ? "\r\n" : "\n";
    shop::SearchProgress progress;
    // g_stop is set before the handler is installed, so an interrupt arriving at once already
    // reaches the flag.
    g_stop = &progress.stop;
    // Value-initialised, so sa_flags is 0 and no flags such as SA_RESTART are set.
    struct sigaction action
    {
    };
    struct sigaction previous
    {
    };
    action.sa_handler = onShopInterrupt;
    sigemptyset(&action.sa_mask);
    // The previous disposition is saved and put back right after the search returns.
    sigaction(SIGINT, &action, &previous);
    shop::SearchCallbacks callbacks;
    // Lines are printed as the search finds them.
    // On a terminal the runs show in colour and bold; --marks brackets them in any output.
    const RunMarking marking = marks                               ? RunMarking::Marks
        : ::isatty(STDOUT_FILENO) == 1 && !std::getenv("NO_COLOR") ? RunMarking::Terminal
                                                                   : RunMarking::None;
    callbacks.line = [&](const shop::ReportLine& reportLine) {
        writeBytes(stdout, markedLine(reportLine, marking, sjis));
        writeBytes(stdout, lineEnd);
        // Flushed per line, so that piped output shows each line as soon as it is found.
        std::fflush(stdout);
    };
    const shop::SearchResult result = shop::runShopSearch(input, &progress, callbacks);
    sigaction(SIGINT, &previous, nullptr);
    g_stop = nullptr;

    // The status is Shift_JIS text like the report. It is given CR LF here, and outputText then
    // turns it into UTF-8 with LF, or keeps CR LF under sjis.
    if (!result.status.empty())
        writeBytes(stderr, outputText(result.status + "\r\n", sjis));
    // 130 follows the shell convention for a run ended by SIGINT (128 + 2); any outcome not listed
    // counts as success.
    switch (result.outcome) {
    case shop::SearchOutcome::NothingWanted:
    case shop::SearchOutcome::TooManyWanted:
    case shop::SearchOutcome::TooFewProducts:
    case shop::SearchOutcome::TooManyActions:
        return 1;
    case shop::SearchOutcome::Stopped:
        return 130;
    default:
        return 0;
    }
}

}

#include "cli/Commands.h"

#include "platform/AtomicFile.h"
#include "platform/TextCodec.h"
#include "shopplanner/MapData.h"
#include "shopplanner/MapList.h"
#include "shopplanner/PlannerSettings.h"
#include "shopplanner/ProductList.h"
#include "shopsearch/ShopSearch.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace cli {

namespace {

    int shopUsage(std::string_view what, std::string_view detail = "")
    {
        std::fprintf(stderr, "corvane shop: %.*s%.*s\n", static_cast<int>(what.size()), what.data(),
            static_cast<int>(detail.size()), detail.data());
        std::fputs(USAGE, stderr);
        return 2;
    }

    // "--name VALUE" or "--name=VALUE" at args[i]; advances i past a separate value.
    bool takeValue(Args args, std::size_t& i, std::string_view name, std::optional<std::string_view>& value)
    {
        const std::string_view a = args[i];
        if (a == name) {
            value = i + 1 < args.size() ? std::optional(args[++i]) : std::nullopt;
            return true;
        }
        if (a.size() > name.size() && a.substr(0, name.size()) == name && a[name.size()] == '=') {
            value = a.substr(name.size() + 1);
            return true;
        }
        return false;
    }

    // "0,2,4" into product numbers.
    std::optional<std::vector<std::uint32_t>> parseProductNumbers(std::string_view text)
    {
        std::vector<std::uint32_t> out;
        while (!text.empty()) {
            const auto comma = text.find(',');
            const auto value = textscan::readDecimalTrimmed(text.substr(0, comma));
            if (!value || *value < 0)
                return std::nullopt;
            out.push_back(static_cast<std::uint32_t>(*value));
            text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        }
        return out;
    }

    std::atomic<bool>* g_stop = nullptr;

    extern "C" void onShopInterrupt(int)
    {
        if (g_stop)
            g_stop->store(true, std::memory_order_relaxed);
    }

}

int runShop(Args args)
{
    static_assert(std::atomic<bool>::is_always_lock_free, "the interrupt handler sets the stop flag");
    shop::SearchSettings settings;
    std::vector<std::string_view> files;
    std::optional<std::filesystem::path> mapDataPath;
    std::optional<std::vector<std::uint32_t>> wantedOverride;
    bool sjis = false;
    bool noMapData = false;

    struct IntOption
    {
        std::string_view name;
        int* target;
    };
    const IntOption intOptions[] = {
        { "--actions", &settings.maxActions },
        { "--kinds", &settings.maxKinds },
        { "--connections", &settings.connections },
        { "--cutoff", &settings.cutOff },
        { "--guest-first", &settings.guestFirst },
        { "--guest-last", &settings.guestLast },
        { "--offset-first", &settings.offsetFirst },
        { "--offset-last", &settings.offsetLast },
    };
    struct FlagOption
    {
        std::string_view name;
        bool* target;
        bool value;
    };
    const FlagOption flagOptions[] = {
        { "--no-inn", &settings.innActions, false },
        { "--guest-room", &settings.guestRoom, true },
        { "--order", &settings.productOrder, true },
        { "--same", &settings.sameOffsets, true },
        { "--offsets", &settings.listOffsets, true },
        { "--sjis", &sjis, true },
        { "--no-mapdata", &noMapData, true },
    };

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        std::optional<std::string_view> value;
        bool known = false;
        for (const IntOption& o : intOptions) {
            if (takeValue(args, i, o.name, value)) {
                const auto number = value ? textscan::readDecimalTrimmed(*value) : std::nullopt;
                if (!number)
                    return shopUsage("option needs a decimal number: ", o.name);
                *o.target = *number;
                known = true;
                break;
            }
        }
        if (known)
            continue;
        for (const FlagOption& o : flagOptions) {
            if (a == o.name) {
                *o.target = o.value;
                known = true;
                break;
            }
        }
        if (known)
            continue;
        if (takeValue(args, i, "--want", value)) {
            wantedOverride = value ? parseProductNumbers(*value) : std::nullopt;
            if (!wantedOverride)
                return shopUsage("--want needs product numbers such as 0,2,4");
        } else if (takeValue(args, i, "--mapdata", value)) {
            if (!value)
                return shopUsage("--mapdata needs a file");
            mapDataPath = std::filesystem::path(std::string(*value));
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            return shopUsage("unknown option ", a);
        } else {
            files.push_back(a);
        }
    }
    if (files.size() != 2)
        return shopUsage("needs a map-list file and a product INI file");
    // The window selects the offset search exactly when its action count reads 0.
    settings.offsetSearch = settings.maxActions == 0;

    const std::filesystem::path mapListPath { std::string(files[0]) };
    const std::filesystem::path iniPath { std::string(files[1]) };
    const std::optional<std::string> mapListText = shopplanner::loadMapFile(mapListPath);
    if (!mapListText) {
        std::fprintf(stderr, "corvane shop: cannot read the map list %s\n", mapListPath.string().c_str());
        return 2;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(iniPath, ec)) {
        std::fprintf(stderr, "corvane shop: cannot read the product file %s\n", iniPath.string().c_str());
        return 2;
    }
    const shopplanner::ProductList products
        = shopplanner::readProductIniFile(iniPath, static_cast<std::int64_t>(std::time(nullptr)));

    // Map names come from the map database next to the programs, as in the window; a database
    // named on the command line must load.
    shopplanner::MapData mapData;
    if (mapDataPath) {
        const auto loaded = mapData.load(*mapDataPath);
        if (loaded != shopplanner::MapData::LoadResult::Loaded) {
            std::fprintf(stderr, "corvane shop: %s\n", std::string(shopplanner::mapDataMessage(loaded)).c_str());
            return 2;
        }
    } else if (!noMapData) {
        mapData.load(fileutil::executableDirectory() / shopplanner::MAPDATA_FILE_NAME);
    }

    shop::SearchInput input;
    input.settings = settings;
    shopplanner::MapEntries entries = shopplanner::buildMapEntries(*mapListText, mapData);
    input.mapSeeds = std::move(entries.MapSeeds);
    input.mapLabels = std::move(entries.MapLabels);
    input.mapDataLoaded = mapData.isLoaded();
    input.productNames = products.ProductNames;
    if (wantedOverride) {
        for (std::uint32_t w : *wantedOverride) {
            if (w >= products.size())
                return shopUsage("--want names a product beyond the list: ", std::to_string(w));
        }
        input.wanted = *wantedOverride;
    } else {
        for (int w : products.wantedIndexes())
            input.wanted.push_back(static_cast<std::uint32_t>(w));
    }

    const std::string_view lineEnd = sjis ? "\r\n" : "\n";
    shop::SearchProgress progress;
    g_stop = &progress.stop;
    struct sigaction action
    {
    };
    struct sigaction previous
    {
    };
    action.sa_handler = onShopInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previous);
    shop::SearchCallbacks callbacks;
    // Lines are printed as the search finds them.
    callbacks.line = [&](const shop::ReportLine& line) {
        printText(line.text(), sjis);
        std::fwrite(lineEnd.data(), 1, lineEnd.size(), stdout);
        std::fflush(stdout);
    };
    const shop::SearchResult result = shop::runShopSearch(input, &progress, callbacks);
    sigaction(SIGINT, &previous, nullptr);
    g_stop = nullptr;

    if (!result.status.empty()) {
        const std::string status = sjis ? result.status : codec::fromCp932(result.status);
        std::fprintf(stderr, "%s\n", status.c_str());
    }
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

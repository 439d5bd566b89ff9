#include "cli/Commands.h"

#include "mapdb/CsvExport.h"
#include "mapdb/DatabaseBuilder.h"
#include "mapdb/MapDatabase.h"
#include "mapdb/MapSearch.h"
#include "mapgen/MapKeyText.h"
#include "platform/AtomicFile.h"
#include "platform/TextCodec.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace cli {

namespace {

    using namespace mapdb;

    int usageError(const char* what, std::string_view detail = "")
    {
        std::fprintf(stderr, "corvane: %s%s\n", what, std::string(detail).c_str());
        std::fputs(USAGE, stderr);
        return 2;
    }

    std::filesystem::path defaultDatabasePath() { return fileutil::executableDirectory() / MAPDB_FILE_NAME; }

    // Reads "--name VALUE" or "--name=VALUE" at args[i]; advances i past the value.
    std::optional<std::string_view> optionValue(Args args, std::size_t& i, std::string_view name)
    {
        const std::string_view a = args[i];
        if (a == name) {
            if (i + 1 >= args.size())
                return std::nullopt;
            return args[++i];
        }
        if (a.size() > name.size() && a.substr(0, name.size()) == name && a[name.size()] == '=')
            return a.substr(name.size() + 1);
        return std::nullopt;
    }

    bool isOption(std::string_view a, std::string_view name)
    {
        return a == name || (a.size() > name.size() && a.substr(0, name.size()) == name && a[name.size()] == '=');
    }

    // ---- build-db ----

    volatile std::sig_atomic_t g_interrupted = 0;

    extern "C" void onInterrupt(int) { g_interrupted = 1; }

    void drawProgress(std::uint32_t done)
    {
        constexpr int WIDTH = 40;
        const int percent = buildPercent(done);
        const int filled = percent * WIDTH / 100;
        std::fprintf(stderr, "\r[%s%s] %3d%% %s", std::string(static_cast<std::size_t>(filled), '#').c_str(),
            std::string(static_cast<std::size_t>(WIDTH - filled), '.').c_str(), percent,
            buildCounterText(done).c_str());
        std::fflush(stderr);
    }

}

int runBuildDb(Args args)
{
    std::filesystem::path out = defaultDatabasePath();
    int threads = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (isOption(args[i], "--out")) {
            const auto value = optionValue(args, i, "--out");
            if (!value || value->empty())
                return usageError("--out needs a path");
            out = std::filesystem::path(std::string(*value));
        } else if (isOption(args[i], "--threads")) {
            const auto value = optionValue(args, i, "--threads");
            const auto n = value ? textscan::scanDecimalPrefix(*value) : std::nullopt;
            if (!n || *n < 1 || *n > 256)
                return usageError("--threads needs a number from 1 to 256");
            threads = *n;
        } else {
            return usageError("build-db: unknown argument ", args[i]);
        }
    }

    auto fresh = std::make_unique<MapDatabase>();
    DatabaseBuilder builder(threads);
    std::stop_source stop;
    std::mutex mutex;
    std::condition_variable finishedSignal;
    bool finished = false;
    bool complete = false;

    // Ctrl-C or a termination request stops the workers before their next key; nothing
    // is written then.
    g_interrupted = 0;
    struct sigaction action
    {
    };
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    struct sigaction oldInt
    {
    }, oldTerm {};
    sigaction(SIGINT, &action, &oldInt);
    sigaction(SIGTERM, &action, &oldTerm);

    const auto start = std::chrono::steady_clock::now();
    std::jthread worker([&] {
        const bool ok = builder.build(*fresh, stop.get_token());
        std::lock_guard lock(mutex);
        complete = ok;
        finished = true;
        finishedSignal.notify_all();
    });
    const bool showBar = ::isatty(STDERR_FILENO) == 1;
    {
        std::unique_lock lock(mutex);
        while (!finished) {
            finishedSignal.wait_for(lock, std::chrono::milliseconds(100));
            if (g_interrupted)
                stop.request_stop();
            if (showBar)
                drawProgress(builder.progress());
        }
    }
    worker.join();
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGTERM, &oldTerm, nullptr);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (showBar) {
        drawProgress(builder.progress());
        std::fputc('\n', stderr);
    }

    if (!complete) {
        std::fputs("corvane: build cancelled; nothing was written\n", stderr);
        return 130;
    }
    fresh->setLoaded(true);
    if (!fresh->Save(out)) {
        std::fprintf(stderr, "corvane: cannot write %s\n", out.c_str());
        return 1;
    }
    std::fprintf(stderr, "built %u maps in %.2f s on %d threads\n", MAPDB_KEY_COUNT, seconds, builder.threadCount());
    std::printf("%s\n", out.c_str());
    return 0;
}

namespace {

    struct CriterionOption
    {
        std::string_view name;
        SearchCriterion criterion;
    };

    constexpr CriterionOption CRITERION_OPTIONS[] = {
        { "--rank", CRITERION_RANK_CLASS },
        { "--enemy-rank", CRITERION_ENEMY_RANK },
        { "--terrain", CRITERION_TERRAIN },
        { "--depth", CRITERION_DEPTH },
        { "--boss", CRITERION_BOSS },
        { "--word1", CRITERION_WORD1 },
        { "--word2", CRITERION_WORD2 },
        { "--word3", CRITERION_WORD3 },
        { "--level", CRITERION_LEVEL },
        { "--no-enemies", CRITERION_NO_ENEMIES },
        { "--only-one", CRITERION_ONLY_ONE },
        { "--reduced", CRITERION_REDUCED },
        { "--s-chests", CRITERION_CHEST_S },
        { "--a-chests", CRITERION_CHEST_A },
        { "--b-chests", CRITERION_CHEST_B },
        { "--c-chests", CRITERION_CHEST_C },
        { "--d-chests", CRITERION_CHEST_D },
        { "--e-chests", CRITERION_CHEST_E },
        { "--f-chests", CRITERION_CHEST_F },
        { "--g-chests", CRITERION_CHEST_G },
        { "--h-chests", CRITERION_CHEST_H },
        { "--i-chests", CRITERION_CHEST_I },
    };

    // The combo index for a value as typed: an entry of the list; for the three floor
    // flags also "no" and "yes".
    int criterionIndex(SearchCriterion criterion, std::string_view value)
    {
        const bool flag
            = criterion == CRITERION_NO_ENEMIES || criterion == CRITERION_ONLY_ONE || criterion == CRITERION_REDUCED;
        if (flag && value == "no")
            return 1;
        if (flag && value == "yes")
            return 2;
        return findCriterionEntry(criterion, value);
    }

    int badEntry(std::string_view option, SearchCriterion criterion, std::string_view value)
    {
        std::string entries;
        for (const std::string& e : criterionEntries(criterion).subspan(1))
            entries += (entries.empty() ? "" : ", ") + e;
        std::fprintf(stderr, "corvane: %.*s: no entry \"%.*s\"; the entries are: %s\n", static_cast<int>(option.size()),
            option.data(), static_cast<int>(value.size()), value.data(), entries.c_str());
        return 2;
    }

}

int runSearch(Args args)
{
    SearchCriteria criteria;
    std::filesystem::path dbPath = defaultDatabasePath();
    bool sjis = false;
    std::vector<int> sortClicks;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        if (a == "--sjis") {
            sjis = true;
            continue;
        }
        if (isOption(a, "--db")) {
            const auto value = optionValue(args, i, "--db");
            if (!value || value->empty())
                return usageError("--db needs a path");
            dbPath = std::filesystem::path(std::string(*value));
            continue;
        }
        if (isOption(a, "--seeds")) {
            const auto value = optionValue(args, i, "--seeds");
            if (!value)
                return usageError("--seeds needs a seed range");
            criteria.seedRangeText = std::string(*value);
            continue;
        }
        if (isOption(a, "--sort")) {
            const auto value = optionValue(args, i, "--sort");
            const auto column = value ? textscan::scanDecimalPrefix(*value) : std::nullopt;
            if (!column || *column < 0 || *column >= RESULT_COLUMN_COUNT)
                return usageError("--sort needs a column number from 0 to 25");
            sortClicks.push_back(*column);
            continue;
        }
        bool known = false;
        for (const CriterionOption& option : CRITERION_OPTIONS) {
            if (!isOption(a, option.name))
                continue;
            known = true;
            const auto value = optionValue(args, i, option.name);
            if (!value)
                return usageError("a criterion needs a value: ", option.name);
            const int index = criterionIndex(option.criterion, *value);
            if (index < 0)
                return badEntry(option.name, option.criterion, *value);
            criteria.selection[option.criterion] = index;
            break;
        }
        if (!known)
            return usageError("search: unknown argument ", a);
    }

    auto db = std::make_unique<MapDatabase>();
    db->Load(dbPath);
    std::vector<std::uint32_t> hits;
    const auto start = std::chrono::steady_clock::now();
    const SearchOutcome outcome = searchDatabase(*db, criteria, hits);
    const auto elapsed
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    if (!outcome.databaseLoaded) {
        const std::string text = codec::fromCp932(missingDatabaseText());
        std::fprintf(stderr, "corvane: %s: %s", dbPath.c_str(), text.c_str());
        return 1;
    }
    SortState sortState;
    for (const int column : sortClicks)
        sortKeys(hits, *db, column, sortState);

    printText(csvHeader(), sjis);
    constexpr std::size_t CHUNK_ROWS = 4096;
    std::string chunk;
    for (std::size_t first = 0; first < hits.size(); first += CHUNK_ROWS) {
        chunk.clear();
        appendCsvRows(chunk, *db, std::span(hits).subspan(first, std::min(CHUNK_ROWS, hits.size() - first)));
        printText(chunk, sjis);
    }
    std::fflush(stdout);
    const std::string summary
        = codec::fromCp932(searchSummary(static_cast<std::uint32_t>(hits.size()), outcome.examined, elapsed));
    std::fputs(summary.c_str(), stderr);
    return 0;
}

}

/*
 * Implements the two sub-commands that work on the map database file. build-db checks the target
 * first, then runs the builder on a worker thread while the main thread polls a signal flag and
 * redraws a progress bar; it writes the finished image with one save call. search keeps each
 * criterion option as raw text until parsing is over, reads it the way the window's criterion box
 * does, and reads the sort clicks before loading the database. It then searches, applies the
 * clicks in order and streams the hits as CSV in chunks, with the summary on stderr. Problems
 * found after parsing go through usageError, so they also end with status 2.
 */
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/Output.h"

#include "mapdb/CriterionText.h"
#include "mapdb/CsvExport.h"
#include "mapdb/DatabaseBuilder.h"
#include "mapdb/MapDatabase.h"
#include "mapdb/MapSearch.h"
#include "mapdb/SearchSession.h"
#include "mapdb/Utf8Csv.h"
#include "mapgen/MapKeyText.h"
#include "platform/AtomicFile.h"
#include "platform/FileLocations.h"
#include "platform/StopFlag.h"
#include "platform/TextCodec.h"
#include "platform/Threads.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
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

    // The map database the windows use, by the suite's file-location rule.
    std::filesystem::path defaultDatabasePath() { return fileutil::currentFileLocations().dataFile(MAPDB_FILE_NAME); }

    // The word as a POSIX shell reads it back: quoted when it holds anything but plain characters.
    std::string shellWord(const std::string& word)
    {
        // Plain means nonempty and made only of these characters, which need no quoting in an
        // argument; an empty word is quoted, so it comes back as '' instead of vanishing.
        const bool plain = !word.empty()
            && word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                      "0123456789/._-+:,=@%")
                == std::string::npos;
        if (plain)
            return word;
        std::string quoted = "'";
        // Inside single quotes nothing is special; each quote in the word closes the quoting, adds
        // an escaped quote and reopens it, so my db's becomes 'my db'\''s'.
        for (const char c : word)
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return quoted + "'";
    }

    // ---- build-db ----

    volatile std::sig_atomic_t g_interrupted = 0;

    // Only stores to the sig_atomic_t flag, which is about all a handler may do; the waiting loop
    // in runBuildDb turns it into a stop request.
    extern "C" void onInterrupt(int) { g_interrupted = 1; }

    void drawProgress(std::uint32_t done)
    {
        constexpr int WIDTH = 40;
        const int percent = buildPercent(done);
        // The bar has 40 cells; at 37 percent, 37*40/100 gives 14 '#' cells and 26 '.' cells.
        const int filled = percent * WIDTH / 100;
        // The leading carriage return without a newline makes each call overwrite the previous bar
        // on the same terminal line.
        std::fprintf(stderr, "\r[%s%s] %3d%% %s", std::string(static_cast<std::size_t>(filled), '#').c_str(),
            std::string(static_cast<std::size_t>(WIDTH - filled), '.').c_str(), percent,
            buildCounterText(done).c_str());
        std::fflush(stderr);
    }

}

int runBuildDb(const Command& command, Args args)
{
    std::string outText;
    // Stays 0 when --threads is not given, a value the 1..256 range never lets through from the
    // command line; it reaches the builder unchanged.
    int threads = 0;
    CommandLine line(command);
    line.path("--out", outText);
    line.number("--threads", threads, 1, 256);
    if (const auto status = line.parse(args))
        return *status;
    std::filesystem::path out = defaultDatabasePath();
    // An empty outText means --out was absent, because path() refuses an empty value.
    if (!outText.empty())
        out = std::filesystem::path(outText);
    // A device, a FIFO or a directory in the file's place is refused before the build (the
    // save would refuse it after).
    if (const fileutil::SaveResult refused = fileutil::checkSaveTarget(out); !refused) {
        std::fprintf(stderr, "corvane build-db: cannot write %s: %s\n", out.c_str(), refused.reason().c_str());
        return 1;
    }

    // The build goes into this fresh object and is written only at the end, so a stopped build
    // leaves the target file as it was.
    auto fresh = std::make_unique<MapDatabase>();
    DatabaseBuilder builder(threads);
    platform::StopRequest stop;
    std::mutex mutex;
    std::condition_variable finishedSignal;
    // finished and complete are shared with the worker and touched only under mutex: finished ends
    // the wait loop, and complete carries the builder's result.
    bool finished = false;
    bool complete = false;

    // Ctrl-C or a termination request stops the workers before their next key; nothing
    // is written then.
    g_interrupted = 0;
    // Value-initialized, so sa_flags is 0. The handlers for SIGINT and SIGTERM are replaced only
    // for the build, and the old ones are saved to be restored afterwards.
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
    const bool showBar = ::isatty(STDERR_FILENO) == 1;
    if constexpr (platform::HAS_THREADS) {
        // The worker sets complete and finished together under the lock before notifying, so the
        // waiter never sees finished without the result.
        std::thread worker([&] {
            const bool ok = builder.build(*fresh, stop.flag());
            std::lock_guard lock(mutex);
            complete = ok;
            finished = true;
            finishedSignal.notify_all();
        });
        {
            std::unique_lock lock(mutex);
            while (!finished) {
                // Waits with a timeout rather than only until notified: the handler cannot signal
                // the condition variable, so the flag is polled and the bar redrawn about ten
                // times a second.
                finishedSignal.wait_for(lock, std::chrono::milliseconds(100));
                if (g_interrupted)
                    stop.request_stop();
                if (showBar)
                    drawProgress(builder.progress());
            }
        }
        worker.join();
    } else {
        // One thread: the build runs here, and the bar shows only its end.
        complete = builder.build(*fresh, stop.flag());
    }
    // Restored before any message or save, so a later Ctrl-C acts as it did before the build.
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGTERM, &oldTerm, nullptr);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (showBar) {
        drawProgress(builder.progress());
        std::fputc('\n', stderr);
    }

    if (!complete) {
        std::fputs("corvane: build cancelled; nothing was written\n", stderr);
        // 128 plus SIGINT's number 2; it is returned whenever the build did not complete.
        return 130;
    }
    fresh->setLoaded(true);
    // The per-user data folder may not exist yet.
    if (outText.empty()) {
        // Only for the default path; a folder named through --out is not created.
        if (const int error = fileutil::createPrivateDirectories(out.parent_path()); error != 0) {
            std::fprintf(stderr, "corvane build-db: cannot write %s: %s\n", out.c_str(), std::strerror(error));
            return 1;
        }
    }
    const std::span<const std::uint8_t> image = fresh->bytes();
    const fileutil::SaveResult saved
        = fileutil::saveFile(out, std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
    if (!saved) {
        std::fprintf(stderr, "corvane build-db: cannot write %s: %s\n", out.c_str(), saved.reason().c_str());
        return 1;
    }
    // The timing goes to stderr and only the path goes to stdout, so a script capturing stdout
    // gets just the written file's name.
    std::fprintf(stderr, "built %u maps in %.2f s on %d threads\n", MAPDB_KEY_COUNT, seconds, builder.threadCount());
    std::printf("%s\n", out.c_str());
    return 0;
}

namespace {

    std::string entryList(SearchCriterion criterion)
    {
        std::string entries;
        // subspan(1) skips the list's first element and the rest are joined with ", ", so the list
        // {x, a, b} gives "a, b".
        for (const std::string& e : criterionEntries(criterion).subspan(1))
            entries += (entries.empty() ? "" : ", ") + e;
        return entries;
    }

}

int runSearch(const Command& command, Args args)
{
    SearchCriteria criteria;
    // The tool searches every seed unless told otherwise (the window starts with half of them).
    criteria.seedRangeText = std::string(everySeedRangeText());
    std::string dbText;
    bool sjis = false;
    std::vector<std::string> sortTexts;
    std::array<std::optional<std::string>, CRITERION_COUNT> criterionTexts;

    // The names are kept in this array rather than as temporaries, so the views handed to text()
    // stay valid through parse().
    std::array<std::string, CRITERION_COUNT> optionNames;
    CommandLine line(command);
    for (int c = 0; c < CRITERION_COUNT; ++c) {
        const auto criterion = static_cast<SearchCriterion>(c);
        optionNames[static_cast<std::size_t>(c)] = "--" + std::string(criterionOptionName(criterion));
        line.text(optionNames[static_cast<std::size_t>(c)], "VALUE",
            [&criterionTexts, criterion](const std::string& value) { criterionTexts[criterion] = value; });
    }
    line.text("--seeds", "RANGE", criteria.seedRangeText);
    line.texts("--sort", "COLUMN", sortTexts);
    line.path("--db", dbText);
    line.flag("--sjis", sjis);
    if (const auto status = line.parse(args))
        return *status;

    for (int c = 0; c < CRITERION_COUNT; ++c) {
        const auto criterion = static_cast<SearchCriterion>(c);
        const std::optional<std::string>& typed = criterionTexts[criterion];
        if (!typed)
            continue;
        // The same reading as text typed into the window's criterion box: an entry, a comma
        // list of entries, and for numbers also ranges.
        const CriterionText text = parseCriterionText(criterion, argumentText(*typed, sjis));
        if (!text.ok()) {
            std::string problem
                = optionNames[static_cast<std::size_t>(c)] + ": " + describeCriterionError(criterion, text);
            // The entry list is added only for a non-numeric criterion whose value named no entry;
            // other errors carry just the description.
            if (!criterionInfo(criterion).numeric && text.error == CriterionTextError::UnknownEntry)
                problem += "; the entries are: " + entryList(criterion);
            return usageError(command, problem, sjis);
        }
        criteria.accept(criterion, text.entries);
    }
    std::vector<int> sortClicks;
    // Every sort column is read before the database is loaded, so a bad --sort fails at once with
    // status 2.
    for (const std::string& typed : sortTexts) {
        const SortColumnReading column = readSortColumn(argumentText(typed, sjis));
        if (!column.column)
            return usageError(command, "--sort: " + column.problem, sjis);
        sortClicks.push_back(*column.column);
    }
    const std::filesystem::path dbPath = dbText.empty() ? defaultDatabasePath() : std::filesystem::path(dbText);

    auto db = std::make_unique<MapDatabase>();
    db->Load(dbPath);
    std::vector<std::uint32_t> hits;
    const auto start = std::chrono::steady_clock::now();
    // A failed load is not checked separately; it shows up as outcome.databaseLoaded being false.
    const SearchOutcome outcome = searchDatabase(*db, criteria, hits);
    const auto elapsed
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    if (!outcome.databaseLoaded) {
        printMessage(stderr, "corvane search: " + dbPath.string() + ": ", sjis);
        writeBytes(stderr, outputText(missingDatabaseText(), sjis));
        // How to make it: the file the windows use, or the one named by --db.
        const std::string build
            = dbText.empty() ? std::string("corvane build-db") : "corvane build-db --out " + shellWord(dbPath.string());
        printMessage(stderr, build + " で作成できます（数秒かかります）。\n", sjis);
        return 1;
    }
    SortState sortState;
    // Clicks are applied in the order given and share one SortState, so the last click becomes the
    // main key.
    for (const int column : sortClicks)
        sortKeys(hits, *db, column, sortState);

    // In pieces, so that a long list is printed while it is made and never held twice. UTF-8
    // cells come from a table of texts converted once.
    constexpr std::size_t CHUNK_ROWS = 4096;
    Utf8CsvWriter utf8;
    writeBytes(stdout, sjis ? csvHeader() : utf8.header());
    std::string chunk;
    for (std::size_t first = 0; first < hits.size(); first += CHUNK_ROWS) {
        chunk.clear();
        // For 10000 hits, the chunks start at rows 0, 4096 and 8192, and the last one holds 10000
        // - 8192 = 1808 rows.
        const auto rows = std::span(hits).subspan(first, std::min(CHUNK_ROWS, hits.size() - first));
        if (sjis)
            appendCsvRows(chunk, *db, rows);
        else
            utf8.appendRows(chunk, *db, rows);
        writeBytes(stdout, chunk);
    }
    // stdout is flushed before the summary goes to stderr, so on a shared terminal the summary
    // appears after the CSV.
    std::fflush(stdout);
    writeBytes(
        stderr, outputText(searchSummary(static_cast<std::uint32_t>(hits.size()), outcome.examined, elapsed), sjis));
    return 0;
}

}

/*
 * Runs the built corvane tool through the shell and checks its output against what the library's
 * search, sort and CSV functions give in-process for the same request. runCorvane quotes each
 * argument, sends stdout and stderr to files in the test's temporary directory, and reads them
 * back with the exit status. savedSlices first writes the shared slice database into that
 * directory, so the tool and the in-process calls search the same records. The tests cover
 * Shift_JIS and UTF-8 output, sorting by column number or heading, typed criterion options, exit
 * status 1 for a database that cannot be read or replaced, status 2 for bad arguments, and the
 * help text.
 */
#include "TestSupport.h"
#include "tests/cli/LineEnds.h"

#include "mapdb/CriterionText.h"
#include "mapdb/CsvExport.h"
#include "mapdb/MapSearch.h"
#include "platform/TextCodec.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

using namespace mapdb;
using clitest::withCrLf;
using clitest::withLf;
using mapdbtest::TempDir;

namespace {

// Result of one tool run: the exit code (-1 when the child did not exit normally) and everything
// it wrote to stdout and stderr.
struct RunResult
{
    int status;
    std::string out;
    std::string err;
};

// Runs the corvane tool with the arguments (each passed as one word).
RunResult runCorvane(const TempDir& dir, const std::vector<std::string>& args)
{
    std::string command;
    // Wraps a word in single quotes and writes each quote inside it as '\'' (close, escaped quote,
    // reopen). For example, it's becomes 'it'\''s', which the shell passes as one word with no
    // expansion.
    auto appendQuoted = [&command](std::string_view word) {
        command.push_back('\'');
        for (char c : word) {
            if (c == '\'')
                command.append("'\\''");
            else
                command.push_back(c);
        }
        command.push_back('\'');
    };
    // Output goes to files, not pipes, and is read back whole after the run; every run overwrites
    // the same two files.
    const auto out = dir / "stdout";
    const auto err = dir / "stderr";
    appendQuoted(CORVANE_CLI);
    for (const std::string& a : args) {
        command.push_back(' ');
        appendQuoted(a);
    }
    command.append(" >");
    appendQuoted(out.string());
    command.append(" 2>");
    appendQuoted(err.string());
    // std::system returns a wait status, so the exit code is taken with WEXITSTATUS only when
    // WIFEXITED holds. A run ended by a signal gives -1, which fails every status check here.
    const int raw = std::system(command.c_str());
    return { WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, mapdbtest::readFile(out), mapdbtest::readFile(err) };
}

// The save failing is only an expectation failure; the path is returned either way, and the tool's
// run then reports the problem.
std::filesystem::path savedSlices(const TempDir& dir)
{
    auto path = dir / "mapdata.bin";
    EXPECT_TRUE(mapdbtest::sliceDatabase().Save(path));
    return path;
}

}

TEST(CommandLine, SearchPrintsTheHitsAsTheWindowsCsv)
{
    TempDir dir;
    const auto path = savedSlices(dir);
    // The expected CSV below is csvText unconverted: Shift_JIS bytes with CR LF line ends. The
    // hand-built criteria show rank "8d" as class 8 and "無" as no-enemies entry 1.
    const RunResult run = runCorvane(dir,
        { "search", "--db", path.string(), "--rank", "8d", "--seeds", "C100-C2FF", "--no-enemies", "無", "--sjis" });
    ASSERT_EQ(run.status, 0) << run.err;

    SearchCriteria criteria;
    criteria.selection[CRITERION_RANK_CLASS] = 8;
    criteria.selection[CRITERION_NO_ENEMIES] = 1;
    criteria.seedRangeText = "C100-C2FF";
    std::vector<std::uint32_t> hits;
    searchDatabase(mapdbtest::sliceDatabase(), criteria, hits);
    ASSERT_FALSE(hits.empty());
    // The tool's rows come in the same order as searchDatabase's hits.
    EXPECT_EQ(run.out, csvText(mapdbtest::sliceDatabase(), hits));
    // With --sjis the summary is Shift_JIS too, its lines ended by CR LF.
    const std::string summaryStart = codec::toCp932(std::to_string(hits.size()) + "個/512中\r\n検索時間 ");
    // rfind(x, 0) == 0 tests that stderr starts with the summary.
    EXPECT_EQ(run.err.rfind(summaryStart, 0), 0u) << run.err;
    EXPECT_TRUE(run.err.ends_with("ms\r\n")) << run.err;
}

TEST(CommandLine, SearchSortsByClicksAndPrintsUtf8)
{
    TempDir dir;
    const auto path = savedSlices(dir);
    // Uses the --opt=value form. Rank DD is class 12 and boss C is entry 12, as the criteria below
    // state.
    const RunResult run = runCorvane(dir,
        { "search", "--db=" + path.string(), "--rank=DD", "--seeds=C100-C2FF", "--boss", "C", "--sort", "1", "--sort",
            "10", "--sort", "10" });
    ASSERT_EQ(run.status, 0) << run.err;

    SearchCriteria criteria;
    criteria.selection[CRITERION_RANK_CLASS] = 12;
    criteria.selection[CRITERION_BOSS] = 12;
    criteria.seedRangeText = "C100-C2FF";
    std::vector<std::uint32_t> hits;
    searchDatabase(mapdbtest::sliceDatabase(), criteria, hits);
    // At least two hits are needed, so the sort order actually affects the compared output.
    ASSERT_GT(hits.size(), 1u);
    // One SortState carries across the three calls, replaying the tool's three --sort options in
    // order, including whatever the repeated column 10 does to that state.
    SortState state;
    sortKeys(hits, mapdbtest::sliceDatabase(), 1, state);
    sortKeys(hits, mapdbtest::sliceDatabase(), 10, state);
    sortKeys(hits, mapdbtest::sliceDatabase(), 10, state);
    // UTF-8 with LF line ends, the summary included.
    EXPECT_EQ(run.out, withLf(codec::fromCp932(csvText(mapdbtest::sliceDatabase(), hits))));
    EXPECT_NE(run.err.find(std::to_string(hits.size()) + "個/512中\n検索時間 "), std::string::npos) << run.err;
}

TEST(CommandLine, SearchReadsEverySeedUnlessToldOtherwise)
{
    TempDir dir;
    const auto path = savedSlices(dir);
    // Without --seeds the tool scans 0000-FFFF, so the summary's total is 65536. With 0000-7FFF it
    // is 32768.
    const RunResult run = runCorvane(dir, { "search", "--db", path.string(), "--rank", "8D", "--boss", "9" });
    ASSERT_EQ(run.status, 0) << run.err;
    SearchCriteria criteria;
    criteria.selection[CRITERION_RANK_CLASS] = 8;
    criteria.selection[CRITERION_BOSS] = 9;
    criteria.seedRangeText = "0000-FFFF";
    std::vector<std::uint32_t> hits;
    searchDatabase(mapdbtest::sliceDatabase(), criteria, hits);
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(run.out, withLf(codec::fromCp932(csvText(mapdbtest::sliceDatabase(), hits))));
    EXPECT_NE(run.err.find(std::to_string(hits.size()) + "個/65536中"), std::string::npos) << run.err;
    // --seeds still narrows the scan.
    const RunResult half
        = runCorvane(dir, { "search", "--db", path.string(), "--rank", "8D", "--boss", "9", "--seeds", "0000-7FFF" });
    EXPECT_NE(half.err.find("/32768中"), std::string::npos) << half.err;
}

TEST(CommandLine, SortTakesAColumnHeadingWhereItIsUnique)
{
    TempDir dir;
    const auto path = savedSlices(dir);
    // Column numbers count from 0 in the CSV header: 2 is 地図名, 10 is LV and 25 is ｵﾝﾘｰﾓﾝｽﾀｰ. A
    // heading such as S, which appears twice, is not used here.
    const std::vector<std::string> search = { "search", "--db", path.string(), "--seeds", "C100-C2FF" };
    auto with = [&search](std::initializer_list<std::string> more) {
        std::vector<std::string> args = search;
        args.insert(args.end(), more);
        return args;
    };
    const RunResult byNumber = runCorvane(dir, with({ "--sort", "10", "--sort", "2", "--sort=25" }));
    const RunResult byHeading = runCorvane(dir, with({ "--sort", "LV", "--sort", "地図名", "--sort=ｵﾝﾘｰﾓﾝｽﾀｰ" }));
    ASSERT_EQ(byNumber.status, 0) << byNumber.err;
    EXPECT_EQ(byHeading.status, 0) << byHeading.err;
    EXPECT_EQ(byHeading.out, byNumber.out);
    // Under --sjis the heading argument is itself given as Shift_JIS bytes. The decoded output
    // must equal the UTF-8 run with CR LF line ends.
    const RunResult sjisHeading
        = runCorvane(dir, with({ "--sort", "LV", "--sort", codec::toCp932("地図名"), "--sort=25", "--sjis" }));
    EXPECT_EQ(codec::fromCp932(sjisHeading.out), withCrLf(byNumber.out));
}

TEST(CommandLine, CriterionOptionsReachTheCriteriaOfTheWindowsTypedText)
{
    // Each option's value is read as the same text typed into the window's criterion box:
    // the hits are those of the criteria that text gives.
    TempDir dir;
    const auto path = savedSlices(dir);
    struct Typed
    {
        const char* option;
        SearchCriterion criterion;
        const char* text;
    };
    // Each case is a list of options given together. The last case combines four criteria, so
    // their narrowing must agree with SearchCriteria::accept applied once per option.
    const std::vector<std::vector<Typed>> cases = {
        { { "--level", CRITERION_LEVEL, "90-99" } },
        { { "--s-chests", CRITERION_CHEST_S, "2-" } },
        { { "--boss", CRITERION_BOSS, "9,C" } },
        { { "--terrain", CRITERION_TERRAIN, "洞窟,遺跡" } },
        { { "--depth", CRITERION_DEPTH, "14-" } },
        { { "--enemy-rank", CRITERION_ENEMY_RANK, "-8" } },
        { { "--rank", CRITERION_RANK_CLASS, "8d,DD" } },
        { { "--no-enemies", CRITERION_NO_ENEMIES, "yes" } },
        { { "--level", CRITERION_LEVEL, "80" } }, // a single value, as before
        { { "--level", CRITERION_LEVEL, "30-60, 99" }, { "--boss", CRITERION_BOSS, "1,5,7" },
            { "--a-chests", CRITERION_CHEST_A, "-1" }, { "--word3", CRITERION_WORD3, "洞くつ,遺跡,じごく" } },
    };
    std::size_t casesWithHits = 0;
    for (const std::vector<Typed>& typed : cases) {
        std::vector<std::string> args = { "search", "--db", path.string(), "--seeds", "C100-C2FF" };
        SearchCriteria criteria;
        criteria.seedRangeText = "C100-C2FF";
        std::string label;
        for (const Typed& t : typed) {
            args.push_back(t.option);
            args.push_back(t.text);
            // The same text is parsed in-process. ASSERT stops the test if the library rejects
            // text the tool is expected to accept.
            const CriterionText text = parseCriterionText(t.criterion, t.text);
            ASSERT_TRUE(text.ok()) << t.option << " " << t.text;
            criteria.accept(t.criterion, text.entries);
            label += std::string(t.option) + " " + t.text + " ";
        }
        const RunResult run = runCorvane(dir, args);
        ASSERT_EQ(run.status, 0) << label << run.err;
        std::vector<std::uint32_t> hits;
        searchDatabase(mapdbtest::sliceDatabase(), criteria, hits);
        // Counted so that a case whose expected and actual output are both just the header cannot
        // pass unnoticed.
        casesWithHits += hits.empty() ? 0 : 1;
        EXPECT_EQ(run.out, withLf(codec::fromCp932(csvText(mapdbtest::sliceDatabase(), hits)))) << label;
        EXPECT_NE(run.err.find(std::to_string(hits.size()) + "個/"), std::string::npos) << label << run.err;
    }
    EXPECT_EQ(casesWithHits, cases.size()); // no case passes by finding nothing
}

TEST(CommandLine, SearchRefusesWhatItCannotRead)
{
    TempDir dir;
    // A missing database is named with its whole path and the command that makes it.
    const RunResult absent = runCorvane(dir, { "search", "--db", (dir / "absent.bin").string() });
    // A database that cannot be read gives status 1. Argument problems below give status 2.
    EXPECT_EQ(absent.status, 1);
    EXPECT_NE(absent.err.find((dir / "absent.bin").string() + ": mapdata.binがありません。"), std::string::npos)
        << absent.err;
    EXPECT_NE(absent.err.find("corvane build-db --out " + (dir / "absent.bin").string()), std::string::npos)
        << absent.err;
    // The depth list runs 2..16, so 17 is no entry. The message lists the entries, which is why
    // "16" must appear.
    const RunResult badEntry = runCorvane(dir, { "search", "--depth", "17" });
    EXPECT_EQ(badEntry.status, 2);
    EXPECT_NE(badEntry.err.find("16"), std::string::npos); // the entries are listed
    // An option with no value, an unknown option, sort column 26 (past 0..25), zero threads and a
    // stray word are all usage errors.
    EXPECT_EQ(runCorvane(dir, { "search", "--boss" }).status, 2);
    EXPECT_EQ(runCorvane(dir, { "search", "--colour", "red" }).status, 2);
    EXPECT_EQ(runCorvane(dir, { "search", "--sort", "26" }).status, 2);
    EXPECT_EQ(runCorvane(dir, { "build-db", "--threads", "0" }).status, 2);
    EXPECT_EQ(runCorvane(dir, { "build-db", "extra" }).status, 2);
}

// A FIFO, a device node or a directory where the database should go, named directly or through
// a symbolic link, is never replaced: the tool names it with the reason and exits 1.
TEST(CommandLine, BuildDbRefusesToReplaceWhatIsNotAFile)
{
    TempDir dir;
    const auto fifo = dir / "fifo.bin";
    // A FIFO is made directly and then reached through a symlink, so the refusal must look at what
    // the link points to.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    std::filesystem::create_symlink(fifo, dir / "to-fifo.bin");
    std::filesystem::create_directory(dir / "folder.bin");
    std::vector<std::pair<std::string, const char*>> cases
        = { { "fifo.bin", "FIFO" }, { "to-fifo.bin", "FIFO" }, { "folder.bin", "directory" } };
    const auto device = dir / "null.bin";
    // Making a character device usually needs privileges, so the device case is added only when
    // mknod succeeds.
    if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        std::filesystem::create_symlink(device, dir / "to-device.bin");
        cases.push_back({ "to-device.bin", "device" });
    }
    for (const auto& [name, what] : cases) {
        const std::filesystem::path path = dir / name;
        // One thread, so the build is refused before much work could start.
        const RunResult run = runCorvane(dir, { "build-db", "--threads", "1", "--out", path.string() });
        EXPECT_EQ(run.status, 1) << name;
        EXPECT_NE(run.err.find(path.string()), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(what), std::string::npos) << run.err;
        // Nothing may reach stdout on refusal.
        EXPECT_EQ(run.out, "") << name;
    }
    // After all the runs, each special file is still in place and of its original kind.
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.bin"));
    // symlink_status checks whether the node exists at all, so this runs only when mknod
    // succeeded.
    if (std::filesystem::exists(std::filesystem::symlink_status(device))) {
        EXPECT_TRUE(std::filesystem::is_character_file(device));
    }
}

TEST(CommandLine, HelpDescribesTheDatabaseCommands)
{
    TempDir dir;
    // Help goes to stdout. Every command and option name of both commands must appear in it.
    const RunResult run = runCorvane(dir, { "--help" });
    for (const char* option : { "build-db", "--out", "--threads", "search", "--rank", "--enemy-rank", "--terrain",
             "--depth", "--boss", "--word1", "--word2", "--word3", "--level", "--no-enemies", "--only-one", "--reduced",
             "--s-chests", "--a-chests", "--b-chests", "--c-chests", "--d-chests", "--e-chests", "--f-chests",
             "--g-chests", "--h-chests", "--i-chests", "--seeds", "--sort", "--db", "--sjis" })
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
}

/*
 * Runs the built tool over tables of bad command lines, help requests and option spellings. It
 * checks the status, which stream gets text, and what that text says, against the usage and help
 * texts that cli::commands() and cli::findCommand hold. UsageError and CommandHelp are
 * parameterised suites over one case struct each, and PrintTo names each failing case by its
 * joined arguments. The remaining tests cover running without a command, --sjis applied to
 * messages and help, and that --name=value and --name value print the same.
 */
#include "tests/cli/LineEnds.h"
#include "tests/cli/ToolRun.h"

#include "cli/Commands.h"
#include "platform/TextCodec.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using clitest::runCorvane;
using clitest::ToolRun;

// One usage-error run: the arguments after the program name and the status expected.
struct UsageCase
{
    std::vector<std::string> args;
    int status;
    std::vector<std::string> words; // the first line of the message names each of them
};

// Joins the arguments with single spaces to name a case in failure output.
std::string joined(const std::vector<std::string>& args)
{
    std::string text;
    for (const std::string& a : args)
        text += (text.empty() ? "" : " ") + a;
    return text;
}

// GoogleTest finds this through argument lookup, so a failing case prints as a command line rather
// than as raw bytes.
void PrintTo(const UsageCase& c, std::ostream* os) { *os << joined(c.args); }

// Every usage error: status 2, one line that names the argument and what is wrong with it,
// then the usage of that command and nothing else; nothing on standard output.
class UsageError : public ::testing::TestWithParam<UsageCase>
{
};

TEST_P(UsageError, NamesTheArgumentThenShowsTheCommandsUsage)
{
    const UsageCase& c = GetParam();
    // Each case starts a fresh process through runTool, with empty standard input.
    const ToolRun r = runCorvane(c.args);
    EXPECT_EQ(r.status, c.status);
    // Usage errors must leave standard output empty; all text goes to standard error.
    EXPECT_EQ(r.out, "");
    // find gives npos when there is no newline, and substr(0, npos) then takes the whole text.
    const std::string firstLine = r.err.substr(0, r.err.find('\n'));
    for (const std::string& word : c.words)
        EXPECT_NE(firstLine.find(word), std::string::npos) << "\"" << word << "\" missing from: " << firstLine;
    // The first argument of every case is a command name, so the command's usage can be looked up
    // from it.
    const cli::Command* command = cli::findCommand(c.args.front());
    ASSERT_NE(command, nullptr);
    // rfind from position 0 checks the prefix: "corvane", the command name and a colon.
    EXPECT_EQ(firstLine.rfind("corvane " + std::string(command->name) + ": ", 0), 0u) << firstLine;
    // Everything after the first line must equal the usage exactly, so nothing may follow it.
    EXPECT_EQ(r.err.substr(r.err.find('\n') + 1), command->usage);
}

// The values 4294967297 and 4294967298 are 2^32 + 1 and 2^32 + 2, which would wrap to 1 and 2,
// both inside their ranges. They must be refused whole by the range check.
INSTANTIATE_TEST_SUITE_P(EveryCommand, UsageError,
    ::testing::Values(
        // report
        UsageCase { { "report" }, 2, { "RANK", "required" } },
        UsageCase { { "report", "B7" }, 2, { "SEED", "required" } },
        UsageCase { { "report", "B7", "3CA2", "extra" }, 2, { "extra", "not expected" } },
        UsageCase { { "report", "B7", "3CA2", "--start" }, 2, { "--start", "missing" } },
        UsageCase { { "report", "B7", "3CA2", "--bogus" }, 2, { "--bogus", "not expected" } },
        // An unknown option is named before anything else that is wrong.
        UsageCase { { "report", "--bogus" }, 2, { "--bogus", "not expected" } },
        UsageCase { { "report", "B7", "--bogus=1" }, 2, { "--bogus", "not expected" } },
        UsageCase { { "report", "B7", "3CA2", "--count", "x", "--bogus" }, 2, { "--bogus", "not expected" } },
        UsageCase { { "report", "--start", "--bogus" }, 2, { "--bogus", "not expected" } },
        UsageCase { { "report", "-x", "B7", "3CA2" }, 2, { "-x", "not expected" } },
        UsageCase { { "build-db", "--threads", "0", "--bogus" }, 2, { "--bogus", "not expected" } },
        UsageCase { { "search", "--depth", "17", "--bogus" }, 2, { "--bogus", "not expected" } },
        UsageCase { { "chests", "--bogus" }, 2, { "--bogus", "not expected" } },
        UsageCase { { "shop", "--bogus" }, 2, { "--bogus", "not expected" } },
        UsageCase { { "page", "--bogus" }, 2, { "--bogus", "not expected" } },
        UsageCase { { "paths", "--bogus" }, 2, { "--bogus", "not expected" } },
        UsageCase { { "report", "B7", "3CA2", "--start", "1.5" }, 2, { "--start", "1.5", "not a whole number" } },
        UsageCase { { "report", "B7", "3CA2", "--count=x" }, 2, { "--count", "\"x\"", "not a whole number" } },
        UsageCase {
            { "report", "B7", "3CA2", "--count", "10001" }, 2, { "--count", "10001", "out of range 0..10000" } },
        UsageCase { { "report", "B7", "3CA2", "--count=4294967297" }, 2, { "--count", "out of range 0..10000" } },
        UsageCase { { "report", "B7", "3CA2", "--count", "99999999999999999999" }, 2, { "--count", "0..10000" } },
        UsageCase { { "report", "B7", "3CA2", "--start", "2147483648" }, 2,
            { "--start", "out of range -2147483648..2147483647" } },
        // build-db (none of these builds anything)
        UsageCase { { "build-db", "--threads", "4294967298" }, 2, { "--threads", "out of range 1..256" } },
        UsageCase { { "build-db", "--threads=0" }, 2, { "--threads", "out of range 1..256" } },
        UsageCase { { "build-db", "--threads", "2", "--threads" }, 2, { "--threads", "missing" } },
        UsageCase { { "build-db", "extra" }, 2, { "extra", "not expected" } },
        UsageCase { { "build-db", "--out=" }, 2, { "--out", "empty" } },
        UsageCase { { "build-db", "--out", "" }, 2, { "--out", "empty" } },
        // search
        UsageCase { { "search", "--depth", "17" }, 2, { "--depth", "\"17\"", "2 .. 16" } },
        UsageCase { { "search", "--level=5-x" }, 2, { "--level", "\"5-x\"", "range" } },
        UsageCase { { "search", "--s-chests", "20-30" }, 2, { "--s-chests", "\"20-30\"", "0 .. 15" } },
        UsageCase { { "search", "--boss", "9,,C" }, 2, { "--boss", "empty item" } },
        UsageCase { { "search", "--terrain", "洞窟,砂漠" }, 2, { "--terrain", "\"砂漠\"", "洞窟, 遺跡" } },
        UsageCase { { "search", "--word1", "1-3" }, 2, { "--word1", "\"1-3\"", "ranges" } },
        UsageCase { { "search", "--boss" }, 2, { "--boss", "missing" } },
        UsageCase { { "search", "--colour", "red" }, 2, { "--colour", "not expected" } },
        UsageCase { { "search", "--sort", "26" }, 2, { "--sort", "26", "0..25" } },
        UsageCase { { "search", "--sort=S" }, 2, { "--sort", "\"S\"", "1, 11" } },
        UsageCase { { "search", "--sort", "名前" }, 2, { "--sort", "\"名前\"", "heading" } },
        UsageCase { { "search", "--terrain=砂漠" }, 2, { "--terrain", "\"砂漠\"", "洞窟" } },
        UsageCase { { "search", "--db=" }, 2, { "--db", "empty" } },
        // chests
        UsageCase { { "chests", "B7", "3CA2" }, 2, { "--floor", "required" } },
        UsageCase { { "chests", "B7", "--floor", "1" }, 2, { "SEED", "required" } },
        UsageCase { { "chests", "B7", "3CA2", "--floor", "x" }, 2, { "--floor", "\"x\"", "not a whole number" } },
        UsageCase {
            { "chests", "B7", "3CA2", "--floor=1", "--rows=-1" }, 2, { "--rows", "out of range 0..4294967296" } },
        UsageCase {
            { "chests", "B7", "3CA2", "--floor", "1", "--rows", "2147483647000" }, 2, { "--rows", "0..4294967296" } },
        UsageCase { { "chests", "B7", "3CA2", "--floor", "1", "--from", "2147483648" }, 2,
            { "--from", "-2147483648..2147483647" } },
        UsageCase { { "chests", "B7", "3CA2", "--floor", "1", "--bogus" }, 2, { "--bogus" } },
        // shop (the files are not read before the arguments are understood)
        UsageCase { { "shop", "maps.txt" }, 2, { "INI", "required" } },
        UsageCase { { "shop", "maps.txt", "p.ini", "--actions", "x" }, 2, { "--actions", "\"x\"" } },
        UsageCase { { "shop", "maps.txt", "p.ini", "--actions", "21" }, 2, { "--actions", "0..20" } },
        UsageCase { { "shop", "maps.txt", "p.ini", "--cutoff=101" }, 2, { "--cutoff", "1..100" } },
        UsageCase { { "shop", "maps.txt", "p.ini", "--guest-first", "2" }, 2, { "--guest-first", "3..6" } },
        UsageCase { { "shop", "maps.txt", "p.ini", "--offset-last", "4294967297" }, 2, { "--offset-last", "1..9999" } },
        UsageCase { { "shop", "maps.txt", "p.ini", "--want", "0,x" }, 2, { "--want", "0,x" } },
        UsageCase { { "shop", "maps.txt", "p.ini", "--bogus" }, 2, { "--bogus" } },
        // page
        UsageCase { { "page" }, 2, { "FILE", "required" } },
        UsageCase { { "page", "a.html", "b.html" }, 2, { "b.html", "not expected" } },
        UsageCase { { "page", "a.html", "--utf16" }, 2, { "--utf16", "not expected" } }));

// One help request: the arguments and the command whose help must be printed.
struct HelpCase
{
    std::vector<std::string> args;
    std::string command;
};

void PrintTo(const HelpCase& c, std::ostream* os) { *os << joined(c.args); }

// "corvane CMD --help" and "corvane help CMD": that command's help on standard output, exit 0.
class CommandHelp : public ::testing::TestWithParam<HelpCase>
{
};

TEST_P(CommandHelp, PrintsThatCommandsHelpAlone)
{
    const HelpCase& c = GetParam();
    const ToolRun r = runCorvane(c.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // The expected help comes from the command table, so a change to a help text needs no change
    // here.
    const cli::Command* command = cli::findCommand(c.command);
    ASSERT_NE(command, nullptr);
    // The help text alone, byte for byte.
    EXPECT_EQ(r.out, command->help);
    // No other command's "corvane NAME " may appear, which keeps the help of one command free of
    // the others.
    for (const cli::Command& other : cli::commands()) {
        if (other.name != command->name) {
            EXPECT_EQ(r.out.find("corvane " + std::string(other.name) + " "), std::string::npos) << other.name;
        }
    }
}

// Every command is asked both ways; paths is asked with -h, so the short spelling is covered too.
INSTANTIATE_TEST_SUITE_P(EveryCommand, CommandHelp,
    ::testing::Values(HelpCase { { "report", "--help" }, "report" }, HelpCase { { "help", "report" }, "report" },
        HelpCase { { "build-db", "--help" }, "build-db" }, HelpCase { { "help", "build-db" }, "build-db" },
        HelpCase { { "search", "--help" }, "search" }, HelpCase { { "help", "search" }, "search" },
        HelpCase { { "chests", "--help" }, "chests" }, HelpCase { { "help", "chests" }, "chests" },
        HelpCase { { "shop", "--help" }, "shop" }, HelpCase { { "help", "shop" }, "shop" },
        HelpCase { { "page", "--help" }, "page" }, HelpCase { { "help", "page" }, "page" },
        HelpCase { { "paths", "-h" }, "paths" }, HelpCase { { "help", "paths" }, "paths" },
        // Help wins over arguments that are missing or wrong.
        HelpCase { { "chests", "B7", "--help" }, "chests" },
        HelpCase { { "report", "B7", "3CA2", "--count=5", "--help" }, "report" },
        HelpCase { { "report", "--bogus", "--help" }, "report" }));

TEST(ToolUsage, WithoutACommandOrWithAnUnknownOne)
{
    struct Case
    {
        std::vector<std::string> args;
        int status;
        std::string word;
    };
    // The three cases are no command, an unknown one, and an unknown one after help. Each exits 2,
    // names the problem and prints the tool's usage on standard error.
    for (const Case& c : { Case { {}, 2, "usage: corvane COMMAND" }, Case { { "frobnicate" }, 2, "\"frobnicate\"" },
             Case { { "help", "frobnicate" }, 2, "\"frobnicate\"" } }) {
        const ToolRun r = runCorvane(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.word), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(cli::TOOL_USAGE), std::string::npos) << r.err;
    }
    // Plain --help exits 0 and holds the help of every command in the table.
    const ToolRun help = runCorvane({ "--help" });
    EXPECT_EQ(help.status, 0);
    for (const cli::Command& command : cli::commands())
        EXPECT_NE(help.out.find(command.help), std::string::npos) << command.name;
}

TEST(ToolUsage, SjisCoversUsageErrorsAndHelp)
{
    // The same refused terrain with and without --sjis. The Shift_JIS standard error must be the
    // UTF-8 one converted, with each LF turned into CR LF.
    const ToolRun utf8 = runCorvane({ "search", "--terrain", "砂漠" });
    const ToolRun sjis = runCorvane({ "search", "--terrain", "砂漠", "--sjis" });
    EXPECT_EQ(sjis.status, 2);
    EXPECT_EQ(sjis.err, codec::toCp932(clitest::withCrLf(utf8.err)));
    // A Shift_JIS argument is read as such under --sjis, and named in Shift_JIS.
    const ToolRun sjisArgument = runCorvane({ "search", "--terrain", codec::toCp932("砂漠"), "--sjis" });
    // Equal messages show that the Shift_JIS argument was decoded before it was checked and quoted
    // back.
    EXPECT_EQ(sjisArgument.err, sjis.err);

    const ToolRun help = runCorvane({ "help", "search", "--sjis" });
    EXPECT_EQ(help.status, 0);
    // Help is converted in the same way as errors.
    EXPECT_EQ(help.out, codec::toCp932(clitest::withCrLf(std::string(cli::findCommand("search")->help))));
}

TEST(ToolUsage, EveryOptionTakesNameEqualsValue)
{
    // The same run spelled both ways prints the same.
    struct Pair
    {
        std::vector<std::string> separate;
        std::vector<std::string> joined;
    };
    // Each pair runs the same command spelled two ways.
    for (const Pair& p : {
             Pair { { "report", "8D", "C2FE", "--start", "1", "--count", "2" },
                 { "report", "8D", "C2FE", "--start=1", "--count=2" } },
             Pair { { "chests", "B7", "3CA2", "--floor", "3", "--from", "-2", "--rows", "12" },
                 { "chests", "B7", "3CA2", "--floor=3", "--from=-2", "--rows=12" } },
         }) {
        const ToolRun a = runCorvane(p.separate);
        const ToolRun b = runCorvane(p.joined);
        // Only the separate spelling's status is checked; the non-empty output rules out two
        // equally empty failures that would match each other.
        EXPECT_EQ(a.status, 0);
        EXPECT_EQ(a.out, b.out);
        EXPECT_FALSE(a.out.empty());
    }
}

}

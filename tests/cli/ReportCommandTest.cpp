/*
 * Runs the tool through the shell with popen for the report command and checks its exit status and
 * standard output, with standard error discarded. It covers UTF-8 and Shift_JIS output, the
 * time-table options, and the statuses for bad ranks and usage errors.
 */
#include "platform/TextCodec.h"
#include "tests/cli/LineEnds.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

struct Outcome
{
    int status;
    std::string out;
};

// Runs the tool with fixed arguments (no user text reaches the shell).
Outcome run(const std::string& args)
{
    // The program path is single-quoted, while the arguments are pasted in as they are, so the
    // shell splits them into words.
    const std::string command = std::string("'") + CORVANE_PROGRAM + "' " + args + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    Outcome o { -1, {} };
    if (!pipe)
        return o;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        o.out.append(buffer, n);
    const int raw = ::pclose(pipe);
    // A run ended by a signal gives -1, which no exit code can equal.
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return o;
}

TEST(ReportCommand, PrintsTheReportInUtf8OrShiftJis)
{
    // UTF-8 with LF line ends; with --sjis the report's own bytes with CR LF.
    const Outcome utf8 = run("report B7 3CA2");
    EXPECT_EQ(utf8.status, 0);
    // rfind from position 0 tests only that the output starts with this header.
    EXPECT_EQ(utf8.out.rfind("RANK,SEED=B7 3CA2(183 15522)\nあらぶる光の世界LV86\n", 0), 0u);
    EXPECT_EQ(utf8.out.find('\r'), std::string::npos);
    const Outcome sjis = run("report 1B7 3CA2 --sjis");
    EXPECT_EQ(sjis.status, 0);
    // Decoding the Shift_JIS output must give the UTF-8 output with each LF turned into CR LF.
    EXPECT_EQ(codec::fromCp932(sjis.out), clitest::withCrLf(utf8.out));
}

TEST(ReportCommand, TimeTableOptions)
{
    EXPECT_NE(run("report 8D C2FE --start 1 --count 2").out.find("2     天使のはね"), std::string::npos);
    EXPECT_EQ(run("report 8D C2FE --no-times").out.find("time  "), std::string::npos);
}

TEST(ReportCommand, StatusesForRankAndUsage)
{
    struct Case
    {
        const char* args;
        int status;
    };
    for (const Case& c : { Case { "report F9 0", 1 }, Case { "report 01 0", 1 }, Case { "report xyz 0", 0 },
             Case { "report B7", 2 }, Case { "report B7 3CA2 --start", 2 }, Case { "report B7 3CA2 --bogus", 2 },
             Case { "frobnicate", 2 }, Case { "", 2 }, Case { "--help", 0 } }) {
        EXPECT_EQ(run(c.args).status, c.status) << c.args;
    }
    // The rank message is expected on standard output, because run keeps only that stream.
    EXPECT_EQ(run("report F9 0").out, "Rankには02～F8の値を指定してください\n");
    EXPECT_EQ(run("report F9 0 --sjis").out, codec::toCp932("Rankには02～F8の値を指定してください\r\n"));
}

}

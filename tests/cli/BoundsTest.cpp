#include "tests/cli/ToolRun.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using clitest::runCorvane;
using clitest::ToolProcess;
using clitest::ToolRun;

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

std::string singleBlanks(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        if (!(c == ' ' && !out.empty() && out.back() == ' '))
            out += c;
    }
    return out;
}

TEST(ReportTimeTable, RowsUpToTheCapAreMadeAndMoreAreRefusedNamingTheCap)
{
    const ToolRun atCap = runCorvane({ "report", "B7", "3CA2", "--count", "10000" });
    EXPECT_EQ(atCap.status, 0);
    EXPECT_NE(atCap.out.find("\n10001 "), std::string::npos); // the last row: second 2 + 9999
    EXPECT_EQ(atCap.out.find("\n10002 "), std::string::npos);
    // Beyond the cap, however large, and never wrapped to a smaller count.
    for (const char* count : { "10001", "1000000000", "99999999999999", "4294967297" }) {
        const ToolRun r = runCorvane({ "report", "B7", "3CA2", "--count", count });
        EXPECT_EQ(r.status, 2) << count;
        EXPECT_EQ(r.out, "") << count;
        EXPECT_NE(firstLine(r.err).find("--count"), std::string::npos) << r.err;
        EXPECT_NE(firstLine(r.err).find("0..10000"), std::string::npos) << r.err;
    }
}

// A product file is searched whole or not at all: one the window would refuse (over 4 MiB, or
// more than 10,000 products) is refused, never read cut short.
TEST(ShopRun, AProductFileIsReadWholeOrRefused)
{
    testsupport::TempDir dir;
    ASSERT_TRUE(dir.ok());
    testsupport::writeFile(dir / "maps.txt", "B7,3CA2\r\n");
    auto items = [](std::size_t n) {
        std::string text = "[list]\r\n";
        for (std::size_t i = 0; i < n; ++i)
            text += "ITEM=p" + std::to_string(i) + "\r\n";
        return text;
    };
    const std::string small = items(3);
    struct Case
    {
        const char* what;
        std::string ini;
        const char* refusal; // empty: searched
    };
    const Case cases[] = {
        { "10,000 products", items(10000), "" },
        { "10,001 products", items(10001), "lists more than 10000 products" },
        { "4 MiB", small + std::string(4 * 1024 * 1024 - small.size(), ';'), "" },
        { "4 MiB and a byte", small + std::string(4 * 1024 * 1024 - small.size() + 1, ';'), "is over 4 MiB" },
    };
    for (const Case& c : cases) {
        testsupport::writeFile(dir / "p.ini", c.ini);
        const ToolRun r = runCorvane({ "shop", (dir / "maps.txt").string(), (dir / "p.ini").string(), "--actions", "1",
            "--want", "0", "--no-mapdata" });
        if (*c.refusal == '\0') {
            EXPECT_NE(r.status, 2) << c.what << ": " << r.err;
        } else {
            EXPECT_EQ(r.status, 2) << c.what;
            EXPECT_EQ(r.out, "") << c.what;
            EXPECT_NE(r.err.find(c.refusal), std::string::npos) << c.what << ": " << r.err;
        }
    }
}

TEST(ChestsRun, EveryRowCountStreamsInConstantMemory)
{
    // Every 32-bit second once: the rows are printed as they are made, so the first ones
    // arrive at once and the process stays small however long the run.
    const ToolRun head = runCorvane({ "chests", "B7", "3CA2", "--floor", "14", "--rows", "3" });
    ASSERT_EQ(head.status, 0);
    ToolProcess process(CORVANE_PROGRAM, { "chests", "B7", "3CA2", "--floor", "14", "--rows", "4294967296" });
    constexpr std::size_t LINES = 200001;
    const std::string& text = process.readLines(LINES);
    std::size_t lines = 0;
    for (const char c : text)
        lines += c == '\n';
    ASSERT_GE(lines, LINES);
    // The same rows as a short run (its seconds column is narrower: this run passes every
    // second, the most negative one included).
    EXPECT_EQ(singleBlanks(text.substr(0, head.out.size() + 100)).rfind(singleBlanks(head.out), 0), 0u);
    const long peakKb = process.peakResidentKb();
    EXPECT_GT(peakKb, 0);
    EXPECT_LT(peakKb, 64 * 1024);
}

struct NumericOption
{
    std::vector<std::string> command; // the command and the operands it needs
    std::string option;
    std::string range; // as the message names it
    std::vector<std::string> outside; // values outside the range
};

void PrintTo(const NumericOption& o, std::ostream* os) { *os << o.command.front() << " " << o.option; }

// Every numeric option of every command: a value outside its range (32-bit wrap-arounds
// included) is a usage error naming the option and its range, never a different number.
class NumericOptionRange : public ::testing::TestWithParam<NumericOption>
{
};

TEST_P(NumericOptionRange, RefusesValuesOutsideItsRange)
{
    const NumericOption& o = GetParam();
    for (const std::string& value : o.outside) {
        for (const bool joined : { false, true }) {
            std::vector<std::string> args = o.command;
            if (joined) {
                args.push_back(o.option + "=" + value);
            } else {
                args.push_back(o.option);
                args.push_back(value);
            }
            const ToolRun r = runCorvane(args);
            EXPECT_EQ(r.status, 2) << o.option << " " << value;
            const std::string line = firstLine(r.err);
            EXPECT_NE(line.find(o.option + ": "), std::string::npos) << line;
            EXPECT_NE(line.find(o.range), std::string::npos) << line;
        }
    }
}

const std::vector<std::string> REPORT = { "report", "B7", "3CA2" };
const std::vector<std::string> BUILD_DB = { "build-db" };
const std::vector<std::string> CHESTS = { "chests", "B7", "3CA2", "--floor", "1" };
const std::vector<std::string> SHOP = { "shop", "maps.txt", "p.ini" };

INSTANTIATE_TEST_SUITE_P(EveryCommand, NumericOptionRange,
    ::testing::Values(NumericOption { REPORT, "--start", "-2147483648..2147483647",
                          { "2147483648", "-2147483649", "9223372036854775808" } },
        NumericOption { REPORT, "--count", "0..10000", { "-1", "10001", "4294967297" } },
        NumericOption { BUILD_DB, "--threads", "1..256", { "0", "257", "4294967298", "-4294967295" } },
        NumericOption { { "chests", "B7", "3CA2" }, "--floor", "-2147483648..2147483647", { "4294967297" } },
        NumericOption { CHESTS, "--from", "-2147483648..2147483647", { "2147483648", "-2147483649" } },
        NumericOption { CHESTS, "--rows", "0..4294967296", { "-1", "4294967297", "18446744073709551617" } },
        NumericOption { SHOP, "--actions", "0..20", { "-1", "21", "4294967297" } },
        NumericOption { SHOP, "--kinds", "1..4", { "0", "5", "4294967297" } },
        NumericOption { SHOP, "--connections", "1..3", { "0", "4", "4294967297" } },
        NumericOption { SHOP, "--cutoff", "1..100", { "0", "101", "4294967297" } },
        NumericOption { SHOP, "--guest-first", "3..6", { "2", "7", "4294967299" } },
        NumericOption { SHOP, "--guest-last", "3..6", { "2", "7" } },
        NumericOption { SHOP, "--offset-first", "1..9999", { "0", "10000", "4294967297" } },
        NumericOption { SHOP, "--offset-last", "1..9999", { "0", "10000" } }));

}

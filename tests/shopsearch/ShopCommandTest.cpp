/*
 * Runs the built corvane executable's shop subcommand as a child shell process inside a fresh
 * temporary directory, then checks its standard output, standard error and exit status. SetUp
 * writes a CP932 map list and a twenty-product ini file, run builds a command that changes into
 * the directory and redirects stderr to a file there, and TearDown deletes the directory. The
 * cases cover a report with its status line, marked runs, the offsets listing, refusals that exit
 * with 1, and usage or file errors that exit with 2.
 */
#include "platform/TextCodec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace {

// status stays -1 when popen fails or the child does not exit normally.
struct CommandRun
{
    int status = -1;
    std::string out;
    std::string err;
};

// Runs `corvane shop` in a private temporary directory holding a map list and a product file.
class ShopCommand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp fills in the XXXXXX in place, so pattern then holds the created path.
        char pattern[] = "/tmp/shopcmd-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        // Written as CP932 with CR LF line ends; the reports below use the 0032 row and its label
        // 見本.
        write("maps.txt",
            codec::toCp932("; rank,seed, ... ,通称\r\n02,0032,見本\r\n$BB,0E5C,予備\r\nB7,3CA2,ロッカー\r\n"));
        std::string ini = "[list]\r\nTITLE=test\r\n";
        for (int i = 0; i < 20; ++i)
            ini += "ITEM=P" + std::to_string(i) + "\r\n";
        // The second target is written as lower-case p15, yet the marked report below shows P15 as
        // wanted, so target names match regardless of case.
        ini += "[target]\r\nITEM=P3\r\nITEM=p15\r\n";
        write("p.ini", ini);
    }

    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // Binary mode writes the bytes unchanged, so the CR LF line ends stay as written.
    void write(const char* name, const std::string& bytes) { std::ofstream(m_dir / name, std::ios::binary) << bytes; }

    CommandRun run(const std::string& arguments)
    {
        const std::string err = (m_dir / "stderr").string();
        // CORVANE_PATH is pasted in by string-literal concatenation. Paths are single-quoted for
        // the shell, and stderr goes to a file so it can be read after the child has ended.
        const std::string command
            = std::string("cd '") + m_dir.string() + "' && '" CORVANE_PATH "' shop " + arguments + " 2>'" + err + "'";
        CommandRun r;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe)
            return r;
        char buffer[4096];
        std::size_t n;
        // stdout is drained to EOF before pclose so the child can never block on a full pipe.
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            r.out.append(buffer, n);
        const int status = pclose(pipe);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream in(err, std::ios::binary);
        r.err.assign(std::istreambuf_iterator<char>(in), {});
        return r;
    }

    std::filesystem::path m_dir;
};

TEST_F(ShopCommand, PrintsTheReportAndTheStatus)
{
    // --order prints each product's place in parentheses in place of the blank separator.
    const CommandRun r = run("maps.txt p.ini --no-mapdata --actions 1 --kinds 1 --no-inn --order");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
        " [0032/見本] 即 (0)\n"
        "P15(5) P3(1) P17(6) P12(4) P10(3) P5(2) \n"
        "\n"
        " [0032/見本] 盗賊の鼻 (13)\n"
        "P15(5) P3(3) P16(6) P1(2) P6(4) P0(1) \n"
        "\n");
    // The hit summary goes to stderr, not to stdout.
    EXPECT_EQ(r.err, "2個の結果を発見\n");

    // --sjis switches to CP932 with CR LF and full-width blanks. --cutoff 1 stops after the first
    // hit, adds the cut-off line, and turns the summary into "1個以上".
    const CommandRun raw = run("maps.txt p.ini --no-mapdata --actions=1 --kinds=1 --no-inn --sjis --cutoff 1");
    EXPECT_EQ(raw.out,
        codec::toCp932(" [0032/見本] 即 (0)\r\nP15　P3　P17　P12　P10　P5　\r\n\r\n"
                       "規定数(1個)を越えたので打ち切ります。\r\n"));
    EXPECT_EQ(raw.err, codec::toCp932("1個以上の結果を発見\r\n"));
}

TEST_F(ShopCommand, MarksShowTheBoldBlueAndRedRuns)
{
    // Not a terminal: plain text unless --marks asks for the runs in brackets.
    const CommandRun r = run("maps.txt p.ini --no-mapdata --actions 1 --kinds 1 --no-inn --order --marks --cutoff 1");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
        "{ [0032/見本] }[即 (0)]\n"
        "«P15»(5) «P3»(1) P17(6) P12(4) P10(3) P5(2) \n"
        "\n"
        "規定数(1個)を越えたので打ち切ります。\n");
    const CommandRun raw = run("maps.txt p.ini --no-mapdata --actions=1 --kinds=1 --no-inn --marks --sjis --cutoff=1");
    EXPECT_EQ(raw.out,
        codec::toCp932("{ [0032/見本] }[即 (0)]\r\n≪P15≫　≪P3≫　P17　P12　P10　P5　\r\n\r\n"
                       "規定数(1個)を越えたので打ち切ります。\r\n"));
    // The offsets listing alternates blue and red runs.
    const CommandRun offsets = run("maps.txt p.ini --actions 0 --offset-first 30 --offset-last 33 --offsets --marks");
    EXPECT_EQ(offsets.out, "[30], [31], [32], [33], \n");
}

TEST_F(ShopCommand, OffsetsListingAndRefusals)
{
    // With default settings, the first line of the listing holds the smallest offsets.
    CommandRun r = run("maps.txt p.ini --offsets");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
        "0, 13, 26, 28, 29, 39, 41, 42, 52, 54, 55, 56, 57, 58, 59, 62, 67, 68, 69, 70, 71, 72, 75, 82, 83");
    r = run("maps.txt p.ini --actions 0 --offset-first 30 --offset-last 35 --offsets");
    EXPECT_EQ(r.out, "30, 31, 32, 33, 34, 35, \n");

    // Seven wanted products exceed what the default connections allow: exit status 1, the message
    // on stdout and nothing on stderr.
    r = run("maps.txt p.ini --want 0,1,2,3,4,5,6");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "選択アイテムが多すぎます。\n");
    EXPECT_EQ(r.err, "");
    // Two products are fewer than the six an offer needs.
    write("few.ini", "[list]\r\nITEM=a\r\nITEM=b\r\n[target]\r\nITEM=a\r\n");
    r = run("maps.txt few.ini");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "商品リストの商品が６個未満なので検索できません。\n");
}

TEST_F(ShopCommand, WrongUsageAndUnreadableFiles)
{
    // In turn: the product file is missing, an option value is not a number, an option is unknown,
    // a wanted index lies beyond the list, and three named files do not exist. Each exits with 2,
    // prints nothing on stdout and writes a message to stderr.
    for (const char* arguments :
        { "maps.txt", "maps.txt p.ini --actions x", "maps.txt p.ini --bogus", "maps.txt p.ini --want 99",
            "maps.txt missing.ini", "missing.txt p.ini", "maps.txt p.ini --mapdata missing.bin" }) {
        const CommandRun r = run(arguments);
        EXPECT_EQ(r.status, 2) << arguments;
        EXPECT_EQ(r.out, "") << arguments;
        EXPECT_NE(r.err, "") << arguments;
    }
}

}

#include "tests/cli/ToolRun.h"
#include "tests/mapdb/TestSupport.h"

#include "platform/TextCodec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using clitest::runTool;
using clitest::ToolRun;

// A private directory with page files, removed at the end.
class PageCommand : public ::testing::Test
{
protected:
    std::string write(const char* name, const std::string& bytes)
    {
        mapdbtest::writeFile(m_dir / name, bytes);
        return (m_dir / name).string();
    }

    mapdbtest::TempDir m_dir;
};

TEST_F(PageCommand, PrintsTheListSectionThePlannerWouldWrite)
{
    // A saved page with a title, an expiry and products, one of them pretty-printed over
    // lines, one with a name that would break the INI file.
    const std::string page = write("wifilist.html",
        codec::toCp932("<html><h3>冬の品</h3>time = 1800000000 <table>"
                       "<tr><td>1</td><td>やくそう</td></tr>\r\n"
                       "<tr><td>2</td><td>\r\n  せいすい\r\n</td></tr>\r\n"
                       "<tr><td>3</td><td>まほうの\r\n[target]\r\nITEM=せいすい</td></tr></table></html>"));
    ToolRun r = runTool(CORVANE_PROGRAM, { "page", page });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
        "[list]\nTITLE=冬の品\nEXPIRE=1800000000\nITEM=やくそう\nITEM=せいすい\n"
        "ITEM=まほうの  [target]  ITEM=せいすい\n");
    EXPECT_EQ(r.err, "");
    r = runTool(CORVANE_PROGRAM, { "page", page, "--sjis" });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
        codec::toCp932("[list]\r\nTITLE=冬の品\r\nEXPIRE=1800000000\r\nITEM=やくそう\r\nITEM=せいすい\r\n"
                       "ITEM=まほうの  [target]  ITEM=せいすい\r\n"));

    // No title, the expiry that means none.
    r = runTool(
        CORVANE_PROGRAM, { "page", write("bare.html", "<h3></h3>time = 2147483647 <tr><td>1</td><td>x</td></tr>") });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "[list]\nITEM=x\n");
    // A page without a product list leaves the planner's list as it was: nothing to print.
    r = runTool(CORVANE_PROGRAM, { "page", write("norows.html", "<h3>T</h3>time = 1800000000 ") });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("no product list"), std::string::npos) << r.err;
    r = runTool(CORVANE_PROGRAM, { "page", write("empty.html", "") });
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("empty"), std::string::npos) << r.err;
}

// A page saved in UTF-8 is read as the window reads it.
TEST_F(PageCommand, ReadsAUtf8PageThatSaysSo)
{
    const std::string page = write(
        "utf8.html", "\xEF\xBB\xBF<h3>冬</h3><tr><td>1</td><td>やくそう</td></tr><tr><td>2</td><td>りんご🍎</td></tr>");
    const ToolRun r = runTool(CORVANE_PROGRAM, { "page", page });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "[list]\nTITLE=冬\nITEM=やくそう\nITEM=\n");
    EXPECT_NE(r.err.find("りんご🍎"), std::string::npos) << r.err;
}

// A page whose byte order mark or meta tag says UTF-8 over bytes that are not prints no
// list of nameless products: it is refused with status 1 and says which label lied. A page
// that declares nothing is read as UTF-8 when its bytes are.
TEST_F(PageCommand, APageIsReadInTheEncodingItsBytesHold)
{
    const std::string shiftJis = "<h3>\x93\x7E</h3><tr><td>1</td><td>\x82\xE2\x82\xAD</td></tr>"; // 冬, やく
    struct Case
    {
        const char* file;
        std::string page;
        const char* label;
    };
    const Case cases[] = {
        { "bom.html", "\xEF\xBB\xBF" + shiftJis, "byte order mark" },
        { "meta.html", "<meta charset=utf-8>" + shiftJis, "meta tag" },
    };
    for (const Case& c : cases) {
        const ToolRun r = runTool(CORVANE_PROGRAM, { "page", write(c.file, c.page) });
        EXPECT_EQ(r.status, 1) << c.file;
        EXPECT_EQ(r.out, "") << c.file;
        EXPECT_NE(r.err.find(std::string("the page says it is UTF-8 (") + c.label + ") but is not valid UTF-8"),
            std::string::npos)
            << r.err;
    }
    for (const std::string& page : { shiftJis, std::string("<h3>冬</h3><tr><td>1</td><td>やく</td></tr>") }) {
        const ToolRun r = runTool(CORVANE_PROGRAM, { "page", write("undeclared.html", page) });
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "[list]\nTITLE=冬\nITEM=やく\n");
    }
}

TEST_F(PageCommand, AFileThatCannotBeReadIsStatusTwo)
{
    const std::string fifo = (m_dir / "fifo").string();
    const std::string dir = m_dir.path().string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& file : { (m_dir / "absent.html").string(), dir, fifo }) {
        const ToolRun r = runTool(CORVANE_PROGRAM, { "page", file });
        EXPECT_EQ(r.status, 2) << file;
        EXPECT_EQ(r.out, "") << file;
        EXPECT_NE(r.err.find(file), std::string::npos) << r.err;
    }
    if (::geteuid() != 0) {
        const std::string locked = write("locked.html", "<h3>x</h3>");
        ::chmod(locked.c_str(), 0);
        EXPECT_EQ(runTool(CORVANE_PROGRAM, { "page", locked }).status, 2);
    }
    EXPECT_EQ(runTool(CORVANE_PROGRAM, { "page" }).status, 2);

    // A page beyond the window's bounds is refused as the window refuses it.
    ToolRun r = runTool(CORVANE_PROGRAM, { "page", write("huge.html", std::string(4 * 1024 * 1024 + 1, ' ')) });
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("larger than 4 MiB"), std::string::npos) << r.err;
    std::string rows;
    for (int i = 0; i <= 10'000; ++i)
        rows += "<tr><td>" + std::to_string(i) + "</td><td>P</td></tr>";
    r = runTool(CORVANE_PROGRAM, { "page", write("rows.html", rows) });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("more than 10000 products"), std::string::npos) << r.err;
}

}

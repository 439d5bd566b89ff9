/*
 * Runs exchangeMap against RecordingLink, a scripted MapWindowLink that logs each call as a
 * string, and compares the status, the report and the exact call sequence. The expected order is:
 * find the window; if it is missing, ask whether a started program still runs, otherwise start one
 * with a 1000 ms wait and find again; enumerate the child windows; set the rank and seed boxes;
 * click; read the report. Further tests cover stop tokens, failing calls, cutting the report at
 * its first zero and at 65533 characters, and the unreachable-program message.
 */
#include "chesttimer/MapExchange.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace chesttimer;

namespace {

// A scripted map window that records every call made to it.
class RecordingLink : public MapWindowLink
{
public:
    bool windowThere = true;
    bool appearsAfterStart = true;
    StartResult startResult = StartResult::Ready;
    // The expected logs send the rank to 11, the seed to 12, the click to 14 and the read to 13,
    // which are positions 1 to 4 of this list.
    std::optional<std::vector<LinkWindowId>> children = std::vector<LinkWindowId> { 10, 11, 12, 13, 14, 15, 16 };
    std::string reportText = "report";
    // Zero matches none of the scripted ids, so by default every setText, click and getText
    // succeeds.
    LinkWindowId failingWindow = 0;

    std::vector<std::string> calls;

    // What startedProgramRunning answers. Setting it true models a started program that still runs
    // although its window was not found.
    bool startedRunning = false;

    bool findWindow() override
    {
        calls.push_back("find");
        return windowThere;
    }
    bool startedProgramRunning() override
    {
        calls.push_back("started running?");
        return startedRunning;
    }
    std::string linkDirectory() const override { return "/tmp/links"; }
    std::string directoryProblem;
    std::string linkDirectoryProblem() override { return directoryProblem; }
    StartResult startProgram(std::chrono::milliseconds wait) override
    {
        calls.push_back("start " + std::to_string(wait.count()));
        // A window appears after any start that is not CannotStart unless appearsAfterStart is
        // false, so NotReady can still end in a found window.
        if (startResult != StartResult::CannotStart && appearsAfterStart)
            windowThere = true;
        return startResult;
    }
    std::optional<std::vector<LinkWindowId>> enumChildWindows() override
    {
        calls.push_back("enum");
        return children;
    }
    bool setText(LinkWindowId window, std::string_view text) override
    {
        calls.push_back("set " + std::to_string(window) + " " + std::string(text));
        return window != failingWindow;
    }
    bool click(LinkWindowId window) override
    {
        calls.push_back("click " + std::to_string(window));
        return window != failingWindow;
    }
    std::optional<std::string> getText(LinkWindowId window, std::size_t maxLength) override
    {
        // The logged maxLength shows the limit exchangeMap passes, 65533 in every expected log.
        calls.push_back("get " + std::to_string(window) + " " + std::to_string(maxLength));
        if (window == failingWindow)
            return std::nullopt;
        return reportText;
    }
};

using Calls = std::vector<std::string>;

}

TEST(MapExchange, RunningWindowGetsTheMessagesInOrder)
{
    RecordingLink link;
    const ExchangeResult r = exchangeMap(link, "B7", "3CA2");
    EXPECT_EQ(r.status, ExchangeStatus::Received);
    EXPECT_EQ(r.report, "report");
    // The report is read from 13 only after the click on 14.
    EXPECT_EQ(link.calls, (Calls { "find", "enum", "set 11 B7", "set 12 3CA2", "click 14", "get 13 65533" }));
}

TEST(MapExchange, MissingWindowStartsTheProgramAndFindsItAgain)
{
    RecordingLink link;
    link.windowThere = false;
    // An empty rank is still sent: the log holds "set 11 " with nothing after the space.
    const ExchangeResult r = exchangeMap(link, "", "3CA2");
    EXPECT_EQ(r.status, ExchangeStatus::Received);
    EXPECT_EQ(link.calls,
        (Calls { "find", "started running?", "start 1000", "find", "enum", "set 11 ", "set 12 3CA2", "click 14",
            "get 13 65533" }));
}

TEST(MapExchange, SlowStartStillGoesOnWhenTheWindowIsThere)
{
    RecordingLink link;
    link.windowThere = false;
    link.startResult = MapWindowLink::StartResult::NotReady;
    EXPECT_EQ(exchangeMap(link, "B7", "3CA2").status, ExchangeStatus::Received);
}

TEST(MapExchange, ProgramThatCannotStart)
{
    RecordingLink link;
    link.windowThere = false;
    link.startResult = MapWindowLink::StartResult::CannotStart;
    EXPECT_EQ(exchangeMap(link, "B7", "3CA2").status, ExchangeStatus::CannotStart);
    // CannotStart ends the exchange before a second find, so no enumeration or message follows.
    EXPECT_EQ(link.calls, (Calls { "find", "started running?", "start 1000" }));
}

TEST(MapExchange, NoEnumerationWithoutAFoundWindow)
{
    for (const auto result : { MapWindowLink::StartResult::Ready, MapWindowLink::StartResult::NotReady }) {
        RecordingLink link;
        link.windowThere = false;
        link.appearsAfterStart = false;
        link.startResult = result;
        // Whether the start returned Ready or NotReady, a second failed find ends the exchange
        // with WindowNotFound and no enumeration.
        EXPECT_EQ(exchangeMap(link, "B7", "3CA2").status, ExchangeStatus::WindowNotFound);
        EXPECT_EQ(link.calls, (Calls { "find", "started running?", "start 1000", "find" }));
    }
}

TEST(MapExchange, NoReadWithoutAMetReportBox)
{
    // A failed enumeration and a list of only three children both lack a report box. Either way no
    // getText is sent.
    for (const std::optional<std::vector<LinkWindowId>>& children :
        { std::optional<std::vector<LinkWindowId>> {}, std::optional { std::vector<LinkWindowId> { 1, 2, 3 } } }) {
        RecordingLink link;
        link.children = children;
        EXPECT_EQ(exchangeMap(link, "B7", "3CA2").status, ExchangeStatus::LinkFailed);
        for (const std::string& call : link.calls)
            EXPECT_NE(call.substr(0, 3), "get");
    }
}

TEST(MapExchange, FailedCallStopsTheExchange)
{
    // Each of the four message targets fails in turn; any one failing call ends the exchange as
    // LinkFailed.
    for (const LinkWindowId failing : { 11u, 12u, 14u, 13u }) {
        RecordingLink link;
        link.failingWindow = failing;
        EXPECT_EQ(exchangeMap(link, "B7", "3CA2").status, ExchangeStatus::LinkFailed) << failing;
    }
}

TEST(MapExchange, ReportIsCutAtItsFirstZeroAndAtTheBuffer)
{
    RecordingLink link;
    // The seven characters hold a zero byte after "abc", so the report ends there.
    link.reportText = std::string("abc\0def", 7);
    EXPECT_EQ(exchangeMap(link, "B7", "3CA2").report, "abc");

    RecordingLink big;
    big.reportText = std::string(70000, 'x');
    // The 70000 characters are cut to the 65533 passed as the getText limit.
    EXPECT_EQ(exchangeMap(big, "B7", "3CA2").report.size(), 65533u);
}

TEST(MapExchange, StopRequestEndsTheExchangeWithoutFurtherMessages)
{
    std::stop_source before;
    before.request_stop();
    RecordingLink idle;
    // A stop requested before the call sends nothing, not even the first find.
    EXPECT_EQ(exchangeMap(idle, "B7", "3CA2", before.get_token()).status, ExchangeStatus::Stopped);
    EXPECT_TRUE(idle.calls.empty());

    // A stop that arrives while the rank is being typed: the seed, the click and the read
    // are never sent, and the failure caused by the stop is no link failure.
    struct StoppedWhileTyping : RecordingLink
    {
        std::stop_source* source = nullptr;
        bool setText(LinkWindowId window, std::string_view text) override
        {
            source->request_stop();
            static_cast<void>(RecordingLink::setText(window, text));
            // Logs the call, then fails. Because the stop is already requested, the result is
            // Stopped, not LinkFailed.
            return false;
        }
    };
    std::stop_source during;
    StoppedWhileTyping link;
    link.source = &during;
    EXPECT_EQ(exchangeMap(link, "B7", "3CA2", during.get_token()).status, ExchangeStatus::Stopped);
    EXPECT_EQ(link.calls, (Calls { "find", "enum", "set 11 B7" }));

    // A window that is missing is not started once the stop has come.
    struct StoppedWhileLooking : RecordingLink
    {
        std::stop_source* source = nullptr;
        bool findWindow() override
        {
            source->request_stop();
            calls.push_back("find");
            return false;
        }
    };
    std::stop_source looking;
    StoppedWhileLooking missing;
    missing.source = &looking;
    EXPECT_EQ(exchangeMap(missing, "B7", "3CA2", looking.get_token()).status, ExchangeStatus::Stopped);
    // Only the first find is logged: a stop seen after a failed find skips both the running check
    // and the start.
    EXPECT_EQ(missing.calls, (Calls { "find" }));
}

TEST(MapExchange, StartedProgramThatRunsUnreachableIsNotStartedAgain)
{
    RecordingLink link;
    link.windowThere = false;
    link.startedRunning = true;
    const ExchangeResult r = exchangeMap(link, "B7", "3CA2");
    EXPECT_EQ(r.status, ExchangeStatus::ProgramUnreachable);
    EXPECT_EQ(r.linkDirectory, "/tmp/links");
    // A started program that still runs is not started again, and the link directory comes back
    // for the message.
    EXPECT_EQ(link.calls, (Calls { "find", "started running?" }));
    EXPECT_EQ(programUnreachableMessage(r.linkDirectory),
        "corvane101 は起動していますが、接続できません。リンク用のディレクトリ「/tmp/links」を確認してください。");
}

// corvane101 started, but its window cannot be published because the link directory cannot be
// used: pressing 生成 again cannot help, so the message names the directory and what is wrong.
TEST(MapExchange, AStartedProgramBehindAnUnusableLinkDirectorySaysWhy)
{
    RecordingLink link;
    link.windowThere = false;
    link.appearsAfterStart = false;
    link.directoryProblem = "/tmp/links がディレクトリではなくファイルです";
    const ExchangeResult r = exchangeMap(link, "B7", "3CA2");
    EXPECT_EQ(r.status, ExchangeStatus::ProgramUnreachable);
    EXPECT_EQ(r.linkDirectory, "/tmp/links");
    // After a start whose window never appears, the non-empty directory problem turns the result
    // into ProgramUnreachable and is carried in linkProblem.
    EXPECT_EQ(link.calls, (Calls { "find", "started running?", "start 1000", "find" }));
    EXPECT_EQ(programUnreachableMessage(r.linkDirectory, r.linkProblem),
        "corvane101 は起動していますが、接続できません。/tmp/links がディレクトリではなくファイルです。");

    // The next click finds the same corvane101 running and says the same.
    link.calls.clear();
    link.startedRunning = true;
    const ExchangeResult again = exchangeMap(link, "B7", "3CA2");
    EXPECT_EQ(again.status, ExchangeStatus::ProgramUnreachable);
    EXPECT_EQ(again.linkProblem, link.directoryProblem);

    // With a usable directory the window may just be late: the player is asked to try again.
    RecordingLink late;
    late.windowThere = false;
    late.appearsAfterStart = false;
    // An empty directoryProblem leaves the plain WindowNotFound status.
    EXPECT_EQ(exchangeMap(late, "B7", "3CA2").status, ExchangeStatus::WindowNotFound);
}

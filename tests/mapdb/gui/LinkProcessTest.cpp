#include "GuiTestSupport.h"

#include "mapgen/MapKeyText.h"
#include "platform/TextCodec.h"
#include "platform/WindowLinkClient.h"
#include "platform/WindowLinkSocket.h"
#include "platform/WindowLinkWire.h"
#include "tests/platform/LinkTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/socket.h>

using namespace winlink;
using guitest::expectedReport;
using linktest::helloMessage;
using linktest::lengthPrefix;
using linktest::rawExchange;

namespace {

// The real corvane101, started as the chest timer starts it, in a link directory of the
// test's own; stopped at the end.
class Corvane101Process : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Headless unless a platform is chosen explicitly; the program inherits this.
        if (std::getenv("QT_QPA_PLATFORM") == nullptr)
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // Generous: the program loads its database and fonts on a busy machine.
        ASSERT_EQ(
            startProgramAndWait(CORVANE101_PATH, std::chrono::seconds(30), "CORVANE", "Corvane"), StartResult::Ready);
        socketPath = dir.linkDir() / "CORVANE.sock";
        const int fd = connectToSocket(socketPath);
        ASSERT_GE(fd, 0);
        ucred cred {};
        socklen_t length = sizeof cred;
        ASSERT_EQ(::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length), 0);
        ::close(fd);
        pid = cred.pid;
    }

    void TearDown() override
    {
        if (pid > 0)
            ::kill(pid, SIGTERM);
    }

    // The chest timer's exchange: rank box, seed box, compute button, then the report box.
    std::optional<std::string> exchange(std::string_view rank, std::string_view seed)
    {
        WindowLinkClient client;
        if (!client.findWindow("CORVANE", "Corvane"))
            return std::nullopt;
        const auto windows = client.enumChildWindows();
        if (!windows || windows->size() < 5)
            return std::nullopt;
        if (!client.setText((*windows)[1], rank) || !client.setText((*windows)[2], seed)
            || !client.click((*windows)[4]))
            return std::nullopt;
        return client.getText((*windows)[3], 0xFFFE - 1);
    }

    linktest::PrivateLinkDir dir;
    std::filesystem::path socketPath;
    pid_t pid = 0;
};

}

TEST_F(Corvane101Process, AnswersTheChestTimersExchangeWithTheReport)
{
    EXPECT_EQ(exchange("B7", "3CA2"), expectedReport(0xB7, 0x3CA2));
    EXPECT_EQ(exchange("8D", "C2FE"), expectedReport(0x8D, 0xC2FE));
    // An empty rank is rank 02; a rank out of range gives the rank message.
    EXPECT_EQ(exchange("", "3CA2"), expectedReport(0x02, 0x3CA2));
    EXPECT_EQ(exchange("F9", "3CA2"), codec::toCp932(mapkey::RANK_MESSAGE));
}

TEST_F(Corvane101Process, RefusesBrokenPeersAndKeepsAnswering)
{
    const std::string hello = encodeFrame(helloMessage());
    struct Case
    {
        const char* name;
        std::string bytes;
        bool closes;
    };
    const Case cases[] = {
        { "oversized frame", hello + lengthPrefix(WIRE_MAX_FRAME + 1) + std::string(1000, 'x'), true },
        { "oversized first frame", lengthPrefix(0x7FFFFFFF), true },
        { "unknown message", hello + lengthPrefix(3) + "\x66zz", false },
        { "garbage bytes", std::string("\x00\x01\x02\x03\xff\xfe garbage \r\n", 16), true },
        { "other version", encodeFrame([] {
             Message m = helloMessage();
             m.version = WIRE_VERSION + 1;
             return m;
         }()),
            true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const linktest::RawExchange r = rawExchange(socketPath, c.bytes, c.closes ? 0 : 2);
        EXPECT_EQ(r.closedByWindow, c.closes);
        ASSERT_GE(r.received.size(), 6u);
        EXPECT_EQ(static_cast<std::uint8_t>(r.received[r.received.size() - 2]),
            static_cast<std::uint8_t>(MessageType::Error));
        EXPECT_EQ(exchange("B7", "3CA2"), expectedReport(0xB7, 0x3CA2));
    }
    // A peer that vanishes in the middle of a frame.
    rawExchange(socketPath, hello + lengthPrefix(100) + "\x03", 1);
    EXPECT_EQ(exchange("A1", "0001"), expectedReport(0xA1, 0x0001));

    // A peer that sends requests and leaves before the replies are written.
    for (int i = 0; i < 3; ++i) {
        const int fd = connectToSocket(socketPath);
        ASSERT_GE(fd, 0);
        Message click;
        click.type = MessageType::Click;
        click.window = 5; // the compute button
        Message get;
        get.type = MessageType::GetText;
        get.window = 4; // the report box
        get.maxLength = 0xFFFF;
        const std::string requests = hello + encodeFrame(click) + encodeFrame(get);
        EXPECT_EQ(::send(fd, requests.data(), requests.size(), MSG_NOSIGNAL), static_cast<ssize_t>(requests.size()));
        ::close(fd);
    }
    EXPECT_EQ(exchange("B7", "3CA2"), expectedReport(0xB7, 0x3CA2));
}

TEST_F(Corvane101Process, AClickOnTheSearchButtonReturnsWhenTheSearchHasEnded)
{
    WindowLinkClient client;
    ASSERT_TRUE(client.findWindow("CORVANE", "Corvane"));
    const auto windows = client.enumChildWindows();
    // 0 the dialog, 1 rank, 2 seed, 3 report, 4 compute, 5 and 6 their labels, 7 the list,
    // 8 the search button.
    ASSERT_TRUE(windows && windows->size() > 8);
    ASSERT_EQ(client.getText((*windows)[8], 100), codec::toCp932("検索"));
    ASSERT_TRUE(client.setText((*windows)[3], "before"));
    ASSERT_TRUE(client.click((*windows)[8]));
    // The search has run its course by the time the click returns: the summary (or the
    // missing-database text) is in the report box.
    const std::optional<std::string> report = client.getText((*windows)[3], 0xFFFE - 1);
    ASSERT_TRUE(report);
    const std::string missing = codec::toCp932("mapdata.binがありません。\n");
    const bool summary = report->find(codec::toCp932("個/")) != std::string::npos;
    EXPECT_TRUE(*report == missing || summary) << codec::fromCp932(*report);
    EXPECT_EQ(exchange("B7", "3CA2"), expectedReport(0xB7, 0x3CA2));
}

TEST_F(Corvane101Process, IsFoundOnlyByItsClassAndTitle)
{
    WindowLinkClient client;
    ASSERT_TRUE(client.findWindow("CORVANE", "Corvane"));
    EXPECT_FALSE(client.findWindow("CORVANE", "Other"));
    EXPECT_FALSE(client.isConnected());
    EXPECT_EQ(exchange("B7", "3CA2"), expectedReport(0xB7, 0x3CA2));
}

#include "LinkTestSupport.h"

#include "platform/WindowLinkClient.h"
#include "platform/WindowLinkWire.h"
#include "platform/gui/WindowLinkServer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <sys/stat.h>
#include <thread>

using namespace winlink;
using linktest::FakeWindow;
using linktest::helloMessage;
using linktest::lengthPrefix;
using linktest::PrivateLinkDir;
using linktest::rawExchange;

namespace {

// Runs work (a blocking client) on a thread of its own while this thread runs the
// window's event loop, and returns work's result.
template <class Work> auto whileServing(Work work)
{
    using Result = decltype(work());
    Result result {};
    QEventLoop loop;
    std::thread caller([&] {
        result = work();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    caller.join();
    return result;
}

struct ServedWindow
{
    PrivateLinkDir dir;
    FakeWindow window;
    WindowLinkServer server { window, "CORVANE", "Corvane" };
};

bool windowStillAnswers()
{
    return whileServing([] {
        WindowLinkClient client;
        return client.findWindow("CORVANE", "Corvane") && client.setText(1, "x") && client.getText(1, 9) == "x";
    });
}

}

TEST(WindowLinkServer, PublishesAPrivateSocketAndServesTheClient)
{
    ServedWindow w;
    ASSERT_TRUE(w.server.publish());
    struct stat st
    {
    };
    ASSERT_EQ(::lstat(w.server.socketPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::lstat(w.dir.linkDir().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    const std::optional<std::string> report = whileServing([] {
        WindowLinkClient client;
        std::optional<std::string> text;
        if (!client.findWindow("CORVANE", "Corvane"))
            return text;
        const auto children = client.enumChildWindows();
        if (!children || children->size() != 3)
            return text;
        if (client.setText((*children)[0], "B7") && client.click((*children)[2]))
            text = client.getText((*children)[1], 0xFFFE);
        return text;
    });
    EXPECT_EQ(report, "clicked 1");
    EXPECT_EQ(w.window.clicks(), 1);
}

TEST(WindowLinkServer, RefusalsNeverDisturbTheWindow)
{
    ServedWindow w;
    ASSERT_TRUE(w.server.publish());
    const std::string hello = encodeFrame(helloMessage());
    struct Case
    {
        const char* name;
        std::string bytes;
        bool closes;
    };
    const Case cases[] = {
        { "oversized frame before the handshake", lengthPrefix(WIRE_MAX_FRAME + 1), true },
        { "oversized frame after it", hello + lengthPrefix(WIRE_MAX_FRAME + 1) + std::string(64, 'x'), true },
        { "garbage", "\x13\x37 garbage bytes that mean nothing \xff\xfe", true },
        { "garbage after the handshake", hello + "GET / HTTP/1.1\r\n\r\n", true },
        { "unknown message", hello + lengthPrefix(1) + "\x77", false },
        { "unknown descendant", hello + encodeFrame([] {
             Message m;
             m.type = MessageType::Click;
             m.window = 12345;
             return m;
         }()),
            false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const linktest::RawExchange r
            = whileServing([&] { return rawExchange(w.server.socketPath(), c.bytes, c.closes ? 0 : 2); });
        EXPECT_EQ(r.closedByWindow, c.closes);
        // The last reply is an error.
        ASSERT_GE(r.received.size(), 6u);
        EXPECT_EQ(static_cast<std::uint8_t>(r.received[r.received.size() - 2]),
            static_cast<std::uint8_t>(MessageType::Error));
        EXPECT_TRUE(windowStillAnswers());
    }
    EXPECT_EQ(w.window.clicks(), 0);
}

TEST(WindowLinkServer, RequestsWaitWhileTheWindowIsBusy)
{
    ServedWindow w;
    ASSERT_TRUE(w.server.publish());
    w.window.isBusy = true;
    // Once the click waits in the queue, the window finishes its job.
    int clicksWhileBusy = -1;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        if (!w.server.hasPendingRequests())
            return;
        clicksWhileBusy = w.window.clicks();
        w.window.isBusy = false;
        w.server.dispatchPending();
        poll.stop();
    });
    poll.start(1);
    const bool clicked = whileServing([&] {
        WindowLinkClient client;
        // The handshake is answered although the window is busy.
        return client.findWindow("CORVANE", "Corvane") && client.click(3);
    });
    EXPECT_TRUE(clicked);
    EXPECT_EQ(clicksWhileBusy, 0);
    EXPECT_EQ(w.window.clicks(), 1);
}

namespace {

// A window whose button starts a job: the click returns at once and leaves it busy.
class JobWindow : public FakeWindow
{
public:
    bool click(winlink::WindowId window) override
    {
        const bool known = FakeWindow::click(window);
        isBusy = known;
        return known;
    }
};

}

TEST(WindowLinkServer, AClickThatStartsAJobIsAnsweredOnceTheWindowIsIdleAgain)
{
    PrivateLinkDir dir;
    JobWindow window;
    WindowLinkServer server(window, "CORVANE", "Corvane");
    ASSERT_TRUE(server.publish());
    std::atomic<bool> clickReturned { false };
    bool returnedWhileBusy = true;
    bool replyWasHeld = false;
    QTimer poll;
    int ticks = 0;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        if (!window.isBusy)
            return;
        // The job runs for a few turns of the event loop, and the click's reply waits.
        if (++ticks < 20)
            return;
        returnedWhileBusy = clickReturned;
        replyWasHeld = server.hasPendingRequests();
        window.isBusy = false;
        server.dispatchPending();
        poll.stop();
    });
    poll.start(1);
    const std::optional<std::string> text = whileServing([&] {
        WindowLinkClient client;
        std::optional<std::string> result;
        if (!client.findWindow("CORVANE", "Corvane") || !client.click(3))
            return result;
        clickReturned = true;
        return client.getText(2, 100);
    });
    EXPECT_EQ(text, "clicked 1");
    EXPECT_FALSE(returnedWhileBusy);
    EXPECT_TRUE(replyWasHeld);
    EXPECT_EQ(window.clicks(), 1);
}

TEST(WindowLinkServer, TheFirstWindowOfAClassKeepsTheLink)
{
    ServedWindow w;
    ASSERT_TRUE(w.server.publish());
    FakeWindow other;
    WindowLinkServer second(other, "CORVANE", "Corvane");
    EXPECT_FALSE(second.publish());
    EXPECT_TRUE(windowStillAnswers());
}

TEST(WindowLinkServer, ClosingTheWindowRemovesItsSocket)
{
    PrivateLinkDir dir;
    std::filesystem::path path;
    {
        FakeWindow window;
        WindowLinkServer server(window, "CORVANE", "Corvane");
        ASSERT_TRUE(server.publish());
        path = server.socketPath();
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(path)));
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path)));
    WindowLinkClient client;
    EXPECT_FALSE(client.findWindow("CORVANE", "Corvane"));
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

#include "LinkTestSupport.h"

#include "platform/WindowLinkClient.h"
#include "platform/WindowLinkWire.h"
#include "platform/gui/WindowLinkServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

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

namespace {

winlink::Message getTextRequest(winlink::WindowId window, std::uint32_t maxLength)
{
    winlink::Message m;
    m.type = winlink::MessageType::GetText;
    m.window = window;
    m.maxLength = maxLength;
    return m;
}

}

namespace {

using TimePoint = std::chrono::steady_clock::time_point;

// A server whose clock the test turns by hand.
struct ClockedWindow : ServedWindow
{
    ClockedWindow()
    {
        server.setClock([this] { return now; });
    }
    TimePoint now = std::chrono::steady_clock::now();
};

// Opens count connections and leaves them open, idle: with greet, each completes the
// handshake (its reply has arrived when this returns); without, each only connects.
std::vector<int> openIdleConnections(ClockedWindow& w, int count, bool greet)
{
    std::vector<int> fds = whileServing([&] {
        std::vector<int> opened;
        const std::string hello = encodeFrame(helloMessage());
        for (int i = 0; i < count; ++i) {
            const int fd = connectToSocket(w.server.socketPath());
            if (fd < 0)
                break;
            opened.push_back(fd);
            if (!greet)
                continue;
            ::send(fd, hello.data(), hello.size(), MSG_NOSIGNAL);
            std::string reply;
            char buffer[64];
            pollfd p { fd, POLLIN, 0 };
            while (linktest::completeFrames(reply) < 1 && ::poll(&p, 1, 20000) > 0) {
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                reply.append(buffer, static_cast<std::size_t>(n));
            }
        }
        return opened;
    });
    for (int i = 0; i < 200; ++i)
        QCoreApplication::processEvents();
    return fds;
}

void closeAll(const std::vector<int>& fds)
{
    for (const int fd : fds)
        ::close(fd);
}

// A normal exchange of a new client, and how long it took.
std::pair<bool, std::chrono::steady_clock::duration> timedExchange()
{
    const auto start = std::chrono::steady_clock::now();
    const bool answered = windowStillAnswers();
    return { answered, std::chrono::steady_clock::now() - start };
}

// Sends one request on fd and reads until its reply has come or the window closed it.
linktest::RawExchange requestOn(int fd, const std::string& request)
{
    return whileServing([&] {
        linktest::RawExchange r;
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        char buffer[256];
        pollfd p { fd, POLLIN, 0 };
        while (linktest::completeFrames(r.received) < 1 && ::poll(&p, 1, 20000) > 0) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                r.closedByWindow = true;
                break;
            }
            r.received.append(buffer, static_cast<std::size_t>(n));
        }
        return r;
    });
}

}

// Connections that a client holds open and idle never keep another client out: with every
// slot taken, a client that completes its handshake takes the slot of the connection idle
// longest. The server's clock stands still, so no time-out helps here.
TEST(WindowLinkServer, IdleConnectionsNeverKeepANewClientOut)
{
    for (const bool greet : { true, false }) {
        SCOPED_TRACE(greet ? "greeted" : "never greeted");
        ClockedWindow w;
        ASSERT_TRUE(w.server.publish());
        const std::vector<int> idle = openIdleConnections(w, 40, greet);
        ASSERT_EQ(idle.size(), 40u);
        for (int round = 0; round < 3; ++round) {
            const auto [answered, took] = timedExchange();
            EXPECT_TRUE(answered) << "round " << round;
            EXPECT_LT(took, std::chrono::seconds(1)) << "round " << round;
        }
        closeAll(idle);
    }
}

// The connection idle longest is the one that gives up its slot; one used since keeps it.
TEST(WindowLinkServer, TheConnectionIdleLongestGivesUpItsSlot)
{
    ClockedWindow w;
    ASSERT_TRUE(w.server.publish());
    const std::vector<int> first = openIdleConnections(w, 1, true);
    w.now += std::chrono::seconds(1);
    const std::vector<int> rest = openIdleConnections(w, static_cast<int>(WindowLinkServer::MAX_CONNECTIONS) - 1, true);
    EXPECT_EQ(w.server.openConnections(), WindowLinkServer::MAX_CONNECTIONS);
    w.now += std::chrono::seconds(1);
    // The first connection is used again: the second one opened is now idle longest.
    const std::string request = encodeFrame(getTextRequest(1, 10));
    EXPECT_EQ(linktest::completeFrames(requestOn(first[0], request).received), 1u);
    w.now += std::chrono::seconds(1);
    EXPECT_TRUE(windowStillAnswers());

    const linktest::RawExchange again = requestOn(first[0], request);
    EXPECT_FALSE(again.closedByWindow);
    EXPECT_EQ(linktest::completeFrames(again.received), 1u);
    EXPECT_TRUE(requestOn(rest[0], request).closedByWindow);
    EXPECT_FALSE(requestOn(rest[1], request).closedByWindow);
    closeAll(first);
    closeAll(rest);
}

// A connection whose request waits for the busy window keeps its slot: when all of them wait,
// a newcomer is refused and every waiting request is still answered.
TEST(WindowLinkServer, ConnectionsWithWorkUnderWayKeepTheirSlots)
{
    ClockedWindow w;
    ASSERT_TRUE(w.server.publish());
    w.window.isBusy = true;
    const std::vector<int> waiting = openIdleConnections(w, static_cast<int>(WindowLinkServer::MAX_CONNECTIONS), true);
    const std::string request = encodeFrame(getTextRequest(1, 10));
    for (const int fd : waiting)
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    for (int i = 0; i < 1000 && !w.server.hasPendingRequests(); ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(windowStillAnswers());
    w.window.isBusy = false;
    w.server.dispatchPending();
    for (const int fd : waiting) {
        const linktest::RawExchange r = whileServing([fd] {
            linktest::RawExchange got;
            char buffer[64];
            pollfd p { fd, POLLIN, 0 };
            while (linktest::completeFrames(got.received) < 1 && ::poll(&p, 1, 20000) > 0) {
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                got.received.append(buffer, static_cast<std::size_t>(n));
            }
            return got;
        });
        EXPECT_EQ(linktest::completeFrames(r.received), 1u);
    }
    closeAll(waiting);
}

// With every place taken, connections past their handshake time or idle past the idle time
// are all closed when a newcomer arrives.
TEST(WindowLinkServer, LateHandshakesAndLongIdleConnectionsAreClosedForANewcomer)
{
    ClockedWindow w;
    ASSERT_TRUE(w.server.publish());
    const std::vector<int> idle = openIdleConnections(w, static_cast<int>(WindowLinkServer::MAX_CONNECTIONS), true);
    const std::vector<int> silent = openIdleConnections(w, static_cast<int>(WindowLinkServer::MAX_HANDSHAKING), false);
    constexpr std::size_t ALL = WindowLinkServer::MAX_CONNECTIONS + WindowLinkServer::MAX_HANDSHAKING;
    for (int i = 0; i < 1000 && w.server.openConnections() < ALL; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(w.server.openConnections(), ALL);
    w.now += WindowLinkServer::HANDSHAKE_TIME + WindowLinkServer::IDLE_TIME;
    EXPECT_TRUE(windowStillAnswers());
    for (int i = 0; i < 200; ++i)
        QCoreApplication::processEvents();
    // The newcomer's connection ended with its exchange; every late or idle one went.
    EXPECT_EQ(w.server.openConnections(), 0u);
    closeAll(silent);
    closeAll(idle);
}

namespace {

// The replies in bytes: how many frames, and whether any is an error.
struct Replies
{
    std::size_t frames = 0;
    std::size_t errors = 0;
    std::size_t textBytes = 0;
};

Replies readReplies(std::string_view bytes)
{
    Replies r;
    winlink::FrameDecoder decoder;
    while (!bytes.empty() && decoder.feed(bytes) == winlink::FrameDecoder::Status::Frame) {
        ++r.frames;
        const winlink::DecodedMessage m = winlink::decodeMessage(decoder.type(), decoder.body());
        if (m.message.type == winlink::MessageType::Error)
            ++r.errors;
        if (m.message.type == winlink::MessageType::Text)
            r.textBytes += m.message.text.size();
    }
    return r;
}

}

TEST(WindowLinkServer, TwoHundredPipelinedRequestsAreAllAnswered)
{
    ServedWindow w;
    ASSERT_TRUE(w.server.publish());
    w.window.setText(1, "x");
    std::string requests = encodeFrame(helloMessage());
    for (int i = 0; i < 200; ++i)
        requests += encodeFrame(getTextRequest(1, 10));
    const linktest::RawExchange r = whileServing([&] { return rawExchange(w.server.socketPath(), requests, 201); });
    EXPECT_FALSE(r.closedByWindow);
    const Replies replies = readReplies(r.received);
    EXPECT_EQ(replies.frames, 201u);
    EXPECT_EQ(replies.errors, 0u);
    EXPECT_EQ(replies.textBytes, 200u);
}

TEST(WindowLinkServer, AReadingClientGetsEveryLargeReplyItPipelined)
{
    ServedWindow w;
    ASSERT_TRUE(w.server.publish());
    const std::string text(60000, 'r');
    w.window.setText(1, text);
    constexpr int COUNT = 300; // 18 MB of replies, far beyond what the socket buffers hold
    std::string requests = encodeFrame(helloMessage());
    for (int i = 0; i < COUNT; ++i)
        requests += encodeFrame(getTextRequest(1, 0xFFFF));
    const linktest::RawExchange r
        = whileServing([&] { return rawExchange(w.server.socketPath(), requests, COUNT + 1); });
    EXPECT_FALSE(r.closedByWindow);
    const Replies replies = readReplies(r.received);
    EXPECT_EQ(replies.frames, static_cast<std::size_t>(COUNT + 1));
    EXPECT_EQ(replies.errors, 0u);
    EXPECT_EQ(replies.textBytes, text.size() * COUNT);
}

namespace {

class CountingWindow : public FakeWindow
{
public:
    std::optional<std::string> text(winlink::WindowId window) override
    {
        ++texts;
        return FakeWindow::text(window);
    }
    std::atomic<int> texts { 0 };
};

}

TEST(WindowLinkServer, AClientThatDoesNotReadIsNotServedWithoutBound)
{
    PrivateLinkDir dir;
    CountingWindow window;
    WindowLinkServer server(window, "CORVANE", "Corvane");
    ASSERT_TRUE(server.publish());
    const std::string text(60000, 'r');
    window.setText(1, text);
    constexpr int COUNT = 2000; // 120 MB of replies if they were all made
    std::string requests = encodeFrame(helloMessage());
    for (int i = 0; i < COUNT; ++i)
        requests += encodeFrame(getTextRequest(1, 0xFFFF));
    // Sends everything and never reads.
    const int fd = whileServing([&] {
        const int s = connectToSocket(server.socketPath());
        std::string_view rest = requests;
        while (s >= 0 && !rest.empty()) {
            const ssize_t n = ::send(s, rest.data(), rest.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n <= 0)
                break;
            rest.remove_prefix(static_cast<std::size_t>(n));
        }
        return s;
    });
    ASSERT_GE(fd, 0);
    for (int i = 0; i < 200; ++i)
        QCoreApplication::processEvents();
    // The replies made stop at what the buffers hold, and the window still serves others.
    EXPECT_LT(window.texts.load(), COUNT / 4);
    const bool served = whileServing([] {
        WindowLinkClient client;
        return client.findWindow("CORVANE", "Corvane") && client.getText(2, 9).has_value();
    });
    EXPECT_TRUE(served);
    ::close(fd);
}

namespace {

// How the clients that hold every slot stop reading.
struct NonReaders
{
    const char* name;
    int requests; // large replies each client asks for and never reads
    std::chrono::milliseconds quiet; // how long the server's clock runs on afterwards
};

void PrintTo(const NonReaders& c, std::ostream* os) { *os << c.name; }

class ClientsThatNeverRead : public ::testing::TestWithParam<NonReaders>
{
};

}

// Every slot is held by a client that greeted, pipelined requests for large replies and never
// reads them. None of them is under way any more: a client that greets takes a slot from one
// of them and is served at once, round after round.
TEST_P(ClientsThatNeverRead, GiveTheirSlotsToAClientThatGreets)
{
    ClockedWindow w;
    ASSERT_TRUE(w.server.publish());
    w.window.setText(1, std::string(60000, 'r'));
    std::string requests = encodeFrame(helloMessage());
    for (int i = 0; i < GetParam().requests; ++i)
        requests += encodeFrame(getTextRequest(1, 0xFFFF));
    const std::vector<int> stalled = whileServing([&] {
        std::vector<int> opened;
        for (std::size_t i = 0; i < WindowLinkServer::MAX_CONNECTIONS; ++i) {
            const int fd = connectToSocket(w.server.socketPath());
            if (fd < 0)
                break;
            opened.push_back(fd);
            ::send(fd, requests.data(), requests.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        return opened;
    });
    ASSERT_EQ(stalled.size(), WindowLinkServer::MAX_CONNECTIONS);
    // The server answers until the replies pile up unread, then waits.
    for (int i = 0; i < 500; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(w.server.openConnections(), WindowLinkServer::MAX_CONNECTIONS);
    w.now += GetParam().quiet;
    for (int round = 0; round < 3; ++round) {
        const auto [answered, took] = timedExchange();
        EXPECT_TRUE(answered) << "round " << round;
        EXPECT_LT(took, std::chrono::seconds(1)) << "round " << round;
    }
    closeAll(stalled);
}

INSTANTIATE_TEST_SUITE_P(WindowLinkServer, ClientsThatNeverRead,
    ::testing::Values(
        // 2.4 MB of replies each: the unsent ones reach the cap and the rest wait unanswered.
        NonReaders { "replies at the cap", 40, std::chrono::milliseconds(0) },
        // 360 KB each: some replies stay unsent below the cap, and the peer takes nothing.
        NonReaders { "replies left unread", 6, WindowLinkServer::STALL_TIME }));

namespace {

struct UnusableDirectory
{
    const char* name;
    LinkProblem problem;
    // Makes the link directory unusable inside the test's runtime directory; returns false
    // when this machine cannot set the case up (another owner needs root).
    bool (*prepare)(const std::filesystem::path& runtime, const std::filesystem::path& linkDir);
};

void PrintTo(const UnusableDirectory& c, std::ostream* os) { *os << c.name; }

class UnpublishedLink : public ::testing::TestWithParam<UnusableDirectory>
{
};

}

TEST_P(UnpublishedLink, SaysWhyAndNamesTheDirectory)
{
    PrivateLinkDir dir;
    if (!GetParam().prepare(dir.path(), dir.linkDir()))
        GTEST_SKIP() << "cannot be set up here";
    FakeWindow window;
    WindowLinkServer server(window, "CORVANE", "Corvane");
    EXPECT_FALSE(server.publish());
    EXPECT_FALSE(server.isPublished());
    const LinkCheck& check = server.publishProblem();
    EXPECT_EQ(check.problem, GetParam().problem);
    EXPECT_FALSE(check.directory.empty());
    const std::string line = describeLinkProblem(check);
    EXPECT_NE(line.find(check.directory.string()), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(WindowLinkServer, UnpublishedLink,
    ::testing::Values(UnusableDirectory { "symbolic link", LinkProblem::SymbolicLink,
                          [](const std::filesystem::path& runtime, const std::filesystem::path& linkDir) {
                              std::filesystem::create_directory(runtime / "elsewhere");
                              std::filesystem::create_directory_symlink(runtime / "elsewhere", linkDir);
                              return true;
                          } },
        UnusableDirectory { "plain file", LinkProblem::NotADirectory,
            [](const std::filesystem::path&, const std::filesystem::path& linkDir) {
                std::ofstream(linkDir) << "squatted";
                return true;
            } },
        UnusableDirectory { "another owner", LinkProblem::OtherOwner,
            [](const std::filesystem::path&, const std::filesystem::path& linkDir) {
                std::filesystem::create_directory(linkDir);
                ::chmod(linkDir.c_str(), 0700);
                return ::geteuid() == 0 && ::chown(linkDir.c_str(), 65534, 65534) == 0;
            } },
        UnusableDirectory { "path too long for a socket", LinkProblem::PathTooLong,
            [](const std::filesystem::path& runtime, const std::filesystem::path&) {
                // The runtime directory itself moves to a deep path.
                const std::filesystem::path deep = runtime / std::string(60, 'd') / std::string(60, 'e');
                std::filesystem::create_directories(deep);
                ::setenv("XDG_RUNTIME_DIR", deep.c_str(), 1);
                return true;
            } }));

TEST(WindowLinkServer, ASecondWindowSaysTheFirstAnswers)
{
    ServedWindow w;
    ASSERT_TRUE(w.server.publish());
    FakeWindow other;
    WindowLinkServer second(other, "CORVANE", "Corvane");
    EXPECT_FALSE(second.publish());
    EXPECT_EQ(second.publishProblem().problem, LinkProblem::WindowAlreadyAnswers);
    EXPECT_EQ(second.publishProblem().directory, w.dir.linkDir());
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

// Two windows publish at the same instant: the second tries while the first has bound its
// socket but does not listen on it yet. It must not take that socket for a dead one and
// replace it, which would leave the first listening on a removed path.
TEST(WindowLinkServer, TwoWindowsPublishingAtOnceLeaveOneLink)
{
    ServedWindow w;
    FakeWindow other;
    WindowLinkServer second(other, "CORVANE", "Corvane");
    bool secondTried = false;
    bool secondPublished = false;
    setBeforeListenHook([&] {
        if (secondTried)
            return;
        secondTried = true;
        secondPublished = second.publish();
    });
    const bool firstPublished = w.server.publish();
    setBeforeListenHook({});
    ASSERT_TRUE(secondTried);
    EXPECT_TRUE(firstPublished);
    EXPECT_FALSE(secondPublished);
    EXPECT_EQ(second.publishProblem().problem, LinkProblem::WindowAlreadyAnswers);
    // The socket on the path is the first window's.
    const bool clicked = whileServing([] {
        WindowLinkClient client;
        return client.findWindow("CORVANE", "Corvane") && client.click(3);
    });
    EXPECT_TRUE(clicked);
    EXPECT_EQ(w.window.clicks(), 1);
    EXPECT_EQ(other.clicks(), 0);
}

namespace {

// Turns the event loop until done() or the guard runs out (a guard against a hang only).
template <class Done> bool serveUntil(Done done)
{
    QDeadlineTimer guard(20000);
    while (!done() && !guard.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

}

// A window that found the link taken takes it as soon as the window that had it closes, and
// then answers in its place.
TEST(WindowLinkServer, ASecondWindowTakesTheLinkWhenTheFirstCloses)
{
    PrivateLinkDir dir;
    FakeWindow firstWindow, secondWindow;
    auto first = std::make_unique<WindowLinkServer>(firstWindow, "CORVANE", "Corvane");
    ASSERT_TRUE(first->publish());
    WindowLinkServer second(secondWindow, "CORVANE", "Corvane");
    int published = 0;
    QObject::connect(&second, &WindowLinkServer::published, [&] { ++published; });
    // Only the directory's change may wake it: the timer waits for an hour.
    second.publishWhenFree(std::chrono::hours(1));
    EXPECT_FALSE(second.isPublished());
    EXPECT_TRUE(second.isWaitingToPublish());
    EXPECT_EQ(second.publishProblem().problem, LinkProblem::WindowAlreadyAnswers);
    EXPECT_TRUE(windowStillAnswers());
    EXPECT_EQ(firstWindow.clicks(), 0);

    first.reset();
    EXPECT_TRUE(serveUntil([&] { return second.isPublished(); }));
    EXPECT_EQ(published, 1);
    EXPECT_FALSE(second.isWaitingToPublish());
    const bool clicked = whileServing([] {
        WindowLinkClient client;
        return client.findWindow("CORVANE", "Corvane") && client.click(3);
    });
    EXPECT_TRUE(clicked);
    EXPECT_EQ(secondWindow.clicks(), 1);
}

// A window that ended without removing its socket leaves nothing to watch in the directory:
// the timer's next try takes the link over.
TEST(WindowLinkServer, ASecondWindowTakesTheLinkOfAWindowThatDied)
{
    PrivateLinkDir dir;
    FakeWindow window;
    const std::optional<std::filesystem::path> path = socketPathFor("CORVANE", true);
    ASSERT_TRUE(path);
    // A live listener that the test then closes without removing its socket file.
    const int listener = listenOnSocket(*path);
    ASSERT_GE(listener, 0);
    WindowLinkServer server(window, "CORVANE", "Corvane");
    server.publishWhenFree(std::chrono::milliseconds(20));
    EXPECT_FALSE(server.isPublished());
    ::close(listener);
    EXPECT_TRUE(serveUntil([&] { return server.isPublished(); }));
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

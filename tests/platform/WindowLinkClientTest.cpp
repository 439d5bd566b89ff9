/*
 * Tests the client end of the window link and its socket helpers over a real Unix socket, with
 * ThreadWindow standing in for a window. ThreadWindow listens on the socket for the class, and one
 * thread takes the connections in turn; each one gets a fresh LinkSession that answers through a
 * FakeWindow until the peer closes or the session asks to close. A self-pipe lets the destructor
 * wake and stop that thread. Each test first creates a PrivateLinkDir, then checks client calls,
 * how failures disconnect, exact name matching, the modes of the directory and socket, stale
 * sockets, the lock file, and what the program starter reports.
 */
#include "LinkTestSupport.h"

#include "platform/WindowLinkClient.h"
#include "platform/WindowLinkSession.h"
#include "platform/WindowLinkSocket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>

using namespace winlink;
using linktest::FakeWindow;
using linktest::PrivateLinkDir;

namespace {

// A window end without Qt: one thread that accepts connections one after the other and
// runs each through a LinkSession over the fake window.
class ThreadWindow
{
public:
    // The thread is started last, because run reads m_listen and m_stop. When no path or listener
    // can be had, m_listen stays -1 and run returns at once.
    explicit ThreadWindow(std::string title = "Corvane")
        : m_title(std::move(title))
    {
        const auto path = socketPathFor("CORVANE", true);
        if (path) {
            m_path = *path;
            m_listen = listenOnSocket(m_path);
        }
        if (::pipe2(m_stop, O_CLOEXEC) != 0)
            m_stop[0] = m_stop[1] = -1;
        m_thread = std::thread([this] { run(); });
    }
    // The byte on the stop pipe wakes stopRequested, whether it waits on the listener or on a
    // client. The pipe is closed only after join, so the thread never polls a closed descriptor.
    ~ThreadWindow()
    {
        [[maybe_unused]] const ssize_t n = ::write(m_stop[1], "x", 1);
        m_thread.join();
        ::close(m_stop[0]);
        ::close(m_stop[1]);
        if (m_listen >= 0)
            ::close(m_listen);
    }
    bool listening() const { return m_listen >= 0; }
    const std::filesystem::path& path() const { return m_path; }

    FakeWindow window;

private:
    // Blocks with no timeout until fd or the stop pipe is readable. The result is true only for
    // the stop pipe, so a stop wins even when fd is ready as well.
    bool stopRequested(int fd)
    {
        pollfd p[2] = { { fd, POLLIN, 0 }, { m_stop[0], POLLIN, 0 } };
        ::poll(p, 2, -1);
        return (p[1].revents & POLLIN) != 0;
    }

    void run()
    {
        if (m_listen < 0)
            return;
        for (;;) {
            if (stopRequested(m_listen))
                return;
            const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            // A failed accept only goes back to waiting.
            if (fd < 0)
                continue;
            // A connection from another user is closed without a reply.
            if (!peerIsSameUser(fd)) {
                ::close(fd);
                continue;
            }
            // A new session for each connection, so no handshake state carries over from the
            // previous client.
            LinkSession session("CORVANE", m_title);
            // A frame bigger than this buffer, such as the 200000-byte text below, comes over
            // several recv calls, and each chunk goes to the session in turn.
            char buffer[4096];
            while (!session.closing()) {
                if (stopRequested(fd))
                    break;
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                // Zero means the client closed; a negative value is an error. Either one ends this
                // connection.
                if (n <= 0)
                    break;
                std::string out;
                session.receive(std::string_view(buffer, static_cast<std::size_t>(n)), out);
                // receive and dispatch both add their replies to out, and these go in one send;
                // MSG_NOSIGNAL keeps a peer that has gone from raising SIGPIPE.
                session.dispatch(window, out);
                ::send(fd, out.data(), out.size(), MSG_NOSIGNAL);
            }
            ::close(fd);
        }
    }

    std::string m_title;
    std::filesystem::path m_path;
    int m_listen = -1;
    int m_stop[2] = { -1, -1 };
    std::thread m_thread;
};

}

TEST(WindowLinkClient, DrivesAWindowOverARealSocket)
{
    PrivateLinkDir dir;
    ThreadWindow server;
    ASSERT_TRUE(server.listening());

    WindowLinkClient client;
    ASSERT_TRUE(client.findWindow("CORVANE", "Corvane"));
    EXPECT_TRUE(client.isConnected());
    const auto children = client.enumChildWindows();
    ASSERT_TRUE(children);
    // FakeWindow's children are 1, 2 and 3; clicking 3 writes "clicked 1" into 2, as checked
    // below.
    EXPECT_EQ(*children, (std::vector<WindowId> { 1, 2, 3 }));
    EXPECT_TRUE(client.setText(1, "\x82\xa0 B7"));
    EXPECT_EQ(client.getText(1, 0xFFFE), "\x82\xa0 B7");
    EXPECT_EQ(client.getText(1, 1), ""); // never half a character
    EXPECT_TRUE(client.click(3));
    EXPECT_EQ(client.getText(2, 0xFFFE), "clicked 1");
    // A large text crosses whole.
    const std::string big(200000, 'x');
    EXPECT_TRUE(client.setText(2, big));
    EXPECT_EQ(client.getText(2, big.size()), big);
    // getText cuts the reply to the maximum length asked for.
    EXPECT_EQ(client.getText(2, 10)->size(), 10u);
    EXPECT_EQ(server.window.clicks(), 1);
}

// A call on an unknown child fails and drops the connection, and later calls fail without
// connecting again. Because ThreadWindow then accepts the next connection, findWindow reconnects.
TEST(WindowLinkClient, AFailedCallLeavesTheClientDisconnected)
{
    PrivateLinkDir dir;
    ThreadWindow server;
    WindowLinkClient client;
    ASSERT_TRUE(client.findWindow("CORVANE", "Corvane"));
    EXPECT_FALSE(client.click(99));
    EXPECT_FALSE(client.isConnected());
    EXPECT_FALSE(client.getText(1, 10));
    // The window serves the next caller.
    ASSERT_TRUE(client.findWindow("CORVANE", "Corvane"));
    EXPECT_TRUE(client.click(3));
    client.disconnect();
    EXPECT_FALSE(client.isConnected());
    EXPECT_FALSE(client.enumChildWindows());
}

TEST(WindowLinkClient, FindsOnlyTheExactClassAndTitle)
{
    PrivateLinkDir dir;
    ThreadWindow server;
    WindowLinkClient client;
    // Matching is exact: a different case, a trailing blank, another class, a path in the class or
    // an empty class are all refused.
    EXPECT_FALSE(client.findWindow("CORVANE", "corvane"));
    EXPECT_FALSE(client.findWindow("CORVANE", "Corvane "));
    EXPECT_FALSE(client.findWindow("OTHER", "Corvane"));
    EXPECT_FALSE(client.findWindow("../CORVANE", "Corvane"));
    EXPECT_FALSE(client.findWindow("", "Corvane"));
    EXPECT_FALSE(client.isConnected());
    EXPECT_TRUE(client.findWindow("CORVANE", "Corvane"));
}

TEST(WindowLinkClient, NoWindowNoConnection)
{
    PrivateLinkDir dir;
    WindowLinkClient client;
    EXPECT_FALSE(client.findWindow("CORVANE", "Corvane"));
    // The client never creates the directory: only a window does.
    EXPECT_FALSE(std::filesystem::exists(dir.linkDir()));
}

TEST(WindowLinkSocket, TheDirectoryAndTheSocketArePrivate)
{
    PrivateLinkDir dir;
    ThreadWindow server;
    ASSERT_TRUE(server.listening());
    struct stat st
    {
    };
    ASSERT_EQ(::lstat(dir.linkDir().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The link directory must have mode 0700 and the socket 0600, and the socket is named after
    // the class with ".sock".
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::lstat(server.path().c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(server.path(), dir.linkDir() / "CORVANE.sock");
    // A second window of the class does not steal the link of a live one.
    EXPECT_LT(listenOnSocket(server.path()), 0);
}

TEST(WindowLinkSocket, UnsafeDirectoriesAreNeverUsed)
{
    PrivateLinkDir dir;
    // A symlink where the directory should be.
    const std::filesystem::path elsewhere = dir.path() / "elsewhere";
    std::filesystem::create_directory(elsewhere);
    std::filesystem::create_directory_symlink(elsewhere, dir.linkDir());
    // With a symbolic link where the directory should be, neither a window nor a socket path gets
    // a directory.
    EXPECT_FALSE(linkDirectory(true));
    EXPECT_FALSE(socketPathFor("CORVANE", true));
    std::filesystem::remove(dir.linkDir());

    // Our own directory left open to others is closed up when a window creates its socket;
    // a client does not use it as it is.
    ASSERT_EQ(::mkdir(dir.linkDir().c_str(), 0700), 0);
    ASSERT_EQ(::chmod(dir.linkDir().c_str(), 0777), 0);
    // A client refuses a directory open to others, while the window side, called with true, sets
    // it back to 0700.
    EXPECT_FALSE(linkDirectory(false));
    EXPECT_TRUE(linkDirectory(true));
    struct stat st
    {
    };
    ASSERT_EQ(::lstat(dir.linkDir().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// What a window that could not publish its link waits out, and what it gives up on.
TEST(WindowLinkSocket, OnlyProblemsThatMayPassAreWaitedOut)
{
    using winlink::LinkProblem;
    // These problems may clear up on their own, so a window waits them out. None, a bad class name
    // and a path too long stay as they are.
    for (const LinkProblem passes : { LinkProblem::WindowAlreadyAnswers, LinkProblem::DirectoryMissing,
             LinkProblem::CannotCreateDirectory, LinkProblem::NotADirectory, LinkProblem::SymbolicLink,
             LinkProblem::OtherOwner, LinkProblem::NotPrivate, LinkProblem::SocketFailed })
        EXPECT_TRUE(winlink::linkProblemMayPass(passes)) << static_cast<int>(passes);
    for (const LinkProblem stays : { LinkProblem::None, LinkProblem::BadClassName, LinkProblem::PathTooLong })
        EXPECT_FALSE(winlink::linkProblemMayPass(stays)) << static_cast<int>(stays);
}

TEST(WindowLinkSocket, AStaleSocketIsReplaced)
{
    PrivateLinkDir dir;
    const auto path = socketPathFor("CORVANE", true);
    ASSERT_TRUE(path);
    // The listener is closed but its socket file stays, so it looks like a window that died, and
    // the next listen replaces it.
    int fd = listenOnSocket(*path);
    ASSERT_GE(fd, 0);
    ::close(fd); // the window died without removing its socket
    fd = listenOnSocket(*path);
    EXPECT_GE(fd, 0);
    ::close(fd);
}

// The lock file that windows of a class publish under is opened only as a plain file of its
// own: a symbolic link in its place is neither followed nor created through.
TEST(WindowLinkSocket, ALockFileThatIsASymbolicLinkIsNotFollowed)
{
    PrivateLinkDir dir;
    const auto path = socketPathFor("CORVANE", true);
    ASSERT_TRUE(path);
    const std::filesystem::path elsewhere = dir.path() / "elsewhere";
    std::filesystem::create_symlink(elsewhere, dir.linkDir() / "CORVANE.lock");
    // Listening fails, and nothing is created at the link's target or at the socket path.
    EXPECT_LT(listenOnSocket(*path), 0);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(elsewhere)));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(*path)));
}

TEST(WindowLinkStarter, ReportsWhatItCouldNotStart)
{
    PrivateLinkDir dir;
    using std::chrono::milliseconds;
    // A relative path, a missing file and a directory cannot be started. /bin/true runs, but no
    // window answers within 50 ms.
    EXPECT_EQ(
        startProgramAndWait("relative/program", milliseconds(50), "CORVANE", "Corvane"), StartResult::CannotStart);
    EXPECT_EQ(
        startProgramAndWait(dir.path() / "missing", milliseconds(50), "CORVANE", "Corvane"), StartResult::CannotStart);
    EXPECT_EQ(startProgramAndWait(dir.path(), milliseconds(50), "CORVANE", "Corvane"), StartResult::CannotStart);
    // A program that runs but never opens a window.
    EXPECT_EQ(startProgramAndWait("/bin/true", milliseconds(50), "CORVANE", "Corvane"), StartResult::NotReady);
}

TEST(WindowLinkStarter, ReadyWhenTheWindowAlreadyAnswersAndMinimisesIt)
{
    PrivateLinkDir dir;
    ThreadWindow server;
    // The link already answers, so the start reports Ready and the window it found is minimised.
    EXPECT_EQ(
        startProgramAndWait("/bin/true", std::chrono::milliseconds(5000), "CORVANE", "Corvane"), StartResult::Ready);
    EXPECT_TRUE(server.window.minimized());
}

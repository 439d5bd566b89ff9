#include "chesttimer/WindowLinkMapWindow.h"
#include "platform/MapWindowName.h"
#include "platform/WindowLinkClient.h"
#include "platform/WindowLinkSocket.h"
#include "tests/chesttimer/MapProgramProcess.h"
#include "tests/platform/PrivateLinkDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace chesttimer;

namespace {

// A map window that takes connections and never answers, as a window stuck in long work.
class SilentWindow
{
public:
    SilentWindow()
    {
        const auto path = winlink::socketPathFor(winlink::MAP_WINDOW_CLASS, true);
        if (path)
            m_listen = winlink::listenOnSocket(*path);
    }
    ~SilentWindow()
    {
        for (const int fd : { m_peer, m_listen }) {
            if (fd >= 0)
                ::close(fd);
        }
    }
    SilentWindow(const SilentWindow&) = delete;
    SilentWindow& operator=(const SilentWindow&) = delete;

    bool ok() const { return m_listen >= 0; }
    // Waits (at most 10 s) for the caller and keeps the connection open without a word.
    bool acceptCaller()
    {
        pollfd p { m_listen, POLLIN, 0 };
        if (::poll(&p, 1, 10000) != 1)
            return false;
        m_peer = ::accept(m_listen, nullptr, nullptr);
        return m_peer >= 0;
    }

private:
    int m_listen = -1;
    int m_peer = -1;
};

}

// A stop request ends the exchange while it waits for the window's handshake, long before the
// link's own time limit would.
TEST(WindowLinkMapWindow, StopEndsTheWaitForASilentWindow)
{
    linktest::PrivateLinkDir links;
    ASSERT_TRUE(links.ok());
    SilentWindow window;
    ASSERT_TRUE(window.ok());
    WindowLinkMapWindow link(links.path() / "no-program-here");
    std::stop_source stop;
    std::thread stopper([&] {
        // The caller is connected and waits for the handshake reply now.
        EXPECT_TRUE(window.acceptCaller());
        stop.request_stop();
    });
    const auto begin = std::chrono::steady_clock::now();
    const ExchangeResult result = exchangeMap(link, "B7", "3CA2", stop.get_token());
    const auto waited = std::chrono::steady_clock::now() - begin;
    stopper.join();
    EXPECT_EQ(result.status, ExchangeStatus::Stopped);
    EXPECT_LT(waited, winlink::LINK_CONNECT_TIMEOUT / 2);
}

namespace {

// A stand-in corvane101 that notes its process id in a file and then sleeps: it runs, but
// never publishes a window.
class SleepingMapProgram
{
public:
    explicit SleepingMapProgram(const std::filesystem::path& directory)
        : m_directory(directory)
    {
        std::filesystem::create_directories(directory);
        std::ofstream script(directory / MAP_PROGRAM_NAME);
        script << "#!/bin/sh\necho $$ >> '" << startedFile().string() << "'\nexec sleep 120\n";
        script.close();
        std::filesystem::permissions(directory / MAP_PROGRAM_NAME, std::filesystem::perms::owner_all);
    }
    ~SleepingMapProgram()
    {
        for (const pid_t pid : started())
            stop(pid);
    }

    // The ids of every copy started so far.
    std::vector<pid_t> started() const
    {
        std::vector<pid_t> pids;
        std::ifstream in(startedFile());
        for (pid_t pid = 0; in >> pid;)
            pids.push_back(pid);
        return pids;
    }

    // Ends one copy (by its id) and waits until it is gone.
    static void stop(pid_t pid)
    {
        ::kill(pid, SIGKILL);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!maptest::processGone(pid) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

private:
    std::filesystem::path startedFile() const { return m_directory / "started"; }

    std::filesystem::path m_directory;
};

}

// A link directory that the map program cannot use (here a plain file where the directory
// should be): the corvane101 started on the first click runs but cannot be reached. Every click
// says so, naming the directory and what is wrong with it, and none starts a second copy while
// the first one runs.
TEST(WindowLinkMapWindow, UnreachableStartedProgramIsNotStartedAgain)
{
    linktest::PrivateLinkDir links;
    ASSERT_TRUE(links.ok());
    std::ofstream(links.linkDir()) << "not a directory";
    SleepingMapProgram program(links.path() / "bin");
    WindowLinkMapWindow link(links.path() / "bin");
    const std::string expected = "corvane101 は起動していますが、接続できません。" + links.linkDir().string()
        + " がディレクトリではなくファイルです。";

    for (int click = 0; click < 3; ++click) {
        const ExchangeResult result = exchangeMap(link, "B7", "3CA2");
        EXPECT_EQ(result.status, ExchangeStatus::ProgramUnreachable) << "click " << click;
        EXPECT_EQ(result.linkDirectory, links.linkDir().string());
        EXPECT_EQ(programUnreachableMessage(result.linkDirectory, result.linkProblem), expected);
    }
    EXPECT_EQ(program.started().size(), 1u);

    // Once it has ended, the next click starts corvane101 again.
    SleepingMapProgram::stop(program.started().front());
    EXPECT_EQ(exchangeMap(link, "B7", "3CA2").status, ExchangeStatus::ProgramUnreachable);
    EXPECT_EQ(program.started().size(), 2u);
}

#include "chesttimer/WindowLinkMapWindow.h"
#include "platform/MapWindowName.h"
#include "platform/WindowLinkClient.h"
#include "platform/WindowLinkSocket.h"
#include "tests/platform/PrivateLinkDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stop_token>
#include <thread>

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

#pragma once

#include "platform/WindowLinkSession.h"
#include "platform/WindowLinkSocket.h"
#include "platform/WindowLinkWire.h"
#include "tests/platform/PrivateLinkDir.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace linktest {

// The handshake a client opens with, for the map window's class and title.
inline winlink::Message helloMessage()
{
    winlink::Message m;
    m.type = winlink::MessageType::Hello;
    m.version = winlink::WIRE_VERSION;
    m.className = "CORVANE";
    m.title = "Corvane";
    return m;
}

// A window of three descendants: 1 and 2 hold texts, 3 is a button that writes the number
// of its clicks into 2. Thread-safe, so a test may look at it while a server thread works.
class FakeWindow : public winlink::WindowLinkTarget
{
public:
    bool busy() const override { return isBusy; }
    std::vector<winlink::WindowId> children() override { return { 1, 2, 3 }; }
    bool setText(winlink::WindowId window, std::string_view cp932) override
    {
        std::lock_guard lock(m_mutex);
        if (window < 1 || window > 2)
            return false;
        m_texts[window] = std::string(cp932);
        return true;
    }
    bool click(winlink::WindowId window) override
    {
        std::lock_guard lock(m_mutex);
        if (window != 3)
            return false;
        ++m_clicks;
        m_texts[2] = "clicked " + std::to_string(m_clicks);
        return true;
    }
    std::optional<std::string> text(winlink::WindowId window) override
    {
        std::lock_guard lock(m_mutex);
        if (window < 1 || window > 3)
            return std::nullopt;
        return m_texts[window];
    }
    void minimize() override
    {
        std::lock_guard lock(m_mutex);
        m_minimized = true;
    }

    int clicks() const
    {
        std::lock_guard lock(m_mutex);
        return m_clicks;
    }
    bool minimized() const
    {
        std::lock_guard lock(m_mutex);
        return m_minimized;
    }

    bool isBusy = false;

private:
    mutable std::mutex m_mutex;
    int m_clicks = 0;
    bool m_minimized = false;
    std::map<winlink::WindowId, std::string> m_texts;
};

// A raw peer that writes arbitrary bytes and reads what comes back: until the window closes
// the connection, or, with frames > 0, until that many whole frames have arrived.
struct RawExchange
{
    std::string received;
    bool closedByWindow = false;
};

inline std::size_t completeFrames(std::string_view bytes)
{
    std::size_t count = 0;
    winlink::FrameDecoder decoder;
    while (!bytes.empty() && decoder.feed(bytes) == winlink::FrameDecoder::Status::Frame)
        ++count;
    return count;
}

inline RawExchange rawExchange(const std::filesystem::path& socketPath, std::string_view bytes, std::size_t frames = 0)
{
    RawExchange result;
    const int fd = winlink::connectToSocket(socketPath);
    if (fd < 0)
        return result;
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0)
            break;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    char buffer[4096];
    // A guard against a hung window only; a healthy one answers at once.
    constexpr int GUARD_MS = 20000;
    while (frames == 0 || completeFrames(result.received) < frames) {
        pollfd p { fd, POLLIN, 0 };
        if (::poll(&p, 1, GUARD_MS) <= 0)
            break;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n == 0) {
            result.closedByWindow = true;
            break;
        }
        if (n < 0) {
            result.closedByWindow = errno == ECONNRESET;
            break;
        }
        result.received.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return result;
}

inline std::string lengthPrefix(std::uint32_t length)
{
    std::string s;
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>(length >> (8 * i)));
    return s;
}

}

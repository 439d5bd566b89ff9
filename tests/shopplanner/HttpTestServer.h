#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// A tiny HTTP server on 127.0.0.1 with a port the system picks, on threads of its own. Each
// connection reads one request head and then does what the test asked. Stopped and joined
// when it goes out of scope.
class HttpTestServer
{
public:
    enum class Mode
    {
        Respond, // writes the response and leaves the connection open
        RespondAndClose, // writes the response and closes
        Silent, // accepts and never answers
        Endless, // a 200 head without length, then body bytes for ever
        HostileChunked, // a chunked 200: one chunk of one byte, then a chunk size of 2^63-1 and endless bytes
    };

    explicit HttpTestServer(Mode mode = Mode::Respond, std::string response = {})
        : m_mode(mode)
        , m_response(std::move(response))
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::listen(m_listener, 16) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("test server cannot listen");
        m_port = ntohs(address.sin_port);
        m_acceptor = std::thread([this] { acceptLoop(); });
    }

    ~HttpTestServer()
    {
        m_stop = true;
        m_acceptor.join();
        for (std::thread& t : m_connections)
            t.join();
        ::close(m_listener);
    }

    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    int port() const { return m_port; }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    std::string pageUrl() const { return baseUrl() + "/wifilist.cgi"; }

    void set(Mode mode, std::string response = {})
    {
        const std::lock_guard lock(m_mutex);
        m_mode = mode;
        m_response = std::move(response);
    }

    // Every request head received, in order.
    std::vector<std::string> requests() const
    {
        const std::lock_guard lock(m_mutex);
        return m_requests;
    }

    // Body bytes written by the endless modes, over all connections.
    std::uint64_t bytesSent() const { return m_sent; }

private:
    // Waits for fd to become ready for events; false once the server stops or on an error.
    bool wait(int fd, short events)
    {
        while (!m_stop) {
            pollfd p { fd, events, 0 };
            const int n = ::poll(&p, 1, 20);
            if (n > 0)
                return (p.revents & (events | POLLHUP)) != 0 && (p.revents & POLLERR) == 0;
            if (n < 0)
                return false;
        }
        return false;
    }

    bool sendAll(int fd, const std::string& bytes)
    {
        std::size_t done = 0;
        while (done < bytes.size()) {
            if (!wait(fd, POLLOUT))
                return false;
            const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    // Holds the connection until the client closes it or the server stops.
    void waitForClose(int fd)
    {
        char buffer[4096];
        while (wait(fd, POLLIN)) {
            if (::recv(fd, buffer, sizeof buffer, 0) <= 0)
                return;
        }
    }

    void sendForever(int fd)
    {
        const std::string block(64 * 1024, 'x');
        while (sendAll(fd, block))
            m_sent += block.size();
    }

    void acceptLoop()
    {
        while (wait(m_listener, POLLIN)) {
            const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0)
                m_connections.emplace_back([this, fd] {
                    serve(fd);
                    ::close(fd);
                });
        }
    }

    void serve(int fd)
    {
        std::string head;
        char buffer[4096];
        while (head.find("\r\n\r\n") == std::string::npos) {
            if (!wait(fd, POLLIN))
                return;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            head.append(buffer, static_cast<std::size_t>(n));
        }
        Mode mode;
        std::string response;
        {
            const std::lock_guard lock(m_mutex);
            m_requests.push_back(head);
            mode = m_mode;
            response = m_response;
        }
        switch (mode) {
        case Mode::Respond:
            if (sendAll(fd, response))
                waitForClose(fd);
            break;
        case Mode::RespondAndClose:
            sendAll(fd, response);
            ::shutdown(fd, SHUT_WR);
            waitForClose(fd);
            break;
        case Mode::Silent:
            waitForClose(fd);
            break;
        case Mode::Endless:
            if (sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n"))
                sendForever(fd);
            break;
        case Mode::HostileChunked:
            if (sendAll(fd, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nA\r\n7fffffffffffffff\r\n"))
                sendForever(fd);
            break;
        }
    }

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop { false };
    std::atomic<std::uint64_t> m_sent { 0 };
    mutable std::mutex m_mutex;
    Mode m_mode;
    std::string m_response;
    std::vector<std::string> m_requests;
    std::thread m_acceptor;
    std::vector<std::thread> m_connections; // touched by the acceptor thread only, until the destructor
};

/*
 * Drives a window over a local stream socket: a connection, a version handshake, then one request
 * frame answered by exactly one reply frame per call. connectUntil finds the socket for the class,
 * sends Hello and checks the version in HelloReply. Each public call builds a Message and goes
 * through exchange, which sends with sendAll and reads with a fresh FrameDecoder until one whole
 * frame arrives. All waiting goes through waitFor against a deadline and the stop token, and a
 * failed exchange closes the descriptor, so the next call finds the client disconnected.
 * startProgramAndWait spawns the program detached and retries fresh clients until one completes
 * the handshake.
 */
#include "platform/WindowLinkClient.h"

#include "platform/WindowLinkSocket.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace winlink {
namespace {

    using Clock = std::chrono::steady_clock;

    // Milliseconds until the deadline as a poll timeout: 0 once it has passed, and capped at 10^9
    // so the count fits an int.
    int millisecondsLeft(Clock::time_point deadline)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        return static_cast<int>(std::clamp<long long>(left, 0, 1'000'000'000));
    }

    // Waits for events on fd until the deadline; a stop request ends the wait within
    // LINK_STOP_CHECK.
    bool waitFor(int fd, short events, Clock::time_point deadline, const std::stop_token& stop)
    {
        // With a stop token that can be signalled, poll runs in slices of LINK_STOP_CHECK so a
        // stop request is seen between slices; without one, -1 means a single poll for the whole
        // time left.
        const int slice = stop.stop_possible() ? static_cast<int>(LINK_STOP_CHECK.count()) : -1;
        for (;;) {
            if (stop.stop_requested())
                return false;
            const int left = millisecondsLeft(deadline);
            pollfd p { fd, events, 0 };
            const int rc = ::poll(&p, 1, slice >= 0 ? std::min(left, slice) : left);
            if (rc > 0)
                return true;
            // A slice ran out but the deadline did not: with 1000 ms left and a 100 ms slice, poll
            // again; when 80 ms are left, the 80 ms poll ends the wait on its own.
            if (rc == 0 && left > slice && slice >= 0)
                continue;
            // A real timeout or a poll error ends the wait; an interrupted poll (EINTR) is
            // repeated with the time left recomputed.
            if (rc == 0 || errno != EINTR)
                return false;
        }
    }

    // What the children of spawnDetached report through its pipe, one record per write.
    struct SpawnReport
    {
        std::int32_t kind; // SPAWN_PID or SPAWN_ERROR
        std::int32_t value; // the program's process id, or errno
    };
    constexpr std::int32_t SPAWN_PID = 0;
    constexpr std::int32_t SPAWN_ERROR = 1;

    // Starts program detached: the intermediate child starts a session and forks the
    // program, so the program is adopted by init and never becomes our zombie. The
    // intermediate child reports the program's id and the program whether execve failed,
    // through a close-on-exec pipe. Returns the program's id, or -1 when it did not start.
    pid_t spawnDetached(const std::filesystem::path& program)
    {
        // execve needs writable char pointers, so the path is copied into a local string whose
        // buffer argv points at; the path is the program's only argument, as argv[0].
        std::string path = program.native();
        char* argv[] = { path.data(), nullptr };
        int status[2];
        // O_CLOEXEC makes a successful execve close the program's write end, so the reading loop
        // below ends once every writer has exited or exec'd.
        if (::pipe2(status, O_CLOEXEC) != 0)
            return -1;
        const pid_t child = ::fork();
        if (child < 0) {
            ::close(status[0]);
            ::close(status[1]);
            return -1;
        }
        if (child == 0) {
            // Only async-signal-safe calls from here on.
            ::close(status[0]);
            ::setsid();
            // The second fork comes after setsid, so the program runs in the new session and, once
            // the intermediate child exits, is no child of this process.
            const pid_t grandchild = ::fork();
            if (grandchild == 0) {
                // The program starts with an empty signal mask and the default SIGPIPE handling,
                // not whatever the caller had set up.
                sigset_t none;
                sigemptyset(&none);
                ::sigprocmask(SIG_SETMASK, &none, nullptr);
                ::signal(SIGPIPE, SIG_DFL);
                // Keep nothing of the caller's open files but the standard three.
                if (status[1] > 3)
                    ::close_range(3, static_cast<unsigned>(status[1]) - 1, 0);
                ::close_range(static_cast<unsigned>(status[1]) + 1, ~0U, 0);
                ::execve(path.c_str(), argv, environ);
            }
            // The intermediate child reports the grandchild's id and exits at once; the parent's
            // waitpid reaps it.
            if (grandchild > 0) {
                const SpawnReport started { SPAWN_PID, static_cast<std::int32_t>(grandchild) };
                [[maybe_unused]] const ssize_t n = ::write(status[1], &started, sizeof started);
                ::_exit(0);
            }
            // The fork or the execve failed: tell the caller why.
            const SpawnReport failed { SPAWN_ERROR, errno };
            [[maybe_unused]] const ssize_t n = ::write(status[1], &failed, sizeof failed);
            ::_exit(127);
        }
        ::close(status[1]);
        int childStatus = 0;
        // Reaps the intermediate child, retrying when a signal interrupts waitpid.
        while (::waitpid(child, &childStatus, 0) < 0 && errno == EINTR) { }
        // Records are smaller than PIPE_BUF, so each arrives whole; the pipe ends when the
        // program's execve closes its copy.
        pid_t started = -1;
        bool failed = false;
        // Reads records until end of pipe or a short read. An error record wins over the id: if
        // the intermediate child reported 4321 and the program's execve then failed with ENOENT,
        // the result is -1.
        for (;;) {
            SpawnReport report {};
            const ssize_t n = ::read(status[0], &report, sizeof report);
            if (n < 0 && errno == EINTR)
                continue;
            if (n != static_cast<ssize_t>(sizeof report))
                break;
            if (report.kind == SPAWN_PID)
                started = static_cast<pid_t>(report.value);
            else
                failed = true;
        }
        ::close(status[0]);
        return failed ? -1 : started;
    }

}

WindowLinkClient::~WindowLinkClient() { disconnect(); }

bool WindowLinkClient::isConnected() const { return m_fd >= 0; }

// Calling it twice is harmless: the second call finds m_fd at -1 and closes nothing.
void WindowLinkClient::disconnect()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

// Uses the default connect timeout, counted from now.
bool WindowLinkClient::findWindow(std::string_view className, std::string_view title)
{
    return connectUntil(className, title, Clock::now() + LINK_CONNECT_TIMEOUT);
}

bool WindowLinkClient::connectUntil(std::string_view className, std::string_view title, Clock::time_point deadline)
{
    // Drops any earlier connection first, so one client can be reused for another window.
    disconnect();
    // An overlong title is refused before any socket work.
    if (title.size() > WIRE_MAX_NAME)
        return false;
    // false: a client never creates the link directory, it only looks up an existing one.
    const std::optional<std::filesystem::path> path = socketPathFor(className, false);
    if (!path)
        return false;
    m_fd = connectToSocket(*path);
    if (m_fd < 0)
        return false;
    Message hello;
    hello.type = MessageType::Hello;
    hello.version = WIRE_VERSION;
    hello.className = std::string(className);
    hello.title = std::string(title);
    // exchange already disconnects on a missing or wrongly typed reply; a version mismatch has to
    // disconnect here.
    const std::optional<Message> reply = exchange(hello, MessageType::HelloReply, deadline);
    if (!reply || reply->version != WIRE_VERSION) {
        disconnect();
        return false;
    }
    return true;
}

bool WindowLinkClient::sendAll(std::string_view bytes, Clock::time_point deadline)
{
    // Waits for the socket to be writable, then sends without blocking; a partial send advances
    // the view, and EAGAIN goes back to waiting until the deadline.
    while (!bytes.empty()) {
        if (!waitFor(m_fd, POLLOUT, deadline, m_stop))
            return false;
        // MSG_NOSIGNAL turns a peer that has gone away into an EPIPE error instead of a SIGPIPE
        // that would end the process.
        const ssize_t n = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::optional<Message> WindowLinkClient::exchange(
    const Message& request, MessageType expected, Clock::time_point deadline)
{
    if (m_fd < 0)
        return std::nullopt;
    // After a failed send the stream is in an unknown state, so the connection is dropped.
    if (!sendAll(encodeFrame(request), deadline)) {
        disconnect();
        return std::nullopt;
    }
    // A fresh decoder per call: no reply spans two calls.
    FrameDecoder decoder;
    char buffer[16384];
    for (;;) {
        if (!waitFor(m_fd, POLLIN, deadline, m_stop))
            break;
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        // recv returning 0 means the window closed the connection; that and any error other than a
        // retryable one fall through to disconnect.
        if (n <= 0)
            break;
        std::string_view data(buffer, static_cast<std::size_t>(n));
        const FrameDecoder::Status status = decoder.feed(data);
        if (status == FrameDecoder::Status::NeedMore)
            continue;
        // The window answers one frame per request; anything else is a broken peer.
        if (status != FrameDecoder::Status::Frame || !data.empty())
            break;
        // A reply that decodes with an error, or whose type is not the expected one (an Error
        // message from the window, say), also fails the call.
        DecodedMessage reply = decodeMessage(decoder.type(), decoder.body());
        if (reply.error != LinkError::None || reply.message.type != expected)
            break;
        return std::move(reply.message);
    }
    // Every way out of the loop except a good reply ends here, so the next call finds the client
    // disconnected.
    disconnect();
    return std::nullopt;
}

std::optional<std::vector<WindowId>> WindowLinkClient::enumChildWindows()
{
    Message request;
    request.type = MessageType::EnumChildren;
    // Each request gets its own LINK_CALL_TIMEOUT from the moment it is made.
    std::optional<Message> reply = exchange(request, MessageType::Children, Clock::now() + LINK_CALL_TIMEOUT);
    if (!reply)
        return std::nullopt;
    return std::move(reply->windows);
}

bool WindowLinkClient::setText(WindowId window, std::string_view cp932)
{
    // Text over WIRE_MAX_TEXT is refused without sending, and disconnects as a failed exchange
    // would.
    if (cp932.size() > WIRE_MAX_TEXT) {
        disconnect();
        return false;
    }
    Message request;
    request.type = MessageType::SetText;
    request.window = window;
    request.text = std::string(cp932);
    return exchange(request, MessageType::Done, Clock::now() + LINK_CALL_TIMEOUT).has_value();
}

bool WindowLinkClient::click(WindowId window)
{
    Message request;
    request.type = MessageType::Click;
    request.window = window;
    return exchange(request, MessageType::Done, Clock::now() + LINK_CALL_TIMEOUT).has_value();
}

std::optional<std::string> WindowLinkClient::getText(WindowId window, std::size_t maxLength)
{
    Message request;
    request.type = MessageType::GetText;
    request.window = window;
    // The limit is clamped to WIRE_MAX_TEXT before narrowing to 32 bits, so a caller passing
    // SIZE_MAX asks for WIRE_MAX_TEXT bytes.
    request.maxLength = static_cast<std::uint32_t>(std::min<std::size_t>(maxLength, WIRE_MAX_TEXT));
    std::optional<Message> reply = exchange(request, MessageType::Text, Clock::now() + LINK_CALL_TIMEOUT);
    if (!reply)
        return std::nullopt;
    return std::move(reply->text);
}

bool WindowLinkClient::minimize()
{
    Message request;
    request.type = MessageType::Minimize;
    return exchange(request, MessageType::Done, Clock::now() + LINK_CALL_TIMEOUT).has_value();
}

StartResult startProgramAndWait(const std::filesystem::path& program, std::chrono::milliseconds wait,
    std::string_view className, std::string_view title, std::stop_token stop, pid_t* startedPid)
{
    // Only an absolute path is started; a relative one gives pid -1 and CannotStart without
    // forking.
    const pid_t pid = program.is_absolute() ? spawnDetached(program) : -1;
    // The pid is handed back whatever the outcome, -1 when nothing started.
    if (startedPid != nullptr)
        *startedPid = pid;
    if (pid < 0)
        return StartResult::CannotStart;
    const auto deadline = Clock::now() + wait;
    // A window that is starting needs a moment for the handshake once its socket exists.
    constexpr auto HANDSHAKE_GRACE = std::chrono::milliseconds(250);
    for (;;) {
        // A fresh client per attempt, so a failed handshake leaves nothing behind.
        WindowLinkClient client;
        client.setStopToken(stop);
        // Each attempt may wait at least HANDSHAKE_GRACE, even when the overall deadline is nearer
        // or already past, so a window whose socket has just appeared can still finish the
        // handshake.
        if (client.connectUntil(className, title, std::max(deadline, Clock::now() + HANDSHAKE_GRACE))) {
            // The result of minimize is ignored: the window answered, which is what Ready means.
            client.minimize();
            return StartResult::Ready;
        }
        if (Clock::now() >= deadline || stop.stop_requested())
            return StartResult::NotReady;
        // A short pause between attempts keeps the loop from spinning while the program creates
        // its socket.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}

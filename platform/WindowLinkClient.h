#pragma once

#include "platform/WindowLinkWire.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

// The calling side of the window link: what another program uses to drive the map window
// as one drives a window by its messages. Plain C++ over POSIX local sockets.
namespace winlink {

// Every call gives up after this long without an answer (a busy window, say one that is
// rebuilding its database, answers only when it is free).
inline constexpr std::chrono::seconds LINK_CALL_TIMEOUT { 60 };
// Finding a window gives up after this long without a handshake.
inline constexpr std::chrono::seconds LINK_CONNECT_TIMEOUT { 5 };
// How often a waiting call looks at its stop token.
inline constexpr std::chrono::milliseconds LINK_STOP_CHECK { 20 };

enum class StartResult
{
    Ready,
    CannotStart,
    NotReady
};

class WindowLinkClient
{
public:
    WindowLinkClient() = default;
    ~WindowLinkClient();
    WindowLinkClient(const WindowLinkClient&) = delete;
    WindowLinkClient& operator=(const WindowLinkClient&) = delete;

    // FindWindowA: connect to this user's top-level window published under class and title.
    // false when there is none (or it does not answer the version handshake).
    bool findWindow(std::string_view className, std::string_view title);
    bool isConnected() const;
    void disconnect();
    // Every later wait of this client also ends, as a failure, once stop is requested (checked
    // at least every LINK_STOP_CHECK), so that a worker thread running the calls can be joined.
    void setStopToken(std::stop_token stop) { m_stop = std::move(stop); }
    // EnumChildWindows: every descendant in window order (0 the query dialog, 1 the rank box,
    // 2 the seed box, 3 the report box, 4 the compute button, then the rest). nullopt on failure.
    std::optional<std::vector<WindowId>> enumChildWindows();
    // WM_SETTEXT with CP932 bytes; returns after the window has set the text.
    bool setText(WindowId window, std::string_view cp932);
    // BM_CLICK, synchronous: returns after the click has been handled completely
    // (for the compute button: the map and its report are computed and in the report box).
    bool click(WindowId window);
    // WM_GETTEXT: at most maxLength bytes of the window's text (CP932). nullopt on failure.
    std::optional<std::string> getText(WindowId window, std::size_t maxLength);

private:
    using Clock = std::chrono::steady_clock;

    friend StartResult startProgramAndWait(const std::filesystem::path& program, std::chrono::milliseconds wait,
        std::string_view className, std::string_view title, std::stop_token stop, pid_t* startedPid);

    bool connectUntil(std::string_view className, std::string_view title, Clock::time_point deadline);
    // Sends request and reads one reply of the expected type; any failure disconnects.
    std::optional<Message> exchange(const Message& request, MessageType expected, Clock::time_point deadline);
    bool sendAll(std::string_view bytes, Clock::time_point deadline);
    bool minimize();

    int m_fd = -1;
    std::stop_token m_stop;
};

// CreateProcessA + WaitForInputIdle: start `program` (an absolute path; no shell, no arguments),
// minimised, and wait at most `wait` until its window (className, title) answers.
// The program is started detached (in a session of its own; it outlives the caller and is
// never left as a zombie). Being minimised cannot travel on a command line, so the starter
// asks the window over the link to minimise itself as soon as it answers. The wait ends early
// (NotReady) once stop is requested; startedPid, when given, receives the started process's id
// (-1 when none was started).
StartResult startProgramAndWait(const std::filesystem::path& program, std::chrono::milliseconds wait,
    std::string_view className, std::string_view title, std::stop_token stop = {}, pid_t* startedPid = nullptr);

}

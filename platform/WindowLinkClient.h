#pragma once

#include "platform/WindowLinkWire.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The calling side of the window link: what another program uses to drive the map window
// as one drives a window by its messages. Plain C++ over POSIX local sockets.
namespace winlink {

// Every call gives up after this long without an answer (a busy window, say one that is
// rebuilding its database, answers only when it is free).
inline constexpr std::chrono::seconds LINK_CALL_TIMEOUT { 60 };
// Finding a window gives up after this long without a handshake.
inline constexpr std::chrono::seconds LINK_CONNECT_TIMEOUT { 5 };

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

    // Connects to this user's top-level window published under class and title. False when
    // there is none (or it does not answer the version handshake).
    [[nodiscard]] bool findWindow(std::string_view className, std::string_view title);
    bool isConnected() const;
    void disconnect();
    // Lists every descendant of the window in window order (0 the query dialog, 1 the rank box,
    // 2 the seed box, 3 the report box, 4 the compute button, then the rest). nullopt on failure.
    [[nodiscard]] std::optional<std::vector<WindowId>> enumChildWindows();
    // Sets the text of a descendant to these CP932 bytes; returns after the window has set it.
    [[nodiscard]] bool setText(WindowId window, std::string_view cp932);
    // Clicks a button of the window; returns after the click has been handled completely
    // (for the compute button: the map and its report are computed and in the report box).
    [[nodiscard]] bool click(WindowId window);
    // At most maxLength bytes of a descendant's text (CP932), never splitting a double-byte
    // character. nullopt on failure.
    [[nodiscard]] std::optional<std::string> getText(WindowId window, std::size_t maxLength);

private:
    using Clock = std::chrono::steady_clock;

    friend StartResult startProgramAndWait(const std::filesystem::path& program, std::chrono::milliseconds wait,
        std::string_view className, std::string_view title);

    [[nodiscard]] bool connectUntil(std::string_view className, std::string_view title, Clock::time_point deadline);
    // Sends request and reads one reply of the expected type; any failure disconnects.
    [[nodiscard]] std::optional<Message> exchange(
        const Message& request, MessageType expected, Clock::time_point deadline);
    [[nodiscard]] bool sendAll(std::string_view bytes, Clock::time_point deadline);
    bool minimize();

    int m_fd = -1;
};

// Starts `program` (an absolute path; no shell, no arguments) minimised and waits at most
// `wait` until its window (className, title) answers the link.
// The program is started detached (in a session of its own; it outlives the caller and is
// never left as a zombie). Being minimised cannot travel on a command line, so the starter
// asks the window over the link to minimise itself as soon as it answers.
[[nodiscard]] StartResult startProgramAndWait(const std::filesystem::path& program, std::chrono::milliseconds wait,
    std::string_view className, std::string_view title);

}

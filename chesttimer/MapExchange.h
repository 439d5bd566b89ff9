#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

// Getting the map report of one key from the map window of corvane101: find (or start) the
// window, type the key into its rank and seed boxes, press its compute button and copy its
// report box. The window system is reached through MapWindowLink, so that the sequence runs
// (and is tested) without one. The exchange blocks while the map window works; the chest
// timer runs it off its window thread and can stop it.
namespace chesttimer {

inline constexpr std::string_view MAP_PROGRAM_NAME = "corvane101";
inline constexpr std::chrono::milliseconds MAP_PROGRAM_START_WAIT { 1000 };
// The report box is read into a buffer of 0xFFFE characters including the terminating zero.
inline constexpr std::size_t MAP_REPORT_BUFFER = 0xFFFE;
inline constexpr std::size_t MAP_REPORT_MAX_LENGTH = MAP_REPORT_BUFFER - 1;

// Messages of the exchange (UTF-8).
inline constexpr std::string_view CANNOT_START_MESSAGE = "corvane101 が起動できません。";
inline constexpr std::string_view WINDOW_NOT_FOUND_MESSAGE
    = "corvane101 を起動しましたが、そのウィンドウが見つかりません。もう一度「生成」を押してください。";
inline constexpr std::string_view LINK_FAILED_MESSAGE = "corvane101 との通信に失敗しました。";
// A corvane101 started by the chest timer runs, but its window cannot be reached through the
// link directory (UTF-8 directory name; UTF-8 message). With linkProblem (what is wrong with
// the directory, naming it) the message says that instead of asking to check the directory.
std::string programUnreachableMessage(std::string_view linkDirectory, std::string_view linkProblem = {});

// Descendants of the map window, in window order: 0 the query dialog, 1 the rank box, 2 the
// seed box, 3 the report box, 4 the compute button.
using LinkWindowId = std::uint32_t;

class MapWindowLink
{
public:
    virtual ~MapWindowLink() = default;

    enum class StartResult
    {
        Ready,
        CannotStart,
        NotReady,
    };

    // Connects to the top-level window of the map window's class and title (MapWindowName.h);
    // false when none.
    [[nodiscard]] virtual bool findWindow() = 0;
    // Starts corvane101 from the chest timer's own directory, minimised, and waits at most
    // `wait` for its window.
    [[nodiscard]] virtual StartResult startProgram(std::chrono::milliseconds wait) = 0;
    [[nodiscard]] virtual std::optional<std::vector<LinkWindowId>> enumChildWindows() = 0;
    [[nodiscard]] virtual bool setText(LinkWindowId window, std::string_view cp932) = 0;
    // Returns after the click has been handled completely.
    [[nodiscard]] virtual bool click(LinkWindowId window) = 0;
    [[nodiscard]] virtual std::optional<std::string> getText(LinkWindowId window, std::size_t maxLength) = 0;
    // From now on, every wait of the link ends as a failure soon after stop is requested.
    virtual void watchStop(std::stop_token stop) { static_cast<void>(stop); }
    // Whether a corvane101 that this link started is still running; while it is, no second one
    // is started, even when its window cannot be found.
    [[nodiscard]] virtual bool startedProgramRunning() { return false; }
    // Where the map window publishes itself, for the user (UTF-8).
    [[nodiscard]] virtual std::string linkDirectory() const { return {}; }
    // Why the map window cannot publish itself in that directory, for the user (UTF-8, naming
    // the directory and the reason); empty when the directory can be used.
    [[nodiscard]] virtual std::string linkDirectoryProblem() { return {}; }
};

enum class ExchangeStatus
{
    // report holds the text of the report box (the map report or the rank message).
    Received,
    // corvane101 could not be started.
    CannotStart,
    // corvane101 was started but its window is still not there.
    WindowNotFound,
    // The window answered, but a call failed or the report box was not met.
    LinkFailed,
    // The exchange was stopped from outside (the chest timer is closing).
    Stopped,
    // The corvane101 started earlier still runs, but its window cannot be found; or the one
    // started now cannot publish its window because the link directory cannot be used.
    ProgramUnreachable,
};

struct ExchangeResult
{
    ExchangeStatus status = ExchangeStatus::LinkFailed;
    std::string report; // Shift_JIS, up to its first zero byte
    std::string linkDirectory; // with ProgramUnreachable: where the window was looked for (UTF-8)
    std::string linkProblem; // with ProgramUnreachable: what is wrong with it, when known (UTF-8)
};

// The whole exchange for one key. The rank and seed texts are sent as typed (Shift_JIS). Once
// stop is requested the exchange sends nothing more and ends as Stopped.
[[nodiscard]] ExchangeResult exchangeMap(
    MapWindowLink& link, std::string_view rankText, std::string_view seedText, std::stop_token stop = {});

}

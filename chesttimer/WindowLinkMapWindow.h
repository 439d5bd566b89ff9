#pragma once

#include "chesttimer/MapExchange.h"
#include "platform/WindowLinkClient.h"

#include <filesystem>

// The map window reached through the window link: corvane101's window, found by its class and
// title, and the program itself started from a given directory when the window is not there.
// The program it started is followed (by a process file descriptor) for as long as it runs.
class WindowLinkMapWindow : public chesttimer::MapWindowLink
{
public:
    // programDirectory: where corvane101 lives (the chest timer's own directory).
    explicit WindowLinkMapWindow(const std::filesystem::path& programDirectory);
    ~WindowLinkMapWindow() override;
    WindowLinkMapWindow(const WindowLinkMapWindow&) = delete;
    WindowLinkMapWindow& operator=(const WindowLinkMapWindow&) = delete;

    bool findWindow() override;
    StartResult startProgram(std::chrono::milliseconds wait) override;
    std::optional<std::vector<chesttimer::LinkWindowId>> enumChildWindows() override;
    bool setText(chesttimer::LinkWindowId window, std::string_view cp932) override;
    bool click(chesttimer::LinkWindowId window) override;
    std::optional<std::string> getText(chesttimer::LinkWindowId window, std::size_t maxLength) override;
    void watchStop(std::stop_token stop) override;
    bool startedProgramRunning() override;
    std::string linkDirectory() const override;
    std::string linkDirectoryProblem() override;

private:
    void forgetStartedProgram();

    std::filesystem::path m_program;
    winlink::WindowLinkClient m_client;
    std::stop_token m_stop;
    // A process file descriptor of the corvane101 started last; -1 when none is followed.
    int m_started = -1;
};

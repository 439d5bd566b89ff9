#pragma once

#include "chesttimer/MapExchange.h"
#include "platform/WindowLinkClient.h"

#include <filesystem>

// The map window reached through the window link: corvane101's window, found by its class and
// title, and the program itself started from a given directory when the window is not there.
class WindowLinkMapWindow : public chesttimer::MapWindowLink
{
public:
    // programDirectory: where corvane101 lives (the chest timer's own directory).
    explicit WindowLinkMapWindow(std::filesystem::path programDirectory);

    bool findWindow() override;
    StartResult startProgram(std::chrono::milliseconds wait) override;
    std::optional<std::vector<chesttimer::LinkWindowId>> enumChildWindows() override;
    bool setText(chesttimer::LinkWindowId window, std::string_view cp932) override;
    bool click(chesttimer::LinkWindowId window) override;
    std::optional<std::string> getText(chesttimer::LinkWindowId window, std::size_t maxLength) override;
    void watchStop(std::stop_token stop) override;

private:
    std::filesystem::path m_program;
    winlink::WindowLinkClient m_client;
    std::stop_token m_stop;
};

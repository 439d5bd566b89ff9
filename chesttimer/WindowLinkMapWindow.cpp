#include "chesttimer/WindowLinkMapWindow.h"

#include "platform/MapWindowName.h"

using chesttimer::LinkWindowId;

WindowLinkMapWindow::WindowLinkMapWindow(std::filesystem::path programDirectory)
    : m_program(std::move(programDirectory) / chesttimer::MAP_PROGRAM_NAME)
{
}

bool WindowLinkMapWindow::findWindow()
{
    // Every exchange looks the window up afresh: the program may have been closed and started
    // again since the last one.
    m_client.disconnect();
    return m_client.findWindow(winlink::MAP_WINDOW_CLASS, winlink::MAP_WINDOW_TITLE);
}

chesttimer::MapWindowLink::StartResult WindowLinkMapWindow::startProgram(std::chrono::milliseconds wait)
{
    switch (
        winlink::startProgramAndWait(m_program, wait, winlink::MAP_WINDOW_CLASS, winlink::MAP_WINDOW_TITLE, m_stop)) {
    case winlink::StartResult::Ready:
        return StartResult::Ready;
    case winlink::StartResult::NotReady:
        return StartResult::NotReady;
    case winlink::StartResult::CannotStart:
        break;
    }
    return StartResult::CannotStart;
}

std::optional<std::vector<LinkWindowId>> WindowLinkMapWindow::enumChildWindows() { return m_client.enumChildWindows(); }

bool WindowLinkMapWindow::setText(LinkWindowId window, std::string_view cp932)
{
    return m_client.setText(window, cp932);
}

bool WindowLinkMapWindow::click(LinkWindowId window) { return m_client.click(window); }

std::optional<std::string> WindowLinkMapWindow::getText(LinkWindowId window, std::size_t maxLength)
{
    return m_client.getText(window, maxLength);
}

void WindowLinkMapWindow::watchStop(std::stop_token stop)
{
    m_stop = stop;
    m_client.setStopToken(std::move(stop));
}

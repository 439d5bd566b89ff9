#include "chesttimer/WindowLinkMapWindow.h"

#include "platform/MapWindowName.h"
#include "platform/TextCodec.h"
#include "platform/WindowLinkSocket.h"

#include <cstring>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

using chesttimer::LinkWindowId;

WindowLinkMapWindow::WindowLinkMapWindow(const std::filesystem::path& programDirectory)
    : m_program(programDirectory / chesttimer::MAP_PROGRAM_NAME)
{
}

WindowLinkMapWindow::~WindowLinkMapWindow() { forgetStartedProgram(); }

void WindowLinkMapWindow::forgetStartedProgram()
{
    if (m_started >= 0)
        ::close(m_started);
    m_started = -1;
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
    pid_t pid = -1;
    const winlink::StartResult started = winlink::startProgramAndWait(
        m_program, wait, winlink::MAP_WINDOW_CLASS, winlink::MAP_WINDOW_TITLE, m_stop, &pid);
    if (pid > 0) {
        // The descriptor stays with this process even after the program has ended, so that a
        // reused process id is never taken for it.
        forgetStartedProgram();
        m_started = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    }
    switch (started) {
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

bool WindowLinkMapWindow::startedProgramRunning()
{
    if (m_started < 0)
        return false;
    // The descriptor becomes readable when the program has ended.
    pollfd p { m_started, POLLIN, 0 };
    if (::poll(&p, 1, 0) == 0)
        return true;
    forgetStartedProgram();
    return false;
}

std::string WindowLinkMapWindow::linkDirectory() const { return winlink::linkDirectoryPath().string(); }

std::string WindowLinkMapWindow::linkDirectoryProblem()
{
    // The check corvane101 makes when it publishes its window, directory making included (as
    // corvane101 would make it, private to the user), so that only what it cannot mend counts.
    const winlink::LinkCheck check = winlink::checkSocketPath(winlink::MAP_WINDOW_CLASS, true);
    if (check.ok())
        return {};
    std::string reason = check.error != 0 ? std::string(std::strerror(check.error)) : std::string();
    // The system's text is in the locale's encoding; one that is not UTF-8 is named by number.
    if (!codec::isValidUtf8(reason))
        reason = "errno " + std::to_string(check.error);
    return winlink::linkProblemSentence(check, reason);
}

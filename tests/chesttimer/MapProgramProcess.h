#pragma once

#include "chesttimer/MapExchange.h"
#include "platform/MapWindowName.h"
#include "platform/WindowLinkSocket.h"
#include "tests/platform/PrivateLinkDir.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include <csignal>
#include <fstream>
#include <sys/socket.h>
#include <unistd.h>

// Helpers for tests and benchmarks that run the real corvane101 over the window link.
namespace maptest {

// The process that answers on the map window's link socket (of the current link directory).
inline std::optional<pid_t> mapWindowProcess()
{
    const auto path = winlink::socketPathFor(winlink::MAP_WINDOW_CLASS, false);
    if (!path)
        return std::nullopt;
    const int fd = winlink::connectToSocket(*path);
    if (fd < 0)
        return std::nullopt;
    ucred cred {};
    socklen_t size = sizeof cred;
    const bool ok = ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0;
    ::close(fd);
    if (!ok || cred.pid <= 0)
        return std::nullopt;
    return cred.pid;
}

inline bool processGone(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    if (!stat)
        return true;
    std::string field;
    std::string name;
    std::string state;
    stat >> field >> name >> state;
    return state == "Z" || state == "X";
}

// Stops the map window process of the current link directory, if any, and waits until it is
// gone. Only that process is signalled, by its id.
inline void stopMapWindowProcess()
{
    const std::optional<pid_t> pid = mapWindowProcess();
    if (!pid)
        return;
    ::kill(*pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!processGone(*pid) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!processGone(*pid))
        ::kill(*pid, SIGKILL);
    while (!processGone(*pid) && std::chrono::steady_clock::now() < deadline + std::chrono::seconds(5))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

}

#include "gamerng/GameRng.h"
#include "mapgen/TreasureMap.h"
#include "platform/WindowLinkClient.h"
#include "platform/WindowLinkSocket.h"

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

// The chest timer's round trip to the real corvane101: rank and seed into the dialog, a
// click on the compute button (generation and report inside the click), the report back.
namespace {

// One corvane101 for the whole run, headless, in a link directory of its own.
class Corvane101
{
public:
    Corvane101()
    {
        char name[] = "/tmp/winlink-bench-XXXXXX";
        if (::mkdtemp(name) == nullptr)
            return;
        m_dir = name;
        ::setenv("XDG_RUNTIME_DIR", name, 1);
        if (std::getenv("QT_QPA_PLATFORM") == nullptr)
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        if (winlink::startProgramAndWait(CORVANE101_PATH, std::chrono::seconds(30), "CORVANE", "Corvane")
            != winlink::StartResult::Ready)
            return;
        const auto path = winlink::socketPathFor("CORVANE", false);
        const int fd = path ? winlink::connectToSocket(*path) : -1;
        if (fd >= 0) {
            ucred cred {};
            socklen_t length = sizeof cred;
            if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0)
                m_pid = cred.pid;
            ::close(fd);
        }
    }
    ~Corvane101()
    {
        if (m_pid > 0)
            ::kill(m_pid, SIGTERM);
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    bool running() const { return m_pid > 0; }

private:
    std::filesystem::path m_dir;
    pid_t m_pid = 0;
};

Corvane101& program()
{
    static Corvane101 instance;
    return instance;
}

// A key of rank F8 whose map has 16 floors, as hexadecimal texts.
std::pair<std::string, std::string> sixteenFloorKey()
{
    GameRng rng;
    auto map = std::make_unique<TreasureMap>();
    for (std::uint32_t seed = 0;; ++seed) {
        map->generate(rng, 0xF8, seed);
        if (map->floorCount == 16) {
            char text[8];
            std::snprintf(text, sizeof text, "%04X", seed);
            return { "F8", text };
        }
    }
}

// The exchange on a connection that stays open.
void BM_LinkComputeReport16Floors(benchmark::State& state)
{
    if (!program().running()) {
        state.SkipWithError("corvane101 did not start");
        return;
    }
    const auto [rank, seed] = sixteenFloorKey();
    winlink::WindowLinkClient client;
    const auto windows = client.findWindow("CORVANE", "Corvane") ? client.enumChildWindows() : std::nullopt;
    if (!windows || windows->size() < 5) {
        state.SkipWithError("no window");
        return;
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        const bool sent
            = client.setText((*windows)[1], rank) && client.setText((*windows)[2], seed) && client.click((*windows)[4]);
        const auto report = sent ? client.getText((*windows)[3], 0xFFFD) : std::nullopt;
        if (!report) {
            state.SkipWithError("exchange failed");
            return;
        }
        bytes += report->size();
        benchmark::DoNotOptimize(report->data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_LinkComputeReport16Floors)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole click of the chest timer: find the window, enumerate, then the exchange.
void BM_LinkFindEnumerateComputeReport16Floors(benchmark::State& state)
{
    if (!program().running()) {
        state.SkipWithError("corvane101 did not start");
        return;
    }
    const auto [rank, seed] = sixteenFloorKey();
    for (auto _ : state) {
        winlink::WindowLinkClient client;
        const auto windows = client.findWindow("CORVANE", "Corvane") ? client.enumChildWindows() : std::nullopt;
        if (!windows || windows->size() < 5 || !client.setText((*windows)[1], rank)
            || !client.setText((*windows)[2], seed) || !client.click((*windows)[4])) {
            state.SkipWithError("exchange failed");
            return;
        }
        const auto report = client.getText((*windows)[3], 0xFFFD);
        benchmark::DoNotOptimize(report);
    }
}
BENCHMARK(BM_LinkFindEnumerateComputeReport16Floors)->Unit(benchmark::kMillisecond)->UseRealTime();

}

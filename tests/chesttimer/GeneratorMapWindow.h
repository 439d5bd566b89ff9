#pragma once

#include "chesttimer/MapExchange.h"
#include "mapgen/MapKeyText.h"
#include "mapgen/ReportWriter.h"
#include "platform/TextCodec.h"

#include <memory>

// A stand-in for the map window that computes its report with the generator in-process, for
// window tests that do not need the real program.
class GeneratorMapWindow : public chesttimer::MapWindowLink
{
public:
    bool running = true;
    bool startable = true;
    // The program started by start() goes on running without a reachable window.
    bool startsUnreachable = false;
    bool startedRunning = false;
    int starts = 0;
    int exchanges = 0;
    std::string rankBox;
    std::string seedBox;
    std::string reportBox = "initial report box";

    bool findWindow() override { return running; }
    StartResult startProgram(std::chrono::milliseconds) override
    {
        if (!startable)
            return StartResult::CannotStart;
        ++starts;
        startedRunning = true;
        if (startsUnreachable)
            return StartResult::NotReady;
        running = true;
        return StartResult::Ready;
    }
    bool startedProgramRunning() override { return startedRunning; }
    std::string linkDirectory() const override { return "/run/user/1000/corvane-link"; }
    // What is wrong with the link directory, when something is.
    std::string directoryProblem;
    std::string linkDirectoryProblem() override { return directoryProblem; }
    std::optional<std::vector<chesttimer::LinkWindowId>> enumChildWindows() override
    {
        return std::vector<chesttimer::LinkWindowId> { 100, 101, 102, 103, 104, 105 };
    }
    bool setText(chesttimer::LinkWindowId window, std::string_view cp932) override
    {
        (window == 101 ? rankBox : seedBox) = std::string(cp932);
        return window == 101 || window == 102;
    }
    bool click(chesttimer::LinkWindowId window) override
    {
        if (window != 104)
            return false;
        ++exchanges;
        const mapkey::MapKeyEntry key = mapkey::parseMapKey(rankBox, seedBox);
        if (!key.rankValid) {
            reportBox = codec::toCp932(mapkey::RANK_MESSAGE);
            return true;
        }
        GameRng rng;
        auto map = std::make_unique<TreasureMap>();
        map->generate(rng, key.rank, key.seed);
        reportBox = writeMapReport(*map, rng, ReportTimeTable {});
        return true;
    }
    std::optional<std::string> getText(chesttimer::LinkWindowId window, std::size_t maxLength) override
    {
        if (window != 103)
            return std::nullopt;
        return reportBox.substr(0, maxLength);
    }
};

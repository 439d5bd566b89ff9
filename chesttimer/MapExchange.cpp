#include "chesttimer/MapExchange.h"

namespace chesttimer {

namespace {

    ExchangeResult ended(ExchangeStatus status, const std::stop_token& stop)
    {
        ExchangeResult result;
        // A call that failed because of the stop request is no failure of the map window.
        result.status = stop.stop_requested() ? ExchangeStatus::Stopped : status;
        return result;
    }

    ExchangeResult unreachable(MapWindowLink& link)
    {
        ExchangeResult result;
        result.status = ExchangeStatus::ProgramUnreachable;
        result.linkDirectory = link.linkDirectory();
        result.linkProblem = link.linkDirectoryProblem();
        return result;
    }

}

std::string programUnreachableMessage(std::string_view linkDirectory, std::string_view linkProblem)
{
    std::string message = "corvane101 は起動していますが、接続できません。";
    if (!linkProblem.empty()) {
        message += linkProblem;
        message += "。";
        return message;
    }
    message += "リンク用のディレクトリ「";
    message += linkDirectory;
    message += "」を確認してください。";
    return message;
}

ExchangeResult exchangeMap(
    MapWindowLink& link, std::string_view rankText, std::string_view seedText, std::stop_token stop)
{
    link.watchStop(stop);
    ExchangeResult result;
    if (stop.stop_requested())
        return ended(ExchangeStatus::Stopped, stop);
    if (!link.findWindow()) {
        if (stop.stop_requested())
            return ended(ExchangeStatus::Stopped, stop);
        // The one started before runs but cannot be reached (its link directory is unusable,
        // say): another one would not be reachable either.
        if (link.startedProgramRunning())
            return unreachable(link);
        if (link.startProgram(MAP_PROGRAM_START_WAIT) == MapWindowLink::StartResult::CannotStart)
            return ended(ExchangeStatus::CannotStart, stop);
        // Whether or not it became idle in time, only a window found now may be driven: an
        // enumeration without it would reach unrelated windows.
        if (stop.stop_requested() || !link.findWindow()) {
            // A link directory that cannot be used keeps the window away however often the
            // player tries: say what is wrong with it instead of asking to try again.
            if (!stop.stop_requested()) {
                ExchangeResult away = unreachable(link);
                if (!away.linkProblem.empty())
                    return away;
            }
            return ended(ExchangeStatus::WindowNotFound, stop);
        }
    }

    const std::string rank(rankText);
    const std::string seed(seedText);
    const std::optional<std::vector<LinkWindowId>> children = link.enumChildWindows();
    if (!children)
        return ended(ExchangeStatus::LinkFailed, stop);
    // The enumeration runs to its end; the counter's value picks what each descendant gets.
    std::optional<LinkWindowId> reportBox;
    std::uint32_t counter = 0;
    for (const LinkWindowId window : *children) {
        if (stop.stop_requested())
            return ended(ExchangeStatus::Stopped, stop);
        bool ok = true;
        switch (counter) {
        case 1:
            ok = link.setText(window, rank);
            break;
        case 2:
            ok = link.setText(window, seed);
            break;
        case 3:
            reportBox = window;
            break;
        case 4:
            ok = link.click(window);
            break;
        default:
            break;
        }
        if (!ok)
            return ended(ExchangeStatus::LinkFailed, stop);
        ++counter;
    }
    // Never read a box that this enumeration did not meet.
    if (!reportBox)
        return ended(ExchangeStatus::LinkFailed, stop);
    std::optional<std::string> text = link.getText(*reportBox, MAP_REPORT_MAX_LENGTH);
    if (!text)
        return ended(ExchangeStatus::LinkFailed, stop);
    if (text->size() > MAP_REPORT_MAX_LENGTH)
        text->resize(MAP_REPORT_MAX_LENGTH);
    const std::size_t zero = text->find('\0');
    if (zero != std::string::npos)
        text->resize(zero);
    result.status = ExchangeStatus::Received;
    result.report = std::move(*text);
    return result;
}

}

#include "chesttimer/MapExchange.h"

namespace chesttimer {

ExchangeResult exchangeMap(MapWindowLink& link, std::string_view rankText, std::string_view seedText)
{
    ExchangeResult result;
    if (!link.findWindow()) {
        if (link.startProgram(MAP_PROGRAM_START_WAIT) == MapWindowLink::StartResult::CannotStart) {
            result.status = ExchangeStatus::CannotStart;
            return result;
        }
        // Whether or not it became idle in time, only a window found now may be driven: an
        // enumeration without it would reach unrelated windows.
        if (!link.findWindow()) {
            result.status = ExchangeStatus::WindowNotFound;
            return result;
        }
    }

    const std::string rank(rankText);
    const std::string seed(seedText);
    const std::optional<std::vector<LinkWindowId>> children = link.enumChildWindows();
    if (!children) {
        result.status = ExchangeStatus::LinkFailed;
        return result;
    }
    // The enumeration runs to its end; the counter's value picks what each descendant gets.
    std::optional<LinkWindowId> reportBox;
    std::uint32_t counter = 0;
    for (const LinkWindowId window : *children) {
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
        if (!ok) {
            result.status = ExchangeStatus::LinkFailed;
            return result;
        }
        ++counter;
    }
    // Never read a box that this enumeration did not meet.
    if (!reportBox) {
        result.status = ExchangeStatus::LinkFailed;
        return result;
    }
    std::optional<std::string> text = link.getText(*reportBox, MAP_REPORT_MAX_LENGTH);
    if (!text) {
        result.status = ExchangeStatus::LinkFailed;
        return result;
    }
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

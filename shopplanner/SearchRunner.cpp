/*
 * Runs the shop search on the calling thread and queues its lines and status texts in m_pending
 * under m_mutex. Each hand-over bumps the counter so another thread knows to call take(). With an
 * empty product list, lines are kept locally until the outcome is known, so that a NothingWanted
 * answer can be replaced.
 */
#include "shopplanner/SearchRunner.h"

#include "platform/TextCodec.h"

#include <exception>
#include <utility>

SearchRunner::Finished SearchRunner::run(const shop::SearchInput& input, std::stop_token stop, Counter& changes)
{
    shop::SearchProgress progress;
    // The callback lasts as long as run(), and stopping the token sets progress.stop, which the
    // search receives through &progress.
    const std::stop_callback forward(stop, [&progress] { progress.stop.store(true); });

    // Without products the search writes no more than a refusal or the offset listing; those
    // lines are held back until the outcome says which it was.
    const bool noProducts = input.productNames.empty();
    std::vector<shop::ReportLine> heldBack;
    shop::SearchCallbacks callbacks;
    callbacks.line = [&](const shop::ReportLine& line) {
        if (noProducts) {
            heldBack.push_back(line);
            return;
        }
        {
            const std::lock_guard lock(m_mutex);
            m_pending.lines.push_back(line);
        }
        changes.fetch_add(1, std::memory_order_relaxed);
    };
    callbacks.status = [&](std::string_view text) {
        {
            const std::lock_guard lock(m_mutex);
            m_pending.status = std::string(text);
        }
        changes.fetch_add(1, std::memory_order_relaxed);
    };

    Finished finished;
    try {
        finished.result = shop::runShopSearch(input, &progress, callbacks);
        // Both the queued lines and the result's own lines become the single empty-list message.
        if (noProducts && finished.result->outcome == shop::SearchOutcome::NothingWanted) {
            shop::ReportLine line;
            line.runs.push_back({ codec::toCp932(shopplanner::EMPTY_PRODUCT_LIST_UTF8) });
            heldBack.assign(1, line);
            finished.result->lines = heldBack;
        }
    } catch (const std::exception& e) {
        finished.error = e.what();
    } catch (...) {
        finished.error = "unknown error";
    }
    // Also reached after an exception, so lines held back before the error are still queued. One
    // counter step covers the whole batch.
    if (!heldBack.empty()) {
        {
            const std::lock_guard lock(m_mutex);
            for (shop::ReportLine& line : heldBack)
                m_pending.lines.push_back(std::move(line));
        }
        changes.fetch_add(1, std::memory_order_relaxed);
    }
    return finished;
}

SearchRunner::Output SearchRunner::take()
{
    const std::lock_guard lock(m_mutex);
    Output out = std::move(m_pending);
    m_pending = {};
    return out;
}

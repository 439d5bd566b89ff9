#include "shopplanner/SearchRunner.h"

#include <utility>

SearchRunner::~SearchRunner()
{
    if (m_thread.joinable()) {
        requestStop();
        m_thread.join();
    }
}

void SearchRunner::start(shop::SearchInput input)
{
    m_input = std::move(input);
    m_finished.store(false);
    m_thread = std::thread([this] {
        shop::SearchCallbacks callbacks;
        callbacks.line = [this](const shop::ReportLine& line) {
            const std::lock_guard lock(m_mutex);
            m_pending.lines.push_back(line);
        };
        callbacks.status = [this](std::string_view text) {
            const std::lock_guard lock(m_mutex);
            m_pending.status = std::string(text);
        };
        try {
            m_result = shop::runShopSearch(m_input, &m_progress, callbacks);
        } catch (...) {
            m_error = std::current_exception();
        }
        m_finished.store(true, std::memory_order_release);
    });
}

SearchRunner::Output SearchRunner::take()
{
    const std::lock_guard lock(m_mutex);
    Output out = std::move(m_pending);
    m_pending = {};
    return out;
}

shop::SearchResult SearchRunner::finish()
{
    if (m_thread.joinable())
        m_thread.join();
    if (m_error)
        std::rethrow_exception(std::exchange(m_error, nullptr));
    return std::move(m_result);
}
